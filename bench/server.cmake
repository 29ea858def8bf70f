add_library(omsi_bench_netz STATIC Echo.cpp)
target_include_directories(omsi_bench_netz PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(omsi_bench_netz PUBLIC omsi_plattform benchmark::benchmark Threads::Threads)

add_executable(bench_server bench_server.cpp)
target_link_libraries(bench_server PRIVATE omsi_server omsi_bench_netz)

# The whole program beside the stand-in (needs the test support, built with
# the tests).
if(TARGET omsi_standin_support AND TARGET omsi_test_programm)
  add_executable(bench_programm bench_programm.cpp)
  target_link_libraries(bench_programm PRIVATE omsi_bench_netz omsi_test_programm
    omsi_standin_support omsi_test_dateien omsi_simulator)
endif()

# Many clients at once against the whole program, beside an echo that
# serves them the same way.
if(TARGET omsi_standin_support AND TARGET omsi_test_dateien)
  add_executable(bench_klienten bench_klienten.cpp)
  target_link_libraries(bench_klienten PRIVATE omsi_bench_netz omsi_test_support
    omsi_standin_support omsi_test_dateien)
  target_compile_definitions(bench_klienten PRIVATE OMSI_PROGRAMM="$<TARGET_FILE:omsi-server>")
  add_dependencies(bench_klienten omsi-server)
endif()
