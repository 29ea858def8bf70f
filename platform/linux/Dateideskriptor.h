// A file descriptor that is closed exactly once, by its last owner.
#pragma once

#include <unistd.h>

#include "platform/backend/Halter.h"

namespace plattform {

struct DateideskriptorArt {
  using Wert = int;
  static constexpr int kKeiner = -1;
  static bool gueltig(int fd) { return fd >= 0; }
  static bool schliessen(int fd) { return ::close(fd) == 0; }
};

class Dateideskriptor : public backend::Halter<DateideskriptorArt> {
 public:
  using Halter::Halter;
  int fd() const { return wert(); }
};

}  // namespace plattform
