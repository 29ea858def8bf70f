#include "Abbild.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "Zahltext.h"

namespace standin {
namespace {

constexpr std::size_t kSeite = 0x1000;

// Zeroed, writable and part of the image (.bss). Its start depends on the
// size of the code before it, so it is larger than the places need; the
// constructor checks that they all fall inside.
constexpr std::size_t kModulBereich = 0x480000;
alignas(0x1000) std::uint8_t gModul[kModulBereich];

// The lowest and the highest module place (with its size) in use.
constexpr std::uint32_t kErsterOrt = kZeigerPause;
constexpr std::uint32_t kOrtEnde = 0x462819 + 1;

// The blocks sit at fixed low addresses so every pointer fits 32 bits; each
// starts inside a page of its own, allocated alone, with pages between them
// that are never allocated. Wine keeps the host address range from 0x110000
// to 0x68000000 reserved and reads reserved or protected pages there like
// any other (through /proc/<pid>/mem), so the blocks go above it: a page
// there that is released or was never allocated is absent, as on Windows.
constexpr std::uintptr_t kBereichAdresse = 0x70000000;
struct Lage {
  std::uint32_t seite;
  std::uint32_t versatz;
};
// 64 KiB apart, the granularity of allocations on Windows.
constexpr Lage kZaehler{0x00000, 0x40};
constexpr Lage kPosition{0x20000, 0x100};
constexpr Lage kPause{0x40000, 0x20};
constexpr Lage kFrei{0x60000, 0x80};
constexpr Lage kFreiInnen{0x80000, 0x200};
constexpr Lage kLoch{0xA0000, 0x40};  // never allocated

[[noreturn]] void scheitern(const std::string& was) {
  throw std::runtime_error(was + " (error " + std::to_string(::GetLastError()) + ")");
}

std::string hex(std::uint64_t wert) {
  char puffer[32];
  std::snprintf(puffer, sizeof puffer, "0x%llx", static_cast<unsigned long long>(wert));
  return puffer;
}

void seiteBelegen(std::uint8_t* bereich, Lage lage) {
  if (::VirtualAlloc(bereich + lage.seite, kSeite, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE) ==
      nullptr) {
    scheitern("allocate block page " + hex(reinterpret_cast<std::uintptr_t>(bereich) + lage.seite));
  }
}

void seiteFreigeben(std::uint8_t* bereich, Lage lage) {
  ::VirtualFree(bereich + lage.seite, 0, MEM_RELEASE);
}

constexpr Lage kBloecke[] = {kZaehler, kPosition, kPause, kFrei, kFreiInnen};

std::uint32_t ziel(const std::uint8_t* bereich, Lage lage) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(bereich) + lage.seite +
                                    lage.versatz);
}

}  // namespace

Abbild::Abbild()
    : basis_(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(::GetModuleHandleA(nullptr)))) {
  if (modulOrt(kErsterOrt) == nullptr || modulOrt(kOrtEnde - 1) == nullptr) {
    throw std::runtime_error("the module places do not fall inside the image's array: image at " +
                             hex(basis_) + ", array at " +
                             hex(reinterpret_cast<std::uintptr_t>(gModul)));
  }
  bereich_ = reinterpret_cast<std::uint8_t*>(kBereichAdresse);
  for (Lage lage : kBloecke) {
    try {
      seiteBelegen(bereich_, lage);
    } catch (...) {
      for (Lage belegt : kBloecke) seiteFreigeben(bereich_, belegt);  // fails for the others
      throw;
    }
  }
  zeigerSchreiben(kZeigerZaehler, ziel(bereich_, kZaehler));
  zeigerSchreiben(kZeigerPosition, ziel(bereich_, kPosition));
  zeigerSchreiben(kZeigerPause, ziel(bereich_, kPause));
  zeigerSchreiben(kZeigerFrei, ziel(bereich_, kFrei));
  const std::uint32_t innen = ziel(bereich_, kFreiInnen);
  std::memcpy(block(Block::frei) + kZeigerFreiInnen, &innen, 4);
  startwerteSetzen();
}

Abbild::~Abbild() {
  for (Lage lage : kBloecke) {
    if (lage.seite != kZaehler.seite || zustand_ != Zaehler::weg) seiteFreigeben(bereich_, lage);
  }
}

std::uint8_t* Abbild::modulOrt(std::uint32_t versatz) const {
  const std::uintptr_t ort = std::uintptr_t{basis_} + versatz;
  const auto anfang = reinterpret_cast<std::uintptr_t>(gModul);
  if (ort < anfang || ort - anfang >= kModulBereich) return nullptr;
  return gModul + (ort - anfang);
}

void Abbild::startwerteSetzen() {
  const std::pair<std::string_view, double> werte[] = {
      {"fahrstil", 100.0},     {"fahrgastkomfort1", 100}, {"fahrgastkomfort2", 100},
      {"x", 152.25f},          {"y", 230.5f},             {"kachel", 12},
      {"fahrplanaktivInt", 1}, {"linie", 62},             {"umlauf", 4},
      {"trip", 7},             {"kollision1", 1},         {"kollision2", 1},
      {"kollision3", 1},       {"kollision4", 1},
  };
  for (const auto& [name, wert] : werte) setzeZahl(*wertFinden(name), wert);
}

void Abbild::zeigerSchreiben(std::uint32_t versatz, std::uint64_t ziel) {
  const auto z = static_cast<std::uint32_t>(ziel);
  std::memcpy(modulOrt(versatz), &z, 4);
}

std::uint8_t* Abbild::block(Block b) const {
  switch (b) {
    case Block::modul: return nullptr;  // places are module offsets; see adresse()
    case Block::zaehler:
      if (zustand_ == Zaehler::weg || zustand_ == Zaehler::gesperrt) return nullptr;
      return bereich_ + kZaehler.seite + kZaehler.versatz;
    case Block::position: return bereich_ + kPosition.seite + kPosition.versatz;
    case Block::pause: return bereich_ + kPause.seite + kPause.versatz;
    case Block::frei: return bereich_ + kFrei.seite + kFrei.versatz;
  }
  return nullptr;
}

std::optional<std::uint64_t> Abbild::adresse(const Wert& w) const {
  if (w.block == Block::modul) return reinterpret_cast<std::uintptr_t>(modulOrt(w.versatz));
  const std::uint8_t* b = block(w.block);
  if (b == nullptr) return std::nullopt;
  if (w.block == Block::frei) b = bereich_ + kFreiInnen.seite + kFreiInnen.versatz;
  return reinterpret_cast<std::uintptr_t>(b) + w.versatz;
}

std::optional<std::string> Abbild::lesen(const Wert& w) const {
  const auto a = adresse(w);
  if (!a) return std::nullopt;
  return alsText(w.typ, reinterpret_cast<const std::uint8_t*>(*a));
}

bool Abbild::schreiben(const Wert& w, std::string_view text) {
  const auto a = adresse(w);
  return a && ausText(w.typ, text, reinterpret_cast<std::uint8_t*>(*a));
}

std::optional<double> Abbild::zahl(const Wert& w) const {
  const auto a = adresse(w);
  if (!a) return std::nullopt;
  return alsZahl(w.typ, reinterpret_cast<const std::uint8_t*>(*a));
}

void Abbild::setzeZahl(const Wert& w, double wert) {
  if (const auto a = adresse(w)) ausZahl(w.typ, wert, reinterpret_cast<std::uint8_t*>(*a));
}

void Abbild::zaehlerLesbarMachen() {
  std::uint8_t* seite = bereich_ + kZaehler.seite;
  DWORD alt = 0;
  if (zustand_ == Zaehler::weg) {
    seiteBelegen(bereich_, kZaehler);
    std::memcpy(seite + kZaehler.versatz, gesichert_.data(), gesichert_.size());
  } else if (zustand_ == Zaehler::gesperrt) {
    ::VirtualProtect(seite, kSeite, PAGE_READWRITE, &alt);
  }
  zeigerSchreiben(kZeigerZaehler, ziel(bereich_, kZaehler));
  zustand_ = Zaehler::lesbar;
}

void Abbild::zaehlerSetzen(Zaehler z) {
  zaehlerLesbarMachen();
  std::uint8_t* seite = bereich_ + kZaehler.seite;
  DWORD alt = 0;
  switch (z) {
    case Zaehler::lesbar: break;
    case Zaehler::unlesbar: zeigerSchreiben(kZeigerZaehler, ziel(bereich_, kLoch)); break;
    case Zaehler::gesperrt: ::VirtualProtect(seite, kSeite, PAGE_NOACCESS, &alt); break;
    case Zaehler::weg:
      std::memcpy(gesichert_.data(), seite + kZaehler.versatz, gesichert_.size());
      seiteFreigeben(bereich_, kZaehler);
      break;
  }
  zustand_ = z;
}

void Abbild::zaehlerwurzel(std::uint32_t wert) { zeigerSchreiben(kZeigerZaehler, wert); }

}  // namespace standin
