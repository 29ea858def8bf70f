# The logbook: its bookkeeping as pure functions, its file (schema, writes,
# reads, filters, CSV), its faults through an SQLite VFS of its own
# (support/GestoerteDatenbank.h) and the whole of it behind the web front
# against the stand-in.
omsi_test(test_buchfuehrung SOURCES test_buchfuehrung.cpp LIBS omsi_fahrtenbuch)
omsi_test(test_abfrageparameter SOURCES test_abfrageparameter.cpp LIBS omsi_web)

add_library(omsi_test_datenbank STATIC support/GestoerteDatenbank.cpp)
target_include_directories(omsi_test_datenbank PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_link_libraries(omsi_test_datenbank PUBLIC omsi_sqlite)

if(WIN32)
  return()
endif()
# Local times of a fixed zone, whatever the machine's: Central European,
# with summer time.
omsi_test(test_fahrtenbuch_datei SOURCES test_fahrtenbuch_datei.cpp
  LIBS omsi_fahrtenbuch omsi_test_dateien ENV "TZ=CET-1CEST,M3.5.0,M10.5.0/3")
target_compile_definitions(test_fahrtenbuch_datei PRIVATE
  OMSI_TESTDATEN="${CMAKE_CURRENT_SOURCE_DIR}/daten")
# The full disk beside the real polling loop and a driving stand-in.
if(TARGET omsi_standin_support)
  omsi_test(test_fahrtenbuch_stoerung SOURCES test_fahrtenbuch_stoerung.cpp
    LIBS omsi_fahrtenbuch omsi_test_datenbank omsi_test_dateien omsi_standin_support
    LABELS threaded LOCK xdisplay)
endif()

# A file of many trips, for this suite and the benchmarks.
add_library(omsi_test_volle_datei STATIC support/VolleDatei.cpp)
target_include_directories(omsi_test_volle_datei PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support)
target_link_libraries(omsi_test_volle_datei PUBLIC omsi_fahrtenbuch)

# Against the stand-in, behind the web front of omsi-web-host.
if(TARGET omsi-web-host AND TARGET omsi_standin_support)
  omsi_test(test_fahrtenbuch_programm SOURCES test_fahrtenbuch_programm.cpp
    LIBS omsi_web_klient omsi_test_support omsi_standin_support omsi_test_dateien omsi_fahrtenbuch
      omsi_test_volle_datei
    LOCK xdisplay)
  target_compile_definitions(test_fahrtenbuch_programm PRIVATE
    OMSI_WEB_HOST="$<TARGET_FILE:omsi-web-host>"
    OMSI_CSV_PRUEFEN="${CMAKE_CURRENT_SOURCE_DIR}/support/csv_pruefen.py")
  add_dependencies(test_fahrtenbuch_programm omsi-web-host)
endif()
