#include "Steuerung.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "Zahltext.h"

namespace standin {
namespace {

std::vector<std::string_view> woerter(std::string_view zeile) {
  std::vector<std::string_view> w;
  std::size_t i = 0;
  while (i < zeile.size()) {
    while (i < zeile.size() && (zeile[i] == ' ' || zeile[i] == '\t' || zeile[i] == '\r')) ++i;
    std::size_t j = i;
    while (j < zeile.size() && zeile[j] != ' ' && zeile[j] != '\t' && zeile[j] != '\r') ++j;
    if (j > i) w.push_back(zeile.substr(i, j - i));
    i = j;
  }
  return w;
}

std::string unbekannt(std::string_view name) {
  return "fehler unbekannter wert " + std::string(name);
}

constexpr const char* kNichtDa = "fehler block nicht lesbar";

}  // namespace

Steuerung::Steuerung(Abbild& abbild, Fenster* fenster, Auskuenfte auskuenfte,
                     Anweisungen anweisungen)
    : abbild_(abbild),
      fenster_(fenster),
      auskuenfte_(std::move(auskuenfte)),
      anweisungen_(std::move(anweisungen)) {}

std::string Steuerung::antworten(std::string_view zeile) {
  const auto w = woerter(zeile);
  const std::size_t n = w.size();
  if (n == 0) return "fehler leere zeile";
  const std::string_view befehl = w[0];
  if (befehl == "get" && n == 2) return holen(w[1]);
  if (befehl == "set" && n == 3) return setzen(w[1], w[2]);
  if (befehl == "adresse" && n == 2) return adresse(w[1]);
  if (befehl == "zaehler" && n == 2) return zaehler(w[1]);
  if (befehl == "zaehlerwurzel" && n == 2) return zaehlerwurzel(w[1]);
  if (befehl == "fokus" && n == 1) return fokus();
  if (befehl == "namen" && n == 1) return namen();
  if (befehl == "basis" && n == 1) return "ok " + hexText(abbild_.basis());
  if (befehl == "pruefsumme" && n == 1) return "ok " + hexText(abbild_.pruefsumme());
  if (befehl == "quit" && n <= 2) {
    if (n == 2) {
      char* ende = nullptr;
      const std::string text(w[1]);
      const long code = std::strtol(text.c_str(), &ende, 10);
      if (*ende != '\0' || code < 0 || code > 255) return "fehler ungueltiger code " + text;
      code_ = static_cast<int>(code);
    }
    beendet_ = true;
    return "ok";
  }
  if (const auto auskunft = auskuenfte_.find(befehl); auskunft != auskuenfte_.end() && n == 1) {
    return auskunft->second();
  }
  if (const auto anweisung = anweisungen_.find(befehl); anweisung != anweisungen_.end() && n == 2) {
    return anweisung->second(w[1]);
  }
  return "fehler unbekannter befehl " + std::string(zeile);
}

std::string Steuerung::holen(std::string_view name) const {
  const Wert* w = wertFinden(name);
  if (!w) return unbekannt(name);
  const auto text = abbild_.lesen(*w);
  return text ? "ok " + *text : kNichtDa;
}

std::string Steuerung::setzen(std::string_view name, std::string_view text) {
  const Wert* w = wertFinden(name);
  if (!w) return unbekannt(name);
  if (!abbild_.adresse(*w)) return kNichtDa;
  if (!abbild_.schreiben(*w, text)) return "fehler ungueltiger wert " + std::string(text);
  return "ok";
}

std::string Steuerung::adresse(std::string_view name) const {
  const Wert* w = wertFinden(name);
  if (!w) return unbekannt(name);
  const auto a = abbild_.adresse(*w);
  return a ? "ok " + hexText(*a) : kNichtDa;
}

std::string Steuerung::zaehler(std::string_view zustand) {
  if (zustand == "lesbar")
    abbild_.zaehlerSetzen(Zaehler::lesbar);
  else if (zustand == "unlesbar")
    abbild_.zaehlerSetzen(Zaehler::unlesbar);
  else if (zustand == "gesperrt")
    abbild_.zaehlerSetzen(Zaehler::gesperrt);
  else if (zustand == "weg")
    abbild_.zaehlerSetzen(Zaehler::weg);
  else
    return "fehler unbekannter zustand " + std::string(zustand);
  return "ok";
}

std::string Steuerung::zaehlerwurzel(std::string_view text) {
  const std::string t(text);
  errno = 0;
  char* ende = nullptr;
  const unsigned long long wert = std::strtoull(t.c_str(), &ende, 0);
  if (errno != 0 || ende == t.c_str() || *ende != '\0' || wert > 0xFFFFFFFFull || t[0] == '-') {
    return "fehler ungueltiger wert " + t;
  }
  abbild_.zaehlerwurzel(static_cast<std::uint32_t>(wert));
  return "ok";
}

std::string Steuerung::fokus() {
  if (!fenster_) return "fehler ohne fenster";
  const Fokusbericht b = fenster_->fokus();
  char puffer[160];
  std::snprintf(
      puffer, sizeof puffer, "ok fokus=%d fokusein=%u fokusaus=%u altdruck=%u altlos=%u tasten=%d",
      b.hatFokus ? 1 : 0, b.fokusEin, b.fokusAus, b.altDruck, b.altLos, b.tastenSichtbar ? 1 : 0);
  std::string antwort = puffer;
  if (b.aktiviert) antwort += " aktiviert=" + std::to_string(*b.aktiviert);
  return antwort;
}

std::string Steuerung::namen() const {
  std::string antwort = "ok";
  for (const Wert& w : alleWerte()) {
    antwort += ' ';
    antwort += w.name;
  }
  return antwort;
}

std::string bereitZeile(std::uint64_t pid, std::uint32_t basis) {
  return "bereit " + std::to_string(pid) + " " + hexText(basis);
}

}  // namespace standin
