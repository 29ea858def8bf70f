#include "WinStandin.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

constexpr auto kStartfrist = std::chrono::seconds(20);
constexpr auto kAntwortfrist = std::chrono::seconds(10);

WinProzess::Start start(const WinStandin::Optionen& o) {
  WinProzess::Start s;
  s.programm = OMSI_STANDIN_WINDOWS_PFAD;
  s.argumente = {"--titel", o.titel};
  if (o.fahren) s.argumente.emplace_back("--fahren");
  if (!o.fenster) s.argumente.emplace_back("--ohne-fenster");
  return s;
}

}  // namespace

WinStandin::WinStandin() : WinStandin(Optionen{}) {}

WinStandin::WinStandin(const Optionen& o) : prozess_(start(o)) {
  const auto zeile = prozess_.zeile(kStartfrist);
  unsigned long pid = 0;
  unsigned basis = 0;
  if (!zeile || std::sscanf(zeile->c_str(), "bereit %lu 0x%x", &pid, &basis) != 2) {
    throw std::runtime_error("Omsi.exe did not report ready: " + zeile.value_or("<nothing>"));
  }
  pid_ = static_cast<DWORD>(pid);
  basis_ = basis;
}

std::string WinStandin::befehl(const std::string& zeile) {
  if (!prozess_.schreiben(zeile + "\n")) throw std::runtime_error("Omsi.exe is gone: " + zeile);
  const auto antwort = prozess_.zeile(kAntwortfrist);
  if (!antwort) throw std::runtime_error("no reply from Omsi.exe to: " + zeile);
  return *antwort;
}
