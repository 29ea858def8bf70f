#include "Fahrt.h"

#include <algorithm>
#include <cmath>

namespace standin {
namespace {

constexpr double kSchrittWeg = 1.2;  // metres per 100 ms
constexpr double kKachel = 300.0;    // metres per tile
constexpr unsigned kTakteJeHalt = 50;
constexpr auto kTakt = std::chrono::milliseconds(100);

}  // namespace

Fahrt::Fahrt(Abbild& abbild, unsigned tempo)
    : abbild_(abbild),
      schrittDauer_(std::chrono::duration_cast<Uhr::duration>(kTakt) / std::max(tempo, 1u)),
      faellig_(Uhr::now() + schrittDauer_) {}

void Fahrt::weiter() {
  if (Uhr::now() < faellig_) return;
  schritt();
  faellig_ = std::max(faellig_ + schrittDauer_, Uhr::now());
}

void Fahrt::schritt() {
  if (wert("pause") != 0) return;
  ++takt_;
  bewegen();
  zaehlen();
}

double Fahrt::wert(const char* name) const { return abbild_.zahl(*wertFinden(name)).value_or(0); }

void Fahrt::setze(const char* name, double w) { abbild_.setzeZahl(*wertFinden(name), w); }

void Fahrt::erhoehe(const char* name, double um) {
  const Wert& w = *wertFinden(name);
  if (const auto alt = abbild_.zahl(w)) abbild_.setzeZahl(w, *alt + um);
}

void Fahrt::bewegen() {
  winkel_ += 0.004;
  double x = wert("x") + kSchrittWeg * std::cos(winkel_);
  double y = wert("y") + kSchrittWeg * std::sin(winkel_);
  double kachel = wert("kachel");
  for (double* achse : {&x, &y}) {
    if (*achse >= kKachel) {
      *achse -= kKachel;
      ++kachel;
    } else if (*achse < 0) {
      *achse += kKachel;
      --kachel;
    }
  }
  setze("x", x);
  setze("y", y);
  setze("kachel", kachel);
}

void Fahrt::zaehlen() {
  strecke_ += kSchrittWeg;
  if (abbild_.zaehler() != Zaehler::lesbar && abbild_.zaehler() != Zaehler::unlesbar) return;
  setze("gefahreneStrecke", std::floor(strecke_));
  setze("fahrstil", 92.0 + 6.0 * std::sin(takt_ / 80.0));
  if (takt_ % kTakteJeHalt != 0) return;
  const unsigned halt = takt_ / kTakteJeHalt;
  erhoehe("haltestellen", 1);
  if (halt % 3 == 0) erhoehe("haltestellenzuSpaet", 1);
  if (halt % 7 == 0) erhoehe("haltestellenzuFrueh", 1);
  erhoehe("ticketsVerkauft", 2);
  erhoehe("einnahmen", 3.6);
}

}  // namespace standin
