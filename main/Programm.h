// The program: reads its command line, then serves, starts the game, or
// sets the autostart. main() of each build is this one call.
#pragma once

// The windowless Windows build shows an icon in the notification area; the
// console build and the Linux program do not.
enum class Oberflaeche { Konsole, Infobereich };

// Runs the program and returns its exit code: 0, 1 when another copy
// serves already, 2 for words it does not understand, 127 for a command
// that cannot be started, else the exit code of the game it started. Main
// thread only, once.
int omsiServer(int argc, char** argv, Oberflaeche oberflaeche);
