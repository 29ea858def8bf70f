# Writes main/Version.h at build time: the project's version and what
# `git describe` says of the source tree now. The file is rewritten only
# when its text changes, so an unchanged tree rebuilds nothing.
#
#   cmake -DWURZEL=<source> -DVERSION=<x.y.z> -DAUSGABE=<file> -P Version.cmake
execute_process(COMMAND git describe --tags --always --dirty
  WORKING_DIRECTORY ${WURZEL}
  RESULT_VARIABLE ergebnis OUTPUT_VARIABLE OMSI_QUELLSTAND ERROR_QUIET
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT ergebnis EQUAL 0 OR OMSI_QUELLSTAND STREQUAL "")
  set(OMSI_QUELLSTAND "unknown")
endif()
set(OMSI_VERSION ${VERSION})
string(REPLACE "." "," OMSI_VERSION_ZAHLEN "${VERSION}")
string(REGEX MATCHALL "," kommas "${OMSI_VERSION_ZAHLEN}")
list(LENGTH kommas anzahl)
while(anzahl LESS 3)
  string(APPEND OMSI_VERSION_ZAHLEN ",0")
  math(EXPR anzahl "${anzahl} + 1")
endwhile()
configure_file(${CMAKE_CURRENT_LIST_DIR}/Version.h.in ${AUSGABE} @ONLY)
