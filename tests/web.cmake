# The web front (port 4042): its guards and QR pictures as pure functions, the HTTP
# interface against the stand-in through a host program on a port of its
# own, and the whole program on the real ports.
omsi_test(test_web_waechter SOURCES test_web_waechter.cpp LIBS omsi_web)
omsi_test(test_qrbild SOURCES test_qrbild.cpp LIBS omsi_web)
omsi_test(test_tabellenjson SOURCES test_tabellenjson.cpp LIBS omsi_web)
omsi_test(test_jsontext SOURCES test_jsontext.cpp LIBS omsi_web)
if(TARGET omsi_standin_support AND TARGET omsi_test_support)
  add_library(omsi_web_klient STATIC support/WebKlient.cpp)
  target_include_directories(omsi_web_klient PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support)
  target_link_libraries(omsi_web_klient PUBLIC omsi_json)

  add_executable(omsi-web-host support/WebHost.cpp)
  target_link_libraries(omsi-web-host PRIVATE omsi_web)

  omsi_test(test_web SOURCES test_web.cpp
    LIBS omsi_web omsi_web_klient omsi_test_support omsi_standin_support omsi_test_dateien
    LABELS threaded LOCK xdisplay)
  target_compile_definitions(test_web PRIVATE OMSI_WEB_HOST="$<TARGET_FILE:omsi-web-host>"
    OMSI_QUELLE="${PROJECT_SOURCE_DIR}")
  add_dependencies(test_web omsi-web-host)

  # The same against clients that misbehave.
  omsi_test(test_web_grenzen SOURCES test_web_grenzen.cpp
    LIBS omsi_web_klient omsi_test_support omsi_standin_support omsi_test_dateien
      omsi_test_volle_datei
    LABELS threaded LOCK xdisplay)
  target_compile_definitions(test_web_grenzen PRIVATE OMSI_WEB_HOST="$<TARGET_FILE:omsi-web-host>")
  add_dependencies(test_web_grenzen omsi-web-host)

  # The streams' source in this process, with no polling thread.
  omsi_test(test_verteiler SOURCES test_verteiler.cpp
    LIBS omsi_web omsi_standin_support omsi_test_dateien LABELS threaded LOCK xdisplay)

  omsi_test(test_web_programm SOURCES test_web_programm.cpp
    LIBS omsi_web_klient omsi_test_programm omsi_standin_support omsi_test_dateien omsi_fahrtenbuch
      omsi_test_volle_datei
    LOCK port4041 port4042 xdisplay)
endif()

# The page and the overlay in Debian's Chromium, driven by Playwright under
# node's test runner, scanned by axe-core (tests/browser/laufen.sh installs
# both from the lock file), the page's QR code read by zbarimg.
if(TARGET omsi-web-host AND TARGET omsi-standin)
  add_test(NAME Browser.PageAndOverlay COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/browser/laufen.sh)
  set_tests_properties(Browser.PageAndOverlay PROPERTIES
    ENVIRONMENT "OMSI_STANDIN=$<TARGET_FILE:omsi-standin>;OMSI_WEB_HOST=$<TARGET_FILE:omsi-web-host>"
    SKIP_RETURN_CODE 77 RESOURCE_GROUPS anzeigen:1 LABELS browser TIMEOUT 600)
endif()
