// The working directory the program keeps its files in ("savePlugin.cfg",
// "nc", "ncc").
#pragma once

namespace plattform {

// Windows starts a program from an autostart entry, or from a scheduled task
// without "Start in", in the Windows folder or its system folder, where the
// program's files do not belong and mostly cannot be written. When the
// working directory is the Windows folder or lies below it, this switches to
// the program's own folder (below) and returns true; so does an installed
// copy started in the folder of its program file (opened from Explorer).
// Anywhere else it changes nothing and returns false, as it does when the
// switch fails. Linux starts such programs in the user's home folder:
// nothing to do there. Call it before anything uses the working directory,
// while no other thread runs.
bool arbeitsverzeichnisAusSystemordner();

// The program's own folder, the working folder of every start the system
// makes for it (autostart, the user unit, with the game): on Windows the
// folder of the program file, or %LOCALAPPDATA%\omsi-server for a copy the
// installer set up (the file "omsi-server.installed" beside the program:
// Program Files cannot be written by the user); on Linux
// $XDG_DATA_HOME/omsi-server, or ~/.local/share/omsi-server where that
// variable is unset or not an absolute path. Makes the folder where it is
// missing and switches to it. True on success; false when it can be
// neither made nor entered (the working directory is then as it was). Call
// it while no other thread uses the working directory.
bool inEigenenOrdnerWechseln();

}  // namespace plattform
