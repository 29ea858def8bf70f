# The program at rest beside its floor, omsi-boden: a bare C program that
# makes the same reads per pass with one system call each (needs the test
# support, built with the tests).
if(NOT WIN32 AND TARGET omsi_standin_support AND TARGET omsi_test_support)
  enable_language(C)
  add_executable(omsi-boden boden.c)
  target_compile_options(omsi-boden PRIVATE -Wall -Wextra -Werror)

  add_executable(bench_ruhe bench_ruhe.cpp)
  target_link_libraries(bench_ruhe PRIVATE omsi_test_support omsi_standin_support
    omsi_test_dateien omsi_simulator benchmark::benchmark)
  target_include_directories(bench_ruhe PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(bench_ruhe PRIVATE OMSI_PROGRAMM="$<TARGET_FILE:omsi-server>"
    OMSI_BODEN="$<TARGET_FILE:omsi-boden>")
  add_dependencies(bench_ruhe omsi-server omsi-boden)
endif()
