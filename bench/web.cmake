# The web front beside the stand-in, through omsi-web-host on a port of its
# own (needs the test support, built with the tests).
if(TARGET omsi-web-host AND TARGET omsi_web_klient AND TARGET omsi_standin_support)
  add_executable(bench_web bench_web.cpp)
  target_link_libraries(bench_web PRIVATE omsi_bench_netz omsi_web_klient omsi_test_support
    omsi_standin_support omsi_test_dateien omsi_test_volle_datei)
  target_compile_definitions(bench_web PRIVATE OMSI_WEB_HOST="$<TARGET_FILE:omsi-web-host>")
  add_dependencies(bench_web omsi-web-host)
endif()
