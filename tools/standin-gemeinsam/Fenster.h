// The stand-in's top-level window as the line protocol sees it: whether it
// has the focus, and the focus changes and Alt keys counted so far.
#pragma once

#include <optional>

namespace standin {

struct Fokusbericht {
  bool hatFokus = false;        // our window has the focus now
  unsigned fokusEin = 0;        // times our window got the focus so far
  unsigned fokusAus = 0;        // times our window lost the focus so far
  unsigned altDruck = 0;        // Alt presses anywhere on the screen so far
  unsigned altLos = 0;          // Alt releases anywhere on the screen so far
  bool tastenSichtbar = false;  // the system lets us see keys everywhere
  // Activations of our window so far, where the system reports them apart
  // from the focus.
  std::optional<unsigned> aktiviert;
};

// Each stand-in implements it for its window system. Main thread only.
class Fenster {
 public:
  virtual ~Fenster() = default;
  // Handles everything the system has sent the window up to now, then
  // reports.
  virtual Fokusbericht fokus() = 0;
};

}  // namespace standin
