# The child-process and client helpers are POSIX code.
if(NOT WIN32)
  add_library(omsi_test_support STATIC support/Kindprozess.cpp support/Klient.cpp)
  target_include_directories(omsi_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support)

  # The whole program as a test starts it: its port, its console, and the
  # record's texts.
  add_library(omsi_test_programm STATIC support/Programm.cpp)
  target_link_libraries(omsi_test_programm PUBLIC omsi_test_support omsi_files)
  target_compile_definitions(omsi_test_programm PUBLIC OMSI_PROGRAMM="$<TARGET_FILE:omsi-server>")
  add_dependencies(omsi_test_programm omsi-server)

  add_executable(omsi-rahmen-host support/RahmenHost.cpp)
  target_link_libraries(omsi-rahmen-host PRIVATE omsi_server)
endif()

# No simulator window may be found by these: the display is taken away.
omsi_test(test_anfrage SOURCES test_anfrage.cpp LIBS omsi_server ENV DISPLAY=)
if(TARGET omsi_test_support)
  omsi_test(test_server_rahmen SOURCES test_server_rahmen.cpp LIBS omsi_test_support
    LABELS threaded ENV DISPLAY=)
  target_compile_definitions(test_server_rahmen PRIVATE OMSI_RAHMEN_HOST="$<TARGET_FILE:omsi-rahmen-host>")
  add_dependencies(test_server_rahmen omsi-rahmen-host)
endif()

# Many clients at once beside the stand-in, and one behind a veth pair.
if(TARGET omsi_standin_support)
  omsi_test(test_server_klienten SOURCES test_server_klienten.cpp
    LIBS omsi_test_support omsi_standin_support omsi_plattform LABELS threaded LOCK xdisplay)
  target_compile_definitions(test_server_klienten PRIVATE OMSI_RAHMEN_HOST="$<TARGET_FILE:omsi-rahmen-host>")
  add_dependencies(test_server_klienten omsi-rahmen-host)
endif()

if(TARGET omsi_standin_support)
  omsi_test(test_ende_zu_ende SOURCES test_ende_zu_ende.cpp
    LIBS omsi_test_support omsi_standin_support LOCK xdisplay)
  target_compile_definitions(test_ende_zu_ende PRIVATE OMSI_RAHMEN_HOST="$<TARGET_FILE:omsi-rahmen-host>")
  add_dependencies(test_ende_zu_ende omsi-rahmen-host)
endif()

# The real program on the real port.
if(TARGET omsi_standin_support)
  omsi_test(test_programm SOURCES test_programm.cpp
    LIBS omsi_test_programm omsi_standin_support omsi_test_dateien LOCK port4041 xdisplay)
endif()

# The command-line client against a server of the test's own on port 4041.
if(TARGET omsi_test_support)
  omsi_test(test_omsi_client SOURCES test_omsi_client.cpp
    LIBS omsi_test_programm omsi_test_dateien LOCK port4041)
  target_compile_definitions(test_omsi_client PRIVATE OMSI_CLIENT="$<TARGET_FILE:omsi-client>")
  add_dependencies(test_omsi_client omsi-client)
endif()

# The command line, as a pure function.
omsi_test(test_optionen SOURCES test_optionen.cpp LIBS omsi_main)
# The program started with the game, beside another copy, with a command
# that cannot start, ended by SIGTERM.
if(TARGET omsi_standin_support)
  add_library(omsi_test_aufruf STATIC support/Aufruf.cpp)
  target_include_directories(omsi_test_aufruf PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support)
  omsi_test(test_programmstart SOURCES test_programmstart.cpp
    LIBS omsi_test_aufruf omsi_test_programm omsi_standin_support omsi_test_dateien
    LOCK port4041 port4042 xdisplay)
  target_compile_definitions(test_programmstart PRIVATE OMSI_PROJEKTVERSION="${PROJECT_VERSION}")
endif()
