// The stand-in's X11 window, its focus and the Alt key presses seen.
#pragma once

#include <memory>
#include <string>
#include <sys/types.h>

struct _XDisplay;

namespace standin {

struct Fokusbericht {
  bool hatFokus = false;   // our window holds the input focus now
  unsigned fokusEin = 0;   // FocusIn events on our window so far
  unsigned fokusAus = 0;   // FocusOut events on our window so far
  unsigned altDruck = 0;   // Alt presses anywhere on the display so far
  unsigned altLos = 0;     // Alt releases anywhere on the display so far
  bool tastenSichtbar = false;  // the server lets us see keys globally
};

// Owns the display connection and the window; closes both once. Not
// copyable or movable. Main thread only.
class Anzeige {
 public:
  // Connects to $DISPLAY, creates a top-level window titled `titel` (WM_NAME
  // and _NET_WM_NAME) with _NET_WM_PID `pid`, maps it and waits until it is
  // mapped. Throws std::runtime_error when no display can be opened.
  Anzeige(const std::string& titel, pid_t pid);
  ~Anzeige();
  Anzeige(const Anzeige&) = delete;
  Anzeige& operator=(const Anzeige&) = delete;

  // File descriptor that becomes readable when events arrive.
  int fd() const;
  // Handles every event that has arrived, without blocking.
  void ereignisseVerarbeiten();
  // Asks the server for the focus after handling all events it has sent
  // up to now, and returns the counts.
  Fokusbericht fokus();

 private:
  void tastenAbonnieren();
  void fensterBenennen(const std::string& titel, pid_t pid);
  void aufAbbildungWarten();
  void behandeln(void* ereignis);  // an XEvent
  void rohTaste(void* ereignis);

  struct Schliesser {
    void operator()(_XDisplay* d) const;
  };
  std::unique_ptr<_XDisplay, Schliesser> anzeige_;
  unsigned long fenster_ = 0;
  int xiOpcode_ = -1;
  Fokusbericht zaehlung_;
};

}  // namespace standin
