// The stand-in's top-level window, its focus and the Alt key presses seen.
#pragma once

#include <windows.h>

#include <string>
#include <thread>

#include "standin-gemeinsam/Fenster.h"

namespace standin {

// A window titled `titel` with its own thread and message loop, shown and
// (when the system allows) brought to the front. A low-level keyboard hook
// on the same thread counts Alt keys wherever the focus is, so a press sent
// just before our window got the focus is counted too. One per process.
// Created and destroyed on the main thread; fokus() from the main thread.
// Its report: the focus while it is the foreground window, WM_SETFOCUS and
// WM_KILLFOCUS counted, and WM_ACTIVATE that made it active (`aktiviert`).
class WinFenster : public Fenster {
 public:
  // Returns once the window is shown. Throws std::runtime_error when it
  // cannot be created.
  explicit WinFenster(const std::string& titel);
  ~WinFenster() override;
  WinFenster(const WinFenster&) = delete;
  WinFenster& operator=(const WinFenster&) = delete;

  HWND hwnd() const { return hwnd_; }
  // Lets the window thread handle what was sent to it so far, then counts.
  Fokusbericht fokus() override;

 private:
  void laufen(const std::string& titel);

  std::thread faden_;
  HWND hwnd_ = nullptr;
};

}  // namespace standin
