// Command-line options of the Windows stand-in.
#pragma once

#include <optional>
#include <string>

namespace standin {

struct Optionen {
  bool fenster = true;           // open the window "Omsi 2"
  bool fahren = false;           // change position and counters every 100 ms
  std::string titel = "Omsi 2";  // window title
};

// Reads argv. Returns the options, or nothing after printing the reason to
// stderr. Main thread only.
std::optional<Optionen> optionenLesen(int argc, char** argv);

}  // namespace standin
