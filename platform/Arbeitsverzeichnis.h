// The working directory the program keeps its files in ("savePlugin.cfg",
// "nc", "ncc").
#pragma once

namespace plattform {

// Windows starts a program from an autostart entry, or from a scheduled task
// without "Start in", in the Windows folder or its system folder, where the
// program's files do not belong and mostly cannot be written. When the
// working directory is the Windows folder or lies below it, this switches to
// the folder of the program file and returns true; anywhere else it changes
// nothing and returns false, as it does when the switch fails. Linux starts
// such programs in the user's home folder: nothing to do there. Call it
// before anything uses the working directory, while no other thread runs.
bool arbeitsverzeichnisAusSystemordner();

}  // namespace plattform
