// Reading and writing another process's memory. process_vm_readv/writev do
// the work in one call; /proc/<pid>/mem covers pages the target may not
// write itself.
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>

#include "platform/backend/Prozess.h"
#include "platform/linux/ProzessImpl.h"

namespace plattform::backend {
namespace {

// Pieces per system call; far below the kernel's own limit (IOV_MAX).
constexpr std::size_t kHoechstensStuecke = 64;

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

std::size_t speicherLesenVerstreut(const Prozess::Impl& impl, std::span<const Lesestueck> stuecke) {
  // One entry per piece on both sides: the kernel stops at the first remote
  // entry it cannot copy whole, so the count of bytes tells the pieces.
  std::size_t erledigt = 0;
  while (erledigt < stuecke.size()) {
    std::array<iovec, kHoechstensStuecke> lokal;
    std::array<iovec, kHoechstensStuecke> fern;
    const std::size_t anzahl = std::min(stuecke.size() - erledigt, kHoechstensStuecke);
    for (std::size_t i = 0; i < anzahl; ++i) {
      const Lesestueck& s = stuecke[erledigt + i];
      lokal[i] = {s.ziel, s.laenge};
      fern[i] = {reinterpret_cast<void*>(s.adresse), s.laenge};
    }
    const ssize_t n = ::process_vm_readv(impl.pid, lokal.data(), anzahl, fern.data(), anzahl, 0);
    if (n < 0) return erledigt;
    std::size_t rest = static_cast<std::size_t>(n);
    for (std::size_t i = 0; i < anzahl; ++i) {
      if (rest < stuecke[erledigt + i].laenge) return erledigt + i;
      rest -= stuecke[erledigt + i].laenge;
    }
    erledigt += anzahl;
  }
  return erledigt;
}

bool laeuft(const Prozess::Impl& impl) { return lebt(impl); }

bool speicherSchreibenUngeprueft(const Prozess::Impl& impl, std::uint64_t adresse,
                                 const void* quelle, std::size_t laenge) {
  iovec lokal{const_cast<void*>(quelle), laenge};
  iovec fern{reinterpret_cast<void*>(adresse), laenge};
  ssize_t n = ::process_vm_writev(impl.pid, &lokal, 1, &fern, 1, 0);
  bool ganz = n >= 0 && static_cast<std::size_t>(n) == laenge;
  if (!ganz && (n >= 0 || errno == EFAULT)) {
    ganz = ueberSpeicherdatei(impl, adresse, quelle, laenge);
  }
  return ganz;
}

bool speicherSchreiben(const Prozess::Impl& impl, std::uint64_t adresse, const void* quelle,
                       std::size_t laenge) {
  // Checked before as well, so a pid that was already reused is never
  // written; the window left between this check and the write is tiny.
  if (!lebt(impl)) return false;
  return speicherSchreibenUngeprueft(impl, adresse, quelle, laenge) && lebt(impl);
}

}  // namespace plattform::backend
