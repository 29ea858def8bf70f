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

# nayuki's QR Code generator: Debian ships it for Linux only as a built
# library, so its sources come from Debian's source package at configure
# time (scripts/qrcodegen-quelle.sh, once per build folder) and are compiled
# into the .exe here. It is their code, not ours: our warning flags do not
# make its warnings errors.
set(omsi_qr_quelle ${omsi_fremd}/qrcodegen)
if(NOT EXISTS ${omsi_qr_quelle}/qrcodegen.cpp)
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/qrcodegen-quelle.sh ${omsi_qr_quelle}
    RESULT_VARIABLE omsi_qr_ergebnis)
  if(NOT omsi_qr_ergebnis EQUAL 0)
    message(FATAL_ERROR "could not get Debian's qr-code-generator source")
  endif()
endif()
add_library(omsi_qrcodegen STATIC ${omsi_qr_quelle}/qrcodegen.cpp)
target_include_directories(omsi_qrcodegen SYSTEM PUBLIC ${omsi_qr_quelle})
target_compile_options(omsi_qrcodegen PRIVATE -w)
