# What the logbook costs and how fast it answers: its file's growth per hour
# of (sped-up) driving, the CPU share of the program with it against the
# same program without it (both built here only, Zwilling.cpp), the polling
# pass with and without it, and the trips of a file of 10,000 as JSON and
# as CSV.
if(TARGET omsi-web-host AND TARGET omsi_web_klient AND TARGET omsi_standin_support)
  omsi_zwilling(omsi-server-zwilling 1 1)
  omsi_zwilling(omsi-server-ohne-fahrtenbuch 0 1)

  add_executable(bench_fahrtenbuch bench_fahrtenbuch.cpp)
  target_link_libraries(bench_fahrtenbuch PRIVATE omsi_bench_netz omsi_web_klient omsi_test_support
    omsi_standin_support omsi_test_dateien omsi_fahrtenbuch omsi_test_volle_datei)
  target_compile_definitions(bench_fahrtenbuch PRIVATE
    OMSI_PROGRAMM="$<TARGET_FILE:omsi-server>"
    OMSI_PROGRAMM_MIT_FAHRTENBUCH="$<TARGET_FILE:omsi-server-zwilling>"
    OMSI_PROGRAMM_OHNE_FAHRTENBUCH="$<TARGET_FILE:omsi-server-ohne-fahrtenbuch>"
    OMSI_WEB_HOST="$<TARGET_FILE:omsi-web-host>")
  add_dependencies(bench_fahrtenbuch omsi-server omsi-server-zwilling omsi-server-ohne-fahrtenbuch
    omsi-web-host)
endif()
