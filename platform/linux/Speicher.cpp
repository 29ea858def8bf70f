// Reading and writing another process's memory. process_vm_readv/writev do
// the work in one call; /proc/<pid>/mem covers pages the target may not
// write itself.
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/backend/Prozess.h"
#include "platform/linux/ProzessImpl.h"

namespace plattform::backend {
namespace {

// Writes through /proc/<pid>/mem, which, like a debugger, may write
// read-only pages of the target.
bool ueberSpeicherdatei(const Prozess::Impl& impl, std::uint64_t adresse, const void* quelle,
                        std::size_t laenge) {
  auto* daten = static_cast<const char*>(quelle);
  std::size_t geschrieben = 0;
  while (geschrieben < laenge) {
    ssize_t n = ::pwrite(impl.speicher.fd(), daten + geschrieben, laenge - geschrieben,
                         static_cast<off_t>(adresse + geschrieben));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    geschrieben += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// The file offsets of /proc/<pid>/mem are signed.
const std::uint64_t kHoechsteAdresse = static_cast<std::uint64_t>(INT64_MAX);

bool speicherLesen(const Prozess::Impl& impl, std::uint64_t adresse, void* ziel,
                   std::size_t laenge) {
  iovec lokal{ziel, laenge};
  iovec fern{reinterpret_cast<void*>(adresse), laenge};
  ssize_t n = ::process_vm_readv(impl.pid, &lokal, 1, &fern, 1, 0);
  // Alive after the read means the pid was still this process during it.
  return n >= 0 && static_cast<std::size_t>(n) == laenge && lebt(impl);
}

bool speicherSchreiben(const Prozess::Impl& impl, std::uint64_t adresse, const void* quelle,
                       std::size_t laenge) {
  // Checked before as well, so a pid that was already reused is never
  // written; the window left between this check and the write is tiny.
  if (!lebt(impl)) return false;
  iovec lokal{const_cast<void*>(quelle), laenge};
  iovec fern{reinterpret_cast<void*>(adresse), laenge};
  ssize_t n = ::process_vm_writev(impl.pid, &lokal, 1, &fern, 1, 0);
  bool ganz = n >= 0 && static_cast<std::size_t>(n) == laenge;
  if (!ganz && (n >= 0 || errno == EFAULT)) {
    ganz = ueberSpeicherdatei(impl, adresse, quelle, laenge);
  }
  return ganz && lebt(impl);
}

}  // namespace plattform::backend
