// The wake-up as an eventfd: a write wakes, a poll with a time limit waits,
// a read takes the wake. A counter, so wakes before the read count as one.
#include "platform/backend/Wecker.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

#include "platform/linux/Dateideskriptor.h"

namespace plattform {

struct Wecker::Impl {
  Dateideskriptor fd;
};

void Wecker::ImplFreigabe::operator()(Impl* impl) const { delete impl; }

namespace backend {

Wecker::ImplZeiger weckerErstellen() {
  Dateideskriptor fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!fd.gueltig()) throw std::system_error(errno, std::generic_category(), "eventfd");
  return Wecker::ImplZeiger(new Wecker::Impl{std::move(fd)});
}

void wecken(Wecker::Impl& wecker) {
  const std::uint64_t eins = 1;
  // EAGAIN only when the counter is full: a wake is pending then anyway.
  while (::write(wecker.fd.fd(), &eins, sizeof eins) < 0 && errno == EINTR) {
  }
}

bool warten(Wecker::Impl& wecker, std::chrono::nanoseconds frist) {
  using Uhr = std::chrono::steady_clock;
  const Uhr::time_point ende = Uhr::now() + frist;
  pollfd pfd{wecker.fd.fd(), POLLIN, 0};
  for (;;) {
    const auto rest = std::max(ende - Uhr::now(), Uhr::duration::zero());
    const auto sekunden = std::chrono::duration_cast<std::chrono::seconds>(rest);
    const timespec zeit{static_cast<time_t>(sekunden.count()),
                        static_cast<long>((rest - sekunden) / std::chrono::nanoseconds(1))};
    const int bereit = ::ppoll(&pfd, 1, &zeit, nullptr);
    if (bereit < 0 && errno == EINTR) continue;
    if (bereit <= 0) return false;
    std::uint64_t zaehler;
    // Another reader cannot exist; EAGAIN would mean the wake was taken.
    return ::read(wecker.fd.fd(), &zaehler, sizeof zaehler) == sizeof zaehler;
  }
}

}  // namespace backend
}  // namespace plattform
