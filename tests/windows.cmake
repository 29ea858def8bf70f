# Tests of the Windows build, run under Wine: the platform layer's Windows
# backend against the Windows stand-in (Omsi.exe), and the whole server
# beside it.
if(WIN32 AND TARGET omsi-standin-windows)
  add_library(omsi_test_windows STATIC
    support/TempVerzeichnis.cpp
    support/windows/WinProzess.cpp
    support/StandinZugriff.cpp
    support/windows/WinStandin.cpp
    support/windows/WinKlient.cpp)
  target_include_directories(omsi_test_windows PUBLIC
    ${CMAKE_CURRENT_SOURCE_DIR}/support ${CMAKE_CURRENT_SOURCE_DIR}/support/windows)
  target_compile_definitions(omsi_test_windows PUBLIC
    OMSI_STANDIN_WINDOWS_PFAD="$<TARGET_FILE:omsi-standin-windows>"
    OMSI_SERVER_WINDOWS_PFAD="$<TARGET_FILE:omsi-server>"
    OMSI_SERVER_KONSOLE_WINDOWS_PFAD="$<TARGET_FILE:omsi-server-konsole>")
  target_link_libraries(omsi_test_windows PUBLIC omsi_files omsi_plattform user32)
  add_dependencies(omsi_test_windows omsi-standin-windows omsi-server omsi-server-konsole)

  # The platform layer against the stand-in, one program per module. Windows
  # of the stand-in appear on the display and take the focus.
  foreach(modul prozess module speicher fenster)
    omsi_test(test_plattform_windows_${modul} SOURCES test_plattform_windows_${modul}.cpp
      LIBS omsi_plattform omsi_test_windows LOCK xdisplay)
  endforeach()
  omsi_test(test_plattform_windows_privileg SOURCES test_plattform_windows_privileg.cpp
    LIBS omsi_plattform)
  # The attachment against stand-ins, one of them without the module.
  omsi_test(test_windows_memory SOURCES test_windows_memory.cpp
    LIBS omsi_simulator omsi_test_windows LOCK xdisplay)
  # The real program on the real port.
  omsi_test(test_windows_e2e SOURCES test_windows_e2e.cpp
    LIBS omsi_plattform omsi_test_windows LOCK port4041 xdisplay)
  omsi_sperren(test_windows_e2e port4041 xdisplay)
  # The driver record across crashes of the real program and the stand-in.
  omsi_test(test_windows_sicherung SOURCES test_windows_sicherung.cpp
    LIBS omsi_files omsi_plattform omsi_test_windows LOCK port4041 xdisplay)
  omsi_sperren(test_windows_sicherung port4041 xdisplay)
  # The web front of the real program on port 4042 (it binds 4041 as well).
  omsi_test(test_windows_web SOURCES test_windows_web.cpp
    LIBS omsi_plattform omsi_test_windows omsi_beast omsi_json LOCK port4041 port4042 xdisplay)
  omsi_sperren(test_windows_web port4041 port4042 xdisplay)
  # The program started with the game, its notification area, its
  # autostart and what its file carries.
  add_executable(omsi-adressprotokoll support/windows/Adressprotokoll.cpp)
  omsi_test(test_windows_start SOURCES test_windows_start.cpp
    LIBS omsi_files omsi_plattform omsi_test_windows version LOCK port4041 port4042 xdisplay)
  omsi_sperren(test_windows_start port4041 port4042 xdisplay)
  string(REGEX MATCH "^[0-9]+" haupt ${PROJECT_VERSION})
  target_compile_definitions(test_windows_start PRIVATE
    OMSI_ADRESSPROTOKOLL_PFAD="$<TARGET_FILE:omsi-adressprotokoll>"
    OMSI_PROJEKTVERSION="${PROJECT_VERSION}" OMSI_PROJEKTVERSION_HAUPT=${haupt})
  add_dependencies(test_windows_start omsi-adressprotokoll)
  # Under Wine all programs share one window list, and DISPLAY= hides
  # nothing: a test that must find no simulator waits while stand-ins run.
  if(TARGET test_anfrage)
    omsi_sperren(test_anfrage xdisplay)
  endif()
endif()
# The download that users get: cpack makes the zip, which must hold both
# servers, the windowless one and the console one, and the guides.
if(WIN32)
  add_test(NAME Paket.TheZipHoldsBothServersTheClientAndTheGuides
    COMMAND ${CMAKE_COMMAND} -DCPACK=${CMAKE_CPACK_COMMAND}
      -DKONFIGURATION=${PROJECT_BINARY_DIR}/CPackConfig.cmake
      -DZIEL=${CMAKE_CURRENT_BINARY_DIR}/paket-test
      -P ${CMAKE_CURRENT_SOURCE_DIR}/support/windows/PaketPruefen.cmake)
endif()
