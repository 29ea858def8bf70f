# SQLite for the MinGW build: its amalgamation (sqlite3.c, sqlite3.h), made
# once per build folder from Debian's source package of the version the
# Linux build uses, with Debian's patches (scripts/sqlite-quelle.sh), and
# compiled here as a static library into the programs.
set(omsi_sqlite_quelle ${CMAKE_BINARY_DIR}/fremd/sqlite)
if(NOT EXISTS ${omsi_sqlite_quelle}/sqlite3.c)
  message(STATUS "Making SQLite's amalgamation from Debian's source package")
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/sqlite-quelle.sh ${omsi_sqlite_quelle}
    RESULT_VARIABLE ergebnis)
  if(NOT ergebnis EQUAL 0)
    message(FATAL_ERROR "scripts/sqlite-quelle.sh failed (it needs dpkg-dev, tcl and a network)")
  endif()
endif()
add_library(omsi_sqlite STATIC ${omsi_sqlite_quelle}/sqlite3.c)
target_include_directories(omsi_sqlite SYSTEM PUBLIC ${omsi_sqlite_quelle})
# Safe for connections on several threads, without what the program never
# uses: loadable extensions and the shared cache.
target_compile_definitions(omsi_sqlite PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION
  SQLITE_OMIT_SHARED_CACHE)
# Third-party code: its warnings are not ours to fix.
target_compile_options(omsi_sqlite PRIVATE -w)
