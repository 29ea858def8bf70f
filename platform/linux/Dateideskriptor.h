// A file descriptor that is closed exactly once, by its last owner.
#pragma once

#include <unistd.h>

#include <utility>

namespace plattform {

class Dateideskriptor {
 public:
  Dateideskriptor() = default;
  explicit Dateideskriptor(int fd) : fd_(fd) {}
  ~Dateideskriptor() { schliessen(); }
  Dateideskriptor(Dateideskriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Dateideskriptor& operator=(Dateideskriptor&& other) noexcept {
    if (this != &other) {
      schliessen();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Dateideskriptor(const Dateideskriptor&) = delete;
  Dateideskriptor& operator=(const Dateideskriptor&) = delete;

  bool gueltig() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // Closes now; true when there was nothing to close or closing succeeded.
  bool schliessen() {
    if (fd_ < 0) return true;
    return ::close(std::exchange(fd_, -1)) == 0;
  }

 private:
  int fd_ = -1;
};

}  // namespace plattform
