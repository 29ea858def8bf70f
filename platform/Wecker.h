// A wake-up for one waiting thread: it waits with a time limit, any thread
// wakes it. Costs one system call per wait that runs out, so a loop that
// waits on it between its passes stays near the floor at rest.
#pragma once

#include <chrono>
#include <memory>

namespace plattform {

// Owns the system's object (Linux: an eventfd; Windows: an auto-reset
// event) and closes it once. Not copyable or movable: share it by reference.
class Wecker {
 public:
  struct Impl;  // defined by each backend
  // Destroys an Impl where its type is complete: in the backend.
  struct ImplFreigabe {
    void operator()(Impl* impl) const;
  };
  using ImplZeiger = std::unique_ptr<Impl, ImplFreigabe>;

  // Throws std::system_error with the system's code when it can make no
  // such object (out of descriptors or handles).
  Wecker();
  Wecker(const Wecker&) = delete;
  Wecker& operator=(const Wecker&) = delete;

  // Wakes the waiting thread, or the next wait when none waits now; wakes
  // before that wait count as one. Any thread may call.
  void wecken() const;
  // Waits until woken or `frist` has passed (0 or less: only looks). True
  // for a wake, which it takes; false when the time ran out first. One
  // thread at a time.
  bool warten(std::chrono::nanoseconds frist) const;

 private:
  ImplZeiger impl_;
};

}  // namespace plattform
