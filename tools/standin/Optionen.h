// Command-line options of the stand-in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace standin {

struct Optionen {
  std::uint32_t basis = 0x400000;  // where the "Omsi.exe" image starts
  bool fenster = true;             // open the X11 window
  bool fahren = false;             // change position and counters every 100 ms
  bool geschuetzt = false;         // refuse readers of the same user (not dumpable)
  unsigned tempo = 1;              // drive this many times faster (steps 100 ms / tempo apart)
  std::string titel = "Omsi 2";    // window title
  std::string modul = "Omsi.exe";  // file name of the image, as the module list shows it
};

// Reads argv. Returns the options, or nothing after printing the reason (or
// the usage for --hilfe) to stderr. Only the main thread calls it.
std::optional<Optionen> optionenLesen(int argc, char** argv);

}  // namespace standin
