// The stand-in's top-level window, its focus and the Alt key presses seen.
#pragma once

#include <windows.h>

#include <string>
#include <thread>

namespace standin {

struct Fokusbericht {
  bool hatFokus = false;        // our window is the foreground window now
  unsigned fokusEin = 0;        // WM_SETFOCUS on our window so far
  unsigned fokusAus = 0;        // WM_KILLFOCUS on our window so far
  unsigned altDruck = 0;        // Alt presses anywhere on the desktop so far
  unsigned altLos = 0;          // Alt releases anywhere on the desktop so far
  bool tastenSichtbar = false;  // the low-level keyboard hook is in place
  unsigned aktiviert = 0;       // WM_ACTIVATE that made our window active
};

// A window titled `titel` with its own thread and message loop, shown and
// (when the system allows) brought to the front. A low-level keyboard hook
// on the same thread counts Alt keys wherever the focus is, so a press sent
// just before our window got the focus is counted too. One per process.
// Created and destroyed on the main thread; fokus() from the main thread.
class Fenster {
 public:
  // Returns once the window is shown. Throws std::runtime_error when it
  // cannot be created.
  explicit Fenster(const std::string& titel);
  ~Fenster();
  Fenster(const Fenster&) = delete;
  Fenster& operator=(const Fenster&) = delete;

  HWND hwnd() const { return hwnd_; }
  // Lets the window thread handle what was sent to it so far, then counts.
  Fokusbericht fokus();

 private:
  void laufen(const std::string& titel);

  std::thread faden_;
  HWND hwnd_ = nullptr;
};

}  // namespace standin
