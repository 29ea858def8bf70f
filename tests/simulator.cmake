add_library(omsi_test_dateien STATIC support/TempVerzeichnis.cpp)
target_include_directories(omsi_test_dateien PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support)

omsi_test(test_dateien SOURCES test_dateien.cpp LIBS omsi_simulator omsi_test_dateien)
omsi_test(test_fahrerakte SOURCES test_fahrerakte.cpp LIBS omsi_simulator omsi_test_dateien)
omsi_test(test_sicherungspunkt SOURCES test_sicherungspunkt.cpp LIBS omsi_files)
# File faults through a wrapper of the file interface, on every system. Its
# passes must find no simulator window: the display is taken away (under
# Wine, where that hides nothing, no stand-in may run beside it).
set(sperre "")
if(WIN32)
  set(sperre LOCK xdisplay)
endif()
omsi_test(test_fahrerakteablage SOURCES test_fahrerakteablage.cpp
  LIBS omsi_simulator omsi_test_dateien ENV DISPLAY= ${sperre})
if(NOT WIN32)
  # The checkpoint against real processes of this machine; its passes must
  # find no simulator window.
  omsi_test(test_sicherungsablage SOURCES test_sicherungsablage.cpp
    LIBS omsi_simulator omsi_test_dateien ENV DISPLAY=)
  # Its passes must find no simulator window: the display is taken away.
  omsi_test(test_fahrerakte_platte SOURCES test_fahrerakte_platte.cpp
    LIBS omsi_simulator omsi_test_dateien omsi_test_kind ENV DISPLAY=)
endif()

# Against the running stand-in simulator (its window "Omsi 2" is on the
# display: never beside another test that uses the display).
if(TARGET omsi_standin_support)
  omsi_test(test_memory SOURCES test_memory.cpp
    LIBS omsi_simulator omsi_standin_support omsi_test_dateien LOCK xdisplay)
endif()
if(TARGET omsi_standin_support)
  omsi_test(test_anbindungsgrund SOURCES test_anbindungsgrund.cpp
    LIBS omsi_simulator omsi_standin_support omsi_test_dateien LOCK xdisplay)
  target_compile_definitions(test_anbindungsgrund PRIVATE
    OMSI_DOCS="${PROJECT_SOURCE_DIR}/docs")
endif()
if(TARGET omsi_standin_support)
  omsi_test(test_abfrage SOURCES test_abfrage.cpp
    LIBS omsi_simulator omsi_standin_support omsi_test_dateien LOCK xdisplay)
endif()
if(TARGET omsi_standin_support)
  # A request from another thread while the polling thread waits.
  omsi_test(test_weckruf SOURCES test_weckruf.cpp
    LIBS omsi_simulator omsi_standin_support omsi_test_dateien omsi_test_x LABELS threaded
    LOCK xdisplay)
endif()
