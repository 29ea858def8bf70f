// A process's identity on Linux: its start tick from /proc/<pid>/stat, in
// the run of the system named by the boot id.
#include "platform/backend/Prozesskennung.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "platform/linux/Dateideskriptor.h"
#include "platform/linux/Prozessstat.h"

namespace plattform::backend {

std::string systemlaufLesen() {
  const Dateideskriptor datei(::open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC));
  char text[64];
  const ssize_t n = datei.gueltig() ? ::read(datei.fd(), text, sizeof text) : -1;
  std::string lauf(text, n > 0 ? static_cast<std::size_t>(n) : 0);
  while (!lauf.empty() && (lauf.back() == '\n' || lauf.back() == ' ')) lauf.pop_back();
  // A UUID in the kernels we know; anything that is not one word of
  // printable characters cannot be written down beside a process id.
  for (char c : lauf) {
    if (c <= ' ' || c > '~') return {};
  }
  return lauf.size() <= 64 ? lauf : std::string();
}

Startabfrage startmarkeAbfragen(std::uint32_t pid) {
  if (pid > static_cast<std::uint32_t>(INT_MAX)) return {Prozesslage::beendet, 0};
  const std::optional<Prozessstat> stat = prozessstatLesen(static_cast<pid_t>(pid));
  if (!stat) {
    const bool fehlt = errno == ENOENT || errno == ESRCH;
    return {fehlt ? Prozesslage::beendet : Prozesslage::unbekannt, 0};
  }
  // A zombie has exited; only its parent has not collected it yet.
  if (stat->zustand == 'Z' || stat->zustand == 'X' || stat->zustand == 'x')
    return {Prozesslage::beendet, 0};
  return {Prozesslage::laeuft, stat->startzeit};
}

std::uint32_t eigeneProzessId() { return static_cast<std::uint32_t>(::getpid()); }

}  // namespace plattform::backend
