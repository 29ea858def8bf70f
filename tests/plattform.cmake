# Tests of the platform layer, one program per module. Those below run on
# both systems from the same source, each with its own system's codes
# (support/linux or support/windows); the ones that need a target process or
# a window system follow per system (the Windows ones in windows.cmake,
# beside the stand-in they need).
if(WIN32)
  set(omsi_systemcodes support/windows/Systemcodes.cpp)
else()
  set(omsi_systemcodes support/linux/Systemcodes.cpp)
endif()
omsi_test(test_plattform_netz SOURCES test_plattform_netz.cpp ${omsi_systemcodes}
  LIBS omsi_plattform)
omsi_test(test_plattform_datei SOURCES test_plattform_datei.cpp support/TempVerzeichnis.cpp
  ${omsi_systemcodes} LIBS omsi_plattform)
omsi_test(test_plattform_instanzsperre SOURCES test_plattform_instanzsperre.cpp
  ${omsi_systemcodes} LIBS omsi_plattform)
omsi_test(test_plattform_wecker SOURCES test_plattform_wecker.cpp LIBS omsi_plattform
  LABELS threaded)

if(NOT WIN32)
  add_library(omsi_test_kind STATIC support/Kind.cpp)
  target_include_directories(omsi_test_kind PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support)
  add_library(omsi_test_x STATIC support/XAnzeige.cpp)
  target_include_directories(omsi_test_x PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/support)
  target_link_libraries(omsi_test_x PUBLIC PkgConfig::OMSI_XCB)

  omsi_test(test_maps SOURCES test_maps.cpp LIBS omsi_plattform)
  omsi_test(test_plattform_prozess SOURCES test_plattform_prozess.cpp
    LIBS omsi_plattform omsi_test_kind)
  omsi_test(test_plattform_speicher SOURCES test_plattform_speicher.cpp
    LIBS omsi_plattform omsi_test_kind)
  omsi_test(test_plattform_module SOURCES test_plattform_module.cpp
    LIBS omsi_plattform omsi_test_kind)
  omsi_test(test_plattform_prozesskennung SOURCES test_plattform_prozesskennung.cpp
    LIBS omsi_plattform omsi_test_kind)
  omsi_test(test_plattform_privileg SOURCES test_plattform_privileg.cpp LIBS omsi_plattform)
  # These take the X input focus, make windows or type Alt on $DISPLAY, or
  # change DISPLAY for the whole program: never beside another test that does.
  omsi_test(test_plattform_fenster SOURCES test_plattform_fenster.cpp
    LIBS omsi_plattform omsi_test_kind omsi_test_x LABELS threaded LOCK xdisplay)
  omsi_test(test_plattform_tastatur SOURCES test_plattform_tastatur.cpp
    LIBS omsi_plattform omsi_test_x LOCK xdisplay)
  omsi_test(test_plattform_xverbindung SOURCES test_plattform_xverbindung.cpp
    LIBS omsi_plattform omsi_test_x LOCK xdisplay)
endif()
