# GoogleTest for the MinGW cross build: compiled here from the sources of
# Debian's googletest package, since no prebuilt Windows library exists.
# Offers the same targets as an installed GoogleTest.
set(OMSI_GTEST_QUELLE /usr/src/googletest CACHE PATH "GoogleTest sources")
if(NOT TARGET gtest)
  if(NOT EXISTS ${OMSI_GTEST_QUELLE}/CMakeLists.txt)
    set(GTest_FOUND FALSE)
    set(GTest_NOT_FOUND_MESSAGE "${OMSI_GTEST_QUELLE} is missing: install googletest")
    return()
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${OMSI_GTEST_QUELLE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Foreign code: our warning flags are not its business.
  set_property(TARGET gtest gtest_main PROPERTY COMPILE_OPTIONS "")
endif()
foreach(ziel gtest gtest_main)
  if(NOT TARGET GTest::${ziel})
    add_library(GTest::${ziel} ALIAS ${ziel})
  endif()
endforeach()
set(GTest_FOUND TRUE)
