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
  // came with no wake pending. Polling thread only.
  static bool warten(Uhr::time_point bis);
};
