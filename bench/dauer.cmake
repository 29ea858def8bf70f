# The whole program under a mixed load for minutes: whether its resident
# memory levels off (needs the test support, built with the tests).
if(NOT WIN32 AND TARGET omsi_web_klient AND TARGET omsi_standin_support
   AND TARGET omsi_test_volle_datei)
  add_executable(bench_dauer bench_dauer.cpp)
  target_link_libraries(bench_dauer PRIVATE omsi_web_klient omsi_test_support
    omsi_standin_support omsi_test_dateien omsi_test_volle_datei benchmark::benchmark)
  target_include_directories(bench_dauer PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(bench_dauer PRIVATE OMSI_PROGRAMM="$<TARGET_FILE:omsi-server>")
  add_dependencies(bench_dauer omsi-server)
endif()
