# The whole program on port 4041 beside the stand-in's window: faults of the
# simulator, the clients and the working directory (test_stoerung), and long
# runs of every command (test_last). The load is threaded work in the
# program, so the TSan build runs it too, with fewer requests.
if(TARGET omsi_standin_support AND TARGET omsi_test_support)
  omsi_test(test_stoerung SOURCES test_stoerung.cpp
    LIBS omsi_test_programm omsi_standin_support omsi_test_dateien LOCK port4041 xdisplay)
  omsi_test(test_last SOURCES test_last.cpp
    LIBS omsi_test_programm omsi_standin_support omsi_test_dateien
    LABELS threaded LOCK port4041 xdisplay)
  # The driver record across crashes of the program and the simulator.
  omsi_test(test_sicherung_programm SOURCES test_sicherung_programm.cpp
    LIBS omsi_test_programm omsi_standin_support omsi_test_dateien LOCK port4041 xdisplay)
endif()
