# What the logbook costs and how fast it answers: its file's growth per hour
# of (sped-up) driving, the CPU share of the program with it against the
# same program without it (built here only), the polling pass with and
# without it, and the trips of a file of 10,000 as JSON and as CSV.
if(TARGET omsi-web-host AND TARGET omsi_web_klient AND TARGET omsi_standin_support)
  add_executable(omsi-server-ohne-fahrtenbuch ProgrammOhneFahrtenbuch.cpp)
  target_link_libraries(omsi-server-ohne-fahrtenbuch PRIVATE omsi_server omsi_web)

  add_executable(bench_fahrtenbuch bench_fahrtenbuch.cpp)
  target_link_libraries(bench_fahrtenbuch PRIVATE omsi_bench_netz omsi_web_klient omsi_test_support
    omsi_standin_support omsi_test_dateien omsi_fahrtenbuch)
  target_compile_definitions(bench_fahrtenbuch PRIVATE
    OMSI_PROGRAMM="$<TARGET_FILE:omsi-server>"
    OMSI_PROGRAMM_OHNE_FAHRTENBUCH="$<TARGET_FILE:omsi-server-ohne-fahrtenbuch>"
    OMSI_WEB_HOST="$<TARGET_FILE:omsi-web-host>")
  add_dependencies(bench_fahrtenbuch omsi-server omsi-server-ohne-fahrtenbuch omsi-web-host)
endif()
