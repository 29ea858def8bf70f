# The web front's libraries for the MinGW build. Debian's cpp-httplib binary
# package is a Linux library, so the header-only httplib.h comes from the
# same package's source, with Debian's patches applied; nlohmann/json is
# header-only already. Both are placed into the build folder when CMake
# configures it, only their own headers (never /usr/include as a whole), and
# compiled into the .exe: no DLL of their own.
set(omsi_fremd ${CMAKE_BINARY_DIR}/fremd)
if(NOT EXISTS ${omsi_fremd}/httplib/httplib.h)
  message(STATUS "Fetching httplib.h from Debian's cpp-httplib source package")
  execute_process(
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/httplib-quelle.sh ${omsi_fremd}/httplib
    RESULT_VARIABLE ergebnis)
  if(NOT ergebnis EQUAL 0)
    message(FATAL_ERROR "Debian's cpp-httplib source package could not be fetched")
  endif()
endif()
set(OMSI_JSON_QUELLE /usr/include/nlohmann CACHE PATH "nlohmann/json headers (nlohmann-json3-dev)")
if(NOT EXISTS ${OMSI_JSON_QUELLE}/json.hpp)
  message(FATAL_ERROR "${OMSI_JSON_QUELLE}/json.hpp is missing: install nlohmann-json3-dev")
endif()
file(COPY ${OMSI_JSON_QUELLE} DESTINATION ${omsi_fremd}/json)

add_library(omsi_httplib INTERFACE)
target_include_directories(omsi_httplib SYSTEM INTERFACE ${omsi_fremd}/httplib)
# Windows 8 or later: the library's socket code needs its API.
target_compile_definitions(omsi_httplib INTERFACE _WIN32_WINNT=0x0A00)
target_link_libraries(omsi_httplib INTERFACE ws2_32)
add_library(omsi_json INTERFACE)
target_include_directories(omsi_json SYSTEM INTERFACE ${omsi_fremd}/json)
