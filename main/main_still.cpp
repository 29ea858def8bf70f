// The windowless Windows program: the same server, with an icon in the
// notification area instead of a console.
#include "main/Programm.h"

int main(int argc, char** argv) { return omsiServer(argc, argv, Oberflaeche::Infobereich); }
