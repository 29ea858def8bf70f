// A kernel object handle that is closed exactly once, by its last owner.
#pragma once

#include <windows.h>

#include <utility>

namespace plattform {

class Griff {
 public:
  Griff() = default;
  explicit Griff(HANDLE h) : h_(h) {}
  ~Griff() { schliessen(); }
  Griff(Griff&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
  Griff& operator=(Griff&& other) noexcept {
    if (this != &other) {
      schliessen();
      h_ = std::exchange(other.h_, nullptr);
    }
    return *this;
  }
  Griff(const Griff&) = delete;
  Griff& operator=(const Griff&) = delete;

  // Calls that fail give back either null or INVALID_HANDLE_VALUE, depending
  // on the call; neither is a handle.
  bool gueltig() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
  HANDLE h() const { return h_; }
  // Closes now; true when there was nothing to close or closing succeeded.
  bool schliessen() {
    if (!gueltig()) return true;
    return ::CloseHandle(std::exchange(h_, nullptr)) != 0;
  }

 private:
  HANDLE h_ = nullptr;
};

}  // namespace plattform
