#include "WinStandin.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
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

void WinStandin::setze(const std::string& name, const std::string& wert) {
  const std::string antwort = befehl("set " + name + " " + wert);
  if (antwort != "ok") throw std::runtime_error("set " + name + " " + wert + ": " + antwort);
}

void WinStandin::setze(const std::string& name, double wert) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", wert);
  setze(name, std::string(text));
}

std::string WinStandin::lies(const std::string& name) {
  const std::string antwort = befehl("get " + name);
  if (antwort.rfind("ok ", 0) != 0) throw std::runtime_error("get " + name + ": " + antwort);
  return antwort.substr(3);
}

int WinStandin::liesInt(const std::string& name) { return std::stoi(lies(name)); }

double WinStandin::liesZahl(const std::string& name) { return std::stod(lies(name)); }

std::map<std::string, unsigned> WinStandin::fokus() {
  const std::string antwort = befehl("fokus");
  if (antwort.rfind("ok ", 0) != 0) throw std::runtime_error("fokus: " + antwort);
  std::map<std::string, unsigned> felder;
  std::istringstream teile(antwort.substr(3));
  for (std::string feld; teile >> feld;) {
    const auto gleich = feld.find('=');
    if (gleich != std::string::npos) {
      felder[feld.substr(0, gleich)] = static_cast<unsigned>(std::stoul(feld.substr(gleich + 1)));
    }
  }
  return felder;
}
