// Waiting for a condition with a deadline, for tests.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

// Calls `bedingung` every `takt` until it holds or `frist` has passed; true
// when it held.
inline bool bis(const std::function<bool()>& bedingung,
                std::chrono::milliseconds frist = std::chrono::seconds(5),
                std::chrono::milliseconds takt = std::chrono::milliseconds(20)) {
  const auto ende = std::chrono::steady_clock::now() + frist;
  while (!bedingung()) {
    if (std::chrono::steady_clock::now() > ende) return false;
    std::this_thread::sleep_for(takt);
  }
  return true;
}
