# The stand-in simulator as a test resource, and its own tests.
if(TARGET omsi-standin)
  add_library(omsi_standin_support STATIC support/Standin.cpp support/StandinZugriff.cpp)
  target_include_directories(omsi_standin_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  # The record's value names come from the program's own table.
  target_link_libraries(omsi_standin_support PUBLIC omsi_files)
  target_compile_definitions(omsi_standin_support
    PUBLIC OMSI_STANDIN_PFAD="$<TARGET_FILE:omsi-standin>")
  add_dependencies(omsi_standin_support omsi-standin)

  # The window tests take the X focus and press Alt on the whole display.
  find_package(X11 REQUIRED COMPONENTS Xtst)
  omsi_test(test_standin SOURCES test_standin.cpp
    LIBS omsi_standin_support X11::X11 X11::Xtst
    LOCK xdisplay)
endif()
