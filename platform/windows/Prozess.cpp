// Opening another process with every access right to its memory.
#include <windows.h>

#include "platform/Fehler.h"
#include "platform/windows/ProzessImpl.h"

namespace plattform {
namespace {

// PROCESS_ALL_ACCESS as the older systems define it; the newer, wider value
// is refused by them.
constexpr DWORD kAlleRechte = 0x1F0FFF;
constexpr std::uint32_t kUngueltigerParameter = ERROR_INVALID_PARAMETER;

// The moment the process was created, which together with its id names it
// for good: 0 when the system does not say.
std::uint64_t startzeit(HANDLE prozess) {
  FILETIME erzeugt{}, beendet{}, kern{}, benutzer{};
  if (!::GetProcessTimes(prozess, &erzeugt, &beendet, &kern, &benutzer)) return 0;
  return (std::uint64_t{erzeugt.dwHighDateTime} << 32) | erzeugt.dwLowDateTime;
}

}  // namespace

Prozess::Prozess(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Prozess::~Prozess() = default;
std::uint32_t Prozess::id() const { return impl_->pid; }

std::shared_ptr<const Prozess> prozessOeffnen(std::uint32_t pid) {
  if (pid == 0 || pid == 0xFFFFFFFFu) {
    letztenFehlerSetzen(kUngueltigerParameter);
    return nullptr;
  }
  auto impl = std::make_unique<Prozess::Impl>();
  impl->pid = pid;
  impl->griff = Griff(::OpenProcess(kAlleRechte, FALSE, pid));
  if (!impl->griff.gueltig()) {
    letztenFehlerSetzen(::GetLastError());
    return nullptr;
  }
  const std::uint64_t marke = startzeit(impl->griff.h());
  auto prozess = std::make_shared<Prozess>(std::move(impl));
  prozess->startmarkeSetzen(marke);
  return prozess;
}

}  // namespace plattform
