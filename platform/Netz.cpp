// What the socket types do the same on every system; closing is the
// backend's.
#include "platform/Netz.h"

namespace plattform {

Socket::~Socket() { schliessen(); }

Socket::Socket(Socket&& other) noexcept : griff_(other.griff_) { other.griff_ = kKeiner; }

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    schliessen();
    griff_ = other.griff_;
    other.griff_ = kKeiner;
  }
  return *this;
}

}  // namespace plattform
