#include "simulator/Fahrtbeobachter.h"

#include <mutex>
#include <utility>

namespace {

std::mutex& sperre() {
  static std::mutex m;
  return m;
}

std::shared_ptr<Fahrtbeobachter>& gesetzt() {
  static std::shared_ptr<Fahrtbeobachter> b;
  return b;
}

}  // namespace

void fahrtbeobachterSetzen(std::shared_ptr<Fahrtbeobachter> beobachter) {
  std::shared_ptr<Fahrtbeobachter> alt;
  {
    const std::lock_guard<std::mutex> halten(sperre());
    alt = std::exchange(gesetzt(), std::move(beobachter));
  }
  // The old one goes outside the lock: its destructor may wait for a thread.
}

std::shared_ptr<Fahrtbeobachter> fahrtbeobachter() {
  const std::lock_guard<std::mutex> halten(sperre());
  return gesetzt();
}
