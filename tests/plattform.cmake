# Tests of the platform layer's Linux backend.
if(NOT WIN32)
  omsi_test(test_maps SOURCES test_maps.cpp LIBS omsi_plattform)
  # Takes the X input focus and types Alt on $DISPLAY: never beside another
  # test that does.
  omsi_test(test_plattform_linux
    SOURCES test_plattform_linux.cpp
    LIBS omsi_plattform PkgConfig::OMSI_XCB
    LOCK xdisplay)
endif()
