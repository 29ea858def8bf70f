#include "WinStandin.h"

#include <atomic>
#include <cstdio>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace {

constexpr auto kStartfrist = std::chrono::seconds(20);
constexpr auto kAntwortfrist = std::chrono::seconds(10);

namespace fs = std::filesystem;

// A fresh folder for a copy of Omsi.exe named `modul`; empty for Omsi.exe
// itself.
fs::path kopieren(const std::string& modul) {
  if (modul == "Omsi.exe") return {};
  static std::atomic<int> nummer{0};
  const fs::path ordner =
      fs::temp_directory_path() /
      ("omsi-standin-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++nummer));
  fs::create_directories(ordner);
  fs::copy_file(windowsPfad(OMSI_STANDIN_WINDOWS_PFAD), ordner / modul,
                fs::copy_options::overwrite_existing);
  return ordner;
}

WinProzess::Start start(const WinStandin::Optionen& o, const fs::path& kopie) {
  WinProzess::Start s;
  s.programm = kopie.empty() ? OMSI_STANDIN_WINDOWS_PFAD : (kopie / o.modul).string();
  s.argumente = {"--titel", o.titel};
  if (o.fahren) s.argumente.emplace_back("--fahren");
  if (!o.fenster) s.argumente.emplace_back("--ohne-fenster");
  return s;
}

}  // namespace

WinStandin::WinStandin() : WinStandin(Optionen{}) {}

WinStandin::Kopie::~Kopie() {
  std::error_code fehler;
  if (!ordner.empty()) fs::remove_all(ordner, fehler);
}

WinStandin::WinStandin(const Optionen& o)
    : kopie_{kopieren(o.modul)}, prozess_(start(o, kopie_.ordner)) {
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
