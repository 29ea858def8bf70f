# Cost of the platform layer's memory access and module lookup on Linux.
if(NOT WIN32)
  add_executable(bench_plattform bench_plattform.cpp)
  target_link_libraries(bench_plattform PRIVATE omsi_plattform benchmark::benchmark_main)
endif()
