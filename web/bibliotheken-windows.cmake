# The web front's libraries for the MinGW build: Boost (Asio, Beast) and
# nlohmann/json are header-only, so the Windows program compiles the same
# Debian headers the Linux build uses (libboost1.81-dev, nlohmann-json3-dev)
# into the .exe: no DLL of their own. Only their own folders are put on the
# include path (never /usr/include as a whole, whose system headers are
# Linux's).
set(omsi_fremd ${CMAKE_BINARY_DIR}/fremd)
set(OMSI_BOOST_QUELLE /usr/include/boost CACHE PATH "Boost headers (libboost1.81-dev)")
if(NOT EXISTS ${OMSI_BOOST_QUELLE}/beast.hpp)
  message(FATAL_ERROR "${OMSI_BOOST_QUELLE}/beast.hpp is missing: install libboost1.81-dev")
endif()
file(MAKE_DIRECTORY ${omsi_fremd}/boost)
file(CREATE_LINK ${OMSI_BOOST_QUELLE} ${omsi_fremd}/boost/boost SYMBOLIC)
set(OMSI_JSON_QUELLE /usr/include/nlohmann CACHE PATH "nlohmann/json headers (nlohmann-json3-dev)")
if(NOT EXISTS ${OMSI_JSON_QUELLE}/json.hpp)
  message(FATAL_ERROR "${OMSI_JSON_QUELLE}/json.hpp is missing: install nlohmann-json3-dev")
endif()
file(COPY ${OMSI_JSON_QUELLE} DESTINATION ${omsi_fremd}/json)

add_library(omsi_boost_kopf INTERFACE)
target_include_directories(omsi_boost_kopf SYSTEM INTERFACE ${omsi_fremd}/boost)
# Windows 10 or later: Asio's socket code uses its API (CancelIoEx among it).
target_compile_definitions(omsi_boost_kopf INTERFACE _WIN32_WINNT=0x0A00 WIN32_LEAN_AND_MEAN)
add_library(omsi_json INTERFACE)
target_include_directories(omsi_json SYSTEM INTERFACE ${omsi_fremd}/json)
