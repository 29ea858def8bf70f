#include "Abbild.h"

#include <cstring>
#include <utility>

#include "Zahltext.h"

namespace standin {
namespace {

// Where each block starts inside its page, by Seite.
constexpr std::uint32_t kBlockVersatz[] = {0x40, 0x100, 0x20, 0x80, 0x200, 0x40};
constexpr Seite kBloecke[] = {Seite::zaehler, Seite::position, Seite::pause, Seite::frei,
                              Seite::freiInnen};

std::uint8_t* alsZeiger(std::uint64_t adresse) {
  return reinterpret_cast<std::uint8_t*>(static_cast<std::uintptr_t>(adresse));
}

// Every block page is one page of this size, on both systems.
constexpr std::size_t kBlockSeite = 0x1000;

void fnvWeiter(std::uint64_t& summe, std::span<const std::uint8_t> bytes) {
  for (std::uint8_t b : bytes) {
    summe ^= b;
    summe *= 0x100000001B3ull;
  }
}

}  // namespace

Abbild::Abbild(std::uint32_t basis, std::uint64_t bereich, std::uint64_t seitenAbstand)
    : basis_(basis), bereich_(bereich), seitenAbstand_(seitenAbstand) {}

void Abbild::einrichten() {
  for (Seite s : kBloecke) seiteAnlegen(s);
  // The values first, the pointers that lead to them last: a program that
  // attaches in between must find either no block or a finished one, never
  // a block whose start values are still to overwrite what it wrote.
  startwerteSetzen();
  zeigerSchreiben(kZeigerZaehler, blockAdresse(Seite::zaehler));
  zeigerSchreiben(kZeigerPosition, blockAdresse(Seite::position));
  zeigerSchreiben(kZeigerPause, blockAdresse(Seite::pause));
  zeigerSchreiben(kZeigerFrei, blockAdresse(Seite::frei));
  const auto innen = static_cast<std::uint32_t>(blockAdresse(Seite::freiInnen));
  std::memcpy(blockBytes(Seite::frei) + kZeigerFreiInnen, &innen, 4);
}

void Abbild::startwerteSetzen() {
  const std::pair<std::string_view, double> werte[] = {
      {"fahrstil", 100.0},
      {"fahrgastkomfort1", 100},
      {"fahrgastkomfort2", 100},
      {"x", 152.25f},
      {"y", 230.5f},
      {"kachel", 12},
      {"fahrplanaktivInt", 1},
      {"linie", 62},
      {"umlauf", 4},
      {"trip", 7},
      {"kollision1", 1},
      {"kollision2", 1},
      {"kollision3", 1},
      {"kollision4", 1},
  };
  for (const auto& [name, wert] : werte) setzeZahl(*wertFinden(name), wert);
}

std::uint64_t Abbild::seitenAdresse(Seite s) const {
  return bereich_ + static_cast<std::size_t>(s) * seitenAbstand_;
}

std::uint64_t Abbild::blockAdresse(Seite s) const {
  return seitenAdresse(s) + kBlockVersatz[static_cast<std::size_t>(s)];
}

std::uint8_t* Abbild::blockBytes(Seite s) const { return alsZeiger(blockAdresse(s)); }

void Abbild::zeigerSchreiben(std::uint32_t versatz, std::uint64_t ziel) {
  const auto z = static_cast<std::uint32_t>(ziel);
  std::memcpy(alsZeiger(std::uint64_t{basis_} + versatz), &z, 4);
}

std::optional<std::uint64_t> Abbild::adresse(const Wert& w) const {
  switch (w.block) {
    case Block::modul:
      return std::uint64_t{basis_} + w.versatz;
    case Block::zaehler:
      if (zustand_ == Zaehler::weg || zustand_ == Zaehler::gesperrt) return std::nullopt;
      return blockAdresse(Seite::zaehler) + w.versatz;
    case Block::position:
      return blockAdresse(Seite::position) + w.versatz;
    case Block::pause:
      return blockAdresse(Seite::pause) + w.versatz;
    // The free-play values sit in the block that the free-play block's
    // pointer leads to.
    case Block::frei:
      return blockAdresse(Seite::freiInnen) + w.versatz;
  }
  return std::nullopt;
}

std::optional<std::string> Abbild::lesen(const Wert& w) const {
  const auto a = adresse(w);
  if (!a) return std::nullopt;
  return alsText(w.typ, alsZeiger(*a));
}

bool Abbild::schreiben(const Wert& w, std::string_view text) {
  const auto a = adresse(w);
  return a && ausText(w.typ, text, alsZeiger(*a));
}

std::optional<double> Abbild::zahl(const Wert& w) const {
  const auto a = adresse(w);
  if (!a) return std::nullopt;
  return alsZahl(w.typ, alsZeiger(*a));
}

void Abbild::setzeZahl(const Wert& w, double wert) {
  if (const auto a = adresse(w)) ausZahl(w.typ, wert, alsZeiger(*a));
}

void Abbild::zaehlerLesbarMachen() {
  if (zustand_ == Zaehler::weg) {
    seiteAnlegen(Seite::zaehler);
    std::memcpy(blockBytes(Seite::zaehler), gesichert_.data(), gesichert_.size());
  } else if (zustand_ == Zaehler::gesperrt) {
    seiteSchuetzen(Seite::zaehler, true);
  }
  zeigerSchreiben(kZeigerZaehler, blockAdresse(Seite::zaehler));
  zustand_ = Zaehler::lesbar;
}

void Abbild::zaehlerSetzen(Zaehler z) {
  zaehlerLesbarMachen();
  switch (z) {
    case Zaehler::lesbar:
      break;
    case Zaehler::unlesbar:
      zeigerSchreiben(kZeigerZaehler, blockAdresse(Seite::loch));
      break;
    case Zaehler::gesperrt:
      seiteSchuetzen(Seite::zaehler, false);
      break;
    case Zaehler::weg:
      std::memcpy(gesichert_.data(), blockBytes(Seite::zaehler), gesichert_.size());
      seiteFreigeben(Seite::zaehler);
      break;
  }
  zustand_ = z;
}

void Abbild::zaehlerwurzel(std::uint32_t ziel) { zeigerSchreiben(kZeigerZaehler, ziel); }

std::uint64_t Abbild::pruefsumme() const {
  std::uint64_t summe = 0xCBF29CE484222325ull;
  for (std::span<const std::uint8_t> bereich : modulBereiche()) fnvWeiter(summe, bereich);
  for (Seite s : kBloecke) {
    // A page given back or closed cannot be read here, nor from outside.
    if (s == Seite::zaehler && (zustand_ == Zaehler::weg || zustand_ == Zaehler::gesperrt))
      continue;
    fnvWeiter(summe, {alsZeiger(seitenAdresse(s)), kBlockSeite});
  }
  return summe;
}

}  // namespace standin
