// The program's end and its exit code, asked for by whichever comes first:
// the game it started has ended, the user chose Exit, the system asked.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

class Ende {
 public:
  // Asks for the end with `code`; the first request's code holds. Any
  // thread; never waits for the main thread.
  void anordnen(int code) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!code_) code_ = code;
    }
    signal_.notify_all();
  }
  // Waits up to `frist` for the request: its code, or nothing yet.
  std::optional<int> warten(std::chrono::milliseconds frist) {
    std::unique_lock<std::mutex> lock(mutex_);
    signal_.wait_for(lock, frist, [this] { return code_.has_value(); });
    return code_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable signal_;
  std::optional<int> code_;
};
