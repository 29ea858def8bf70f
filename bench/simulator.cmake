# What the driver record's checkpoint costs while the stand-in drives: the
# program as shipped against the same program with the checkpoint switched
# off, which exists only here (needs the test support, built with the tests).
if(TARGET omsi_standin_support AND TARGET omsi_test_support)
  add_executable(omsi-server-ohne-sicherung ProgrammOhneSicherung.cpp)
  target_link_libraries(omsi-server-ohne-sicherung PRIVATE omsi_server omsi_web)
  target_include_directories(omsi-server-ohne-sicherung PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)

  add_executable(bench_sicherung bench_sicherung.cpp)
  target_link_libraries(bench_sicherung PRIVATE omsi_bench_netz omsi_test_support
    omsi_standin_support omsi_test_dateien)
  target_compile_definitions(bench_sicherung PRIVATE
    OMSI_PROGRAMM="$<TARGET_FILE:omsi-server>"
    OMSI_PROGRAMM_OHNE_SICHERUNG="$<TARGET_FILE:omsi-server-ohne-sicherung>")
  add_dependencies(bench_sicherung omsi-server omsi-server-ohne-sicherung)
endif()
