// The stand-in's X11 window, its focus and the Alt key presses seen.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "standin-gemeinsam/Fenster.h"

struct _XDisplay;

namespace standin {

// Owns the display connection and the window; closes both once. Not
// copyable or movable. Main thread only. Its report: the focus as
// XGetInputFocus names it, FocusIn and FocusOut counted, Alt keys seen as
// XInput2 raw events (when the server has XInput 2.2).
class Anzeige : public Fenster {
 public:
  // Connects to $DISPLAY, creates a top-level window titled `titel` (WM_NAME
  // and _NET_WM_NAME) with _NET_WM_PID `pid`, maps it and waits until it is
  // mapped. Throws std::runtime_error when no display can be opened.
  Anzeige(const std::string& titel, pid_t pid);
  ~Anzeige() override;
  Anzeige(const Anzeige&) = delete;
  Anzeige& operator=(const Anzeige&) = delete;

  // File descriptor that becomes readable when events arrive.
  int fd() const;
  // Handles every event that has arrived, without blocking.
  void ereignisseVerarbeiten();
  // Asks the server for the focus after handling all events it has sent
  // up to now, and returns the counts.
  Fokusbericht fokus() override;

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
