# The Linux package: built with cpack from the g++ build's programs (the
# sanitizer builds' programs are no download), checked and run.
if(NOT WIN32 AND OMSI_SANITIZER STREQUAL "")
  add_test(NAME Paket.TheDebIsLintianCleanRunsUnpackedAndSetsTheAutostart
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/support/linux/DebPruefen.sh ${PROJECT_BINARY_DIR}
      ${CMAKE_CURRENT_BINARY_DIR}/deb-test)
  set_tests_properties(Paket.TheDebIsLintianCleanRunsUnpackedAndSetsTheAutostart PROPERTIES
    RESOURCE_LOCK "port4041;port4042" COST 1000)
endif()
