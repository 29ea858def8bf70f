# What the driver record's checkpoint costs while the stand-in drives: the
# program with it against the same program with the checkpoint switched
# off, both built only here (Zwilling.cpp; needs the test support, built
# with the tests).
if(TARGET omsi_standin_support AND TARGET omsi_test_support)
  omsi_zwilling(omsi-server-zwilling 1 1)
  omsi_zwilling(omsi-server-ohne-sicherung 1 0)

  add_executable(bench_sicherung bench_sicherung.cpp)
  target_link_libraries(bench_sicherung PRIVATE omsi_bench_netz omsi_test_support
    omsi_standin_support omsi_test_dateien)
  target_compile_definitions(bench_sicherung PRIVATE
    OMSI_PROGRAMM_MIT_SICHERUNG="$<TARGET_FILE:omsi-server-zwilling>"
    OMSI_PROGRAMM_OHNE_SICHERUNG="$<TARGET_FILE:omsi-server-ohne-sicherung>")
  add_dependencies(bench_sicherung omsi-server-zwilling omsi-server-ohne-sicherung)
endif()
