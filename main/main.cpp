// The companion server: serves the simulator's data on TCP port 4041 and,
// for browsers, on HTTP port 4042, and carries the clients' commands into
// the simulator (the Linux program, and the Windows console program).
#include "main/Programm.h"

int main(int argc, char** argv) { return omsiServer(argc, argv, Oberflaeche::Konsole); }
