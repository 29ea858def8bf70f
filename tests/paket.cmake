# The Linux package: built with cpack from the g++ build's programs (the
# sanitizer builds' programs are no download), checked and run.
if(NOT WIN32 AND OMSI_SANITIZER STREQUAL "")
  add_test(NAME Paket.TheDebIsLintianCleanRunsUnpackedAndSetsTheAutostart
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/support/linux/DebPruefen.sh ${PROJECT_BINARY_DIR}
      ${CMAKE_CURRENT_BINARY_DIR}/deb-test)
  set_tests_properties(Paket.TheDebIsLintianCleanRunsUnpackedAndSetsTheAutostart PROPERTIES
    RESOURCE_LOCK "port4041;port4042" COST 1000)
endif()
# The Windows installer in a fresh Wine prefix: installed over an older
# portable copy, serving beside the stand-in, upgraded and removed while the
# server runs (scripts/test-windows.sh runs it with the rest).
if(WIN32 AND TARGET omsi-standin-windows)
  add_executable(omsi-befehlsprotokoll support/windows/Befehlsprotokoll.cpp)
  add_test(NAME Paket.TheInstallerSetsUpUpgradesAndRemovesTheServer
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/support/windows/InstallerPruefen.sh
      ${PROJECT_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR}/installer-test
      $<TARGET_FILE:omsi-standin-windows> $<TARGET_FILE:omsi-befehlsprotokoll>
      ${CMAKE_CPACK_COMMAND})
  set_tests_properties(Paket.TheInstallerSetsUpUpgradesAndRemovesTheServer PROPERTIES
    RESOURCE_LOCK "port4041;port4042;xdisplay" COST 1000 TIMEOUT 600)
endif()
