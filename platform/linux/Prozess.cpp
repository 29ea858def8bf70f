// Opening another process: a pidfd for its identity, /proc/<pid>/mem for
// access, and the check that both refer to the same, still running process.
#include "platform/backend/Prozess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <string>

#include "platform/linux/ProzessImpl.h"
#include "platform/linux/Prozessstat.h"
#include "platform/linux/Systemfehler.h"

namespace plattform {

void Prozess::ImplFreigabe::operator()(Impl* impl) const { delete impl; }

namespace {

Dateideskriptor pidfdOeffnen(pid_t pid) {
  return Dateideskriptor(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
}

Dateideskriptor speicherOeffnen(pid_t pid) {
  std::string pfad = "/proc/" + std::to_string(pid) + "/mem";
  return Dateideskriptor(::open(pfad.c_str(), O_RDWR | O_CLOEXEC));
}

backend::GeoeffneterProzess scheitern(int errnoWert) {
  return {nullptr, 0, backend::systemfehler(errnoWert)};
}

}  // namespace

bool lebt(const Prozess::Impl& impl) {
  pollfd pfd{impl.pidfd.fd(), POLLIN, 0};
  int bereit;
  do {
    bereit = ::poll(&pfd, 1, 0);
  } while (bereit < 0 && errno == EINTR);
  // A pidfd becomes readable when its process exits.
  return bereit == 0;
}

namespace backend {

GeoeffneterProzess prozessOeffnen(std::uint32_t pid) {
  if (pid > static_cast<std::uint32_t>(INT_MAX)) return scheitern(ESRCH);
  Prozess::ImplZeiger impl(new Prozess::Impl);
  impl->pid = static_cast<pid_t>(pid);
  impl->pidfd = pidfdOeffnen(impl->pid);
  if (!impl->pidfd.gueltig()) return scheitern(errno);
  impl->speicher = speicherOeffnen(impl->pid);
  // A process this program may not trace still opens: its reads and writes
  // then fail with kTeilkopie, which callers already treat as memory that
  // cannot be read, instead of an attachment that silently never forms.
  if (!impl->speicher.gueltig() && errno != EACCES && errno != EPERM) return scheitern(errno);
  // Both fds were taken by pid; only if the process behind the pidfd still
  // runs now can the pid not have been reused in between.
  const std::optional<Prozessstat> stat = prozessstatLesen(impl->pid);
  const std::uint64_t marke = stat ? stat->startzeit : 0;
  if (!lebt(*impl)) return scheitern(ESRCH);
  return {std::move(impl), marke, 0};
}

}  // namespace backend
}  // namespace plattform
