# The link check of the README and docs/ (scripts/links-pruefen.py, which
# ./test runs over the repository) against a small tree of faults of its own.
if(NOT WIN32)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME Docs.LinkCheckNamesEveryFault
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/support/links_pruefen_test.py
            ${PROJECT_SOURCE_DIR}/scripts/links-pruefen.py)
endif()
