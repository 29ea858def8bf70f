add_library(omsi_bench_netz STATIC Echo.cpp)
target_include_directories(omsi_bench_netz PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(omsi_bench_netz PUBLIC omsi_plattform benchmark::benchmark Threads::Threads)

add_executable(bench_server bench_server.cpp)
target_link_libraries(bench_server PRIVATE omsi_server omsi_bench_netz)
