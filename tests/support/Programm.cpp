#include "Programm.h"

#include <cstdio>
#include <regex>
#include <thread>

#include "Klient.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

void Konsole::sammeln() {
  while (auto zeile = programm_.zeile(2ms)) einordnen(*zeile);
}

bool Konsole::bis(const std::function<bool()>& bedingung, std::chrono::milliseconds frist) {
  return ::bis(
      [&] {
        sammeln();
        return bedingung();
      },
      frist);
}

std::string Konsole::fremde() const {
  std::string text;
  for (const std::string& z : fremde_) text += "[" + z + "]\n";
  return text;
}

void Konsole::einordnen(const std::string& zeile) {
  static const std::regex kGesendet("Bytes sent: [0-9]+");
  static const std::regex kFehler("[A-Za-z]+ failed with error: -?[0-9]+");
  if (std::regex_match(zeile, kGesendet))
    ++gesendet_;
  else if (zeile == "Connection closing...")
    ++geschlossen_;
  else if (std::regex_match(zeile, kFehler))
    fehler_.push_back(zeile);
  else if (zeile.starts_with("logbook: "))
    fahrtenbuch_.push_back(zeile);
  else if (zeile.starts_with("savePlugin.cfg: skipped on restore "))
    uebersprungen_.push_back(zeile);
  else if (zeile.starts_with("simulator: "))
    anbindung_.push_back(zeile);
  else if (zeile.starts_with("notice: "))
    hinweise_.push_back(zeile);
  else
    fremde_.push_back(zeile);
}

Programm::Programm(const fs::path& verzeichnis)
    : prozess_({OMSI_PROGRAMM}, verzeichnis.string()), konsole_(prozess_) {}

std::string Programm::frage(const std::string& anfrage) {
  ++verbindungen_;
  Klient k(kPort);
  k.senden(anfrage);
  const std::string anfang = k.empfangen(1, 6s);
  return anfang.empty() ? anfang : anfang + k.alles(100ms);
}

bool Programm::dient(const std::string& erwartet, std::chrono::milliseconds frist) {
  return ::bis([&] { return frage("fahrerakte") == erwartet; }, frist);
}

int Programm::deskriptorenInRuhe() {
  if (!konsole_.bis([&] { return konsole_.geschlossen() >= verbindungen_; }, 3s)) return -1;
  std::this_thread::sleep_for(100ms);
  return offeneDeskriptoren(pid());
}

namespace {

std::string format(const char* muster, double wert) {
  char text[64];
  std::snprintf(text, sizeof text, muster, wert);
  return text;
}

std::string verbinden(const FahrerakteWerte& akte, const char* trenner, const char* komma) {
  std::string text;
  for (int i = 0; i < kFahrerakteZeilen; ++i) {
    if (i > 0) text += trenner;
    text += kFahrerakte[i].art == Zaehlerart::Int ? std::to_string(static_cast<long long>(akte[i]))
                                                  : format(komma, akte[i]);
  }
  return text;
}

}  // namespace

std::string antwortText(const FahrerakteWerte& akte) { return verbinden(akte, "####", "%f"); }

std::string dateiText(const FahrerakteWerte& akte) { return verbinden(akte, "\r\n", "%g"); }
