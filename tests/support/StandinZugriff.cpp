#include "StandinZugriff.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

void StandinZugriff::setze(std::string_view name, const std::string& wert) {
  const std::string zeile = "set " + std::string(name) + " " + wert;
  const std::string antwort = befehl(zeile);
  if (antwort != "ok") throw std::runtime_error(zeile + ": " + antwort);
}

void StandinZugriff::setze(std::string_view name, double wert) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", wert);
  setze(name, std::string(text));
}

std::string StandinZugriff::lies(std::string_view name) {
  const std::string zeile = "get " + std::string(name);
  const std::string antwort = befehl(zeile);
  if (antwort.rfind("ok ", 0) != 0) throw std::runtime_error(zeile + ": " + antwort);
  return antwort.substr(3);
}

int StandinZugriff::liesInt(std::string_view name) { return std::stoi(lies(name)); }

double StandinZugriff::liesZahl(std::string_view name) { return std::stod(lies(name)); }

std::map<std::string, unsigned> StandinZugriff::fokus() {
  const std::string antwort = befehl("fokus");
  if (antwort.rfind("ok ", 0) != 0) throw std::runtime_error("fokus: " + antwort);
  std::map<std::string, unsigned> felder;
  std::istringstream teile(antwort.substr(3));
  for (std::string feld; teile >> feld;) {
    const auto gleich = feld.find('=');
    if (gleich != std::string::npos)
      felder[feld.substr(0, gleich)] = static_cast<unsigned>(std::stoul(feld.substr(gleich + 1)));
  }
  return felder;
}

std::string StandinZugriff::pruefsumme() {
  const std::string antwort = befehl("pruefsumme");
  if (antwort.rfind("ok ", 0) != 0) throw std::runtime_error("pruefsumme: " + antwort);
  return antwort.substr(3);
}

void StandinZugriff::setzeAkte(const FahrerakteWerte& werte) {
  for (int i = 0; i < kFahrerakteZeilen; ++i) setze(kFahrerakte[i].name, werte[i]);
}

FahrerakteWerte StandinZugriff::liesAkte() {
  FahrerakteWerte werte{};
  for (int i = 0; i < kFahrerakteZeilen; ++i) werte[i] = liesZahl(kFahrerakte[i].name);
  return werte;
}
