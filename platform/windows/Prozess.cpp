// Opening another process with every access right to its memory.
#include "platform/backend/Prozess.h"

#include <windows.h>

#include "platform/windows/ProzessImpl.h"
#include "platform/windows/Systemfehler.h"

namespace plattform {

void Prozess::ImplFreigabe::operator()(Impl* impl) const { delete impl; }

namespace {

// PROCESS_ALL_ACCESS as the older systems define it; the newer, wider value
// is refused by them.
constexpr DWORD kAlleRechte = 0x1F0FFF;

}  // namespace

std::uint64_t erzeugungszeit(HANDLE prozess) {
  FILETIME erzeugt{}, beendet{}, kern{}, benutzer{};
  if (!::GetProcessTimes(prozess, &erzeugt, &beendet, &kern, &benutzer)) return 0;
  return (std::uint64_t{erzeugt.dwHighDateTime} << 32) | erzeugt.dwLowDateTime;
}

backend::GeoeffneterProzess backend::prozessOeffnen(std::uint32_t pid) {
  Griff griff(::OpenProcess(kAlleRechte, FALSE, pid));
  if (!griff.gueltig()) return {nullptr, 0, systemfehler(::GetLastError())};
  // The handle keeps the process object, so the mark stays its own.
  const std::uint64_t marke = erzeugungszeit(griff.h());
  return {Prozess::ImplZeiger(new Prozess::Impl{std::move(griff)}), marke, 0};
}

}  // namespace plattform
