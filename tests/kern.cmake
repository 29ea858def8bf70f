omsi_test(test_datenmanager SOURCES test_datenmanager.cpp LIBS omsi_core LABELS threaded)
omsi_test(test_zahlentext SOURCES test_zahlentext.cpp LIBS omsi_core)
