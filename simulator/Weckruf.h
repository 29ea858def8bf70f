// The polling thread's wake-up: a control request sets it, and the polling
// thread, which waits on it between its passes, carries the request into the
// simulator at once instead of at its next pass. A wake that comes while the
// polling thread is busy is kept until it waits again, so none is lost;
// several wakes before that count as one.
#pragma once

#include <chrono>

class Weckruf {
 public:
  using Uhr = std::chrono::steady_clock;
  // Wakes the polling thread. Any thread may call.
  static void wecken();
  // Waits until a wake or `bis`, whichever comes first. True for a wake,
  // which it takes (the next call waits for a new one); false when `bis`
  // came with no wake pending. Once `bis` has passed it still reports a
  // wake that is pending: a caller that loops on it ends its loop at `bis`
  // itself. Polling thread only.
  static bool warten(Uhr::time_point bis);

 private:
  friend struct WeckrufTestzugang;
  // What warten() waits on: the system's wake-up object, or a source of
  // wakes a test puts in its place.
  static bool (*warter_)(Uhr::time_point bis);
};
