#include "Abbild.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>

#include "Zahltext.h"

namespace standin {
namespace {

constexpr std::size_t kSeite = 0x1000;
constexpr std::size_t kModulGroesse = 0x470000;
// The image's first page is its header, then code up to here, then data.
constexpr std::size_t kCodeEnde = 0x400000;

// Each block sits on a page of its own inside the block area, not at the
// page start (like heap objects), with unmapped pages between them.
struct Lage {
  std::uint32_t seite;
  std::uint32_t versatz;
};
constexpr Lage kZaehler{0x0000, 0x40};
constexpr Lage kPosition{0x2000, 0x100};
constexpr Lage kPause{0x4000, 0x20};
constexpr Lage kFrei{0x6000, 0x80};
constexpr Lage kFreiInnen{0x8000, 0x200};
constexpr Lage kLoch{0xA000, 0x40};  // never mapped
constexpr std::uint64_t kBereichGroesse = 0x10000;

constexpr std::size_t kFuellGesamt = 2000;
constexpr std::size_t kFuellUntenHoechstens = 300;
constexpr std::uint64_t kFuellUntenStart = 0x110000;

[[noreturn]] void scheitern(const std::string& was) {
  throw std::runtime_error(was + ": " + std::strerror(errno));
}

std::string hex(std::uint64_t wert) {
  char puffer[32];
  std::snprintf(puffer, sizeof puffer, "0x%llx", static_cast<unsigned long long>(wert));
  return puffer;
}

Abbildung blockAnlegen(std::uint64_t bereich, Lage lage) {
  Abbildung a = festAbbilden(bereich + lage.seite, kSeite, PROT_READ | PROT_WRITE);
  if (!a) scheitern("block at " + hex(bereich + lage.seite));
  return a;
}

bool ueberlappt(std::uint64_t a, std::uint64_t alen, std::uint64_t b, std::uint64_t blen) {
  return a < b + blen && b < a + alen;
}

}  // namespace

Abbild::Abbild(std::uint32_t basis, const std::string& modulDatei) : basis_(basis) {
  modulAnlegen(modulDatei);
  bloeckeAnlegen();
  fuellerAnlegen();
  startwerteSetzen();
}

void Abbild::modulAnlegen(const std::string& modulDatei) {
  const int fd = open(modulDatei.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) scheitern("create " + modulDatei);
  if (ftruncate(fd, kModulGroesse) != 0) {
    close(fd);
    scheitern("size " + modulDatei);
  }
  modul_ = festAbbilden(basis_, kModulGroesse, PROT_READ | PROT_WRITE, fd);
  const int fehler = errno;
  close(fd);
  errno = fehler;
  if (!modul_) scheitern("map " + modulDatei + " at " + hex(basis_));
  std::memcpy(modul_.daten(), "MZ", 2);
  // Header and code are not writable, as in a loaded program; that also
  // splits the file into several mappings, the lowest at the base.
  mprotect(modul_.daten(), kSeite, PROT_READ);
  if (mprotect(modul_.daten() + kSeite, kCodeEnde - kSeite, PROT_READ | PROT_EXEC) != 0) {
    mprotect(modul_.daten() + kSeite, kCodeEnde - kSeite, PROT_READ);  // noexec /tmp
  }
}

void Abbild::bloeckeAnlegen() {
  bereich_ = 0x20000000;
  if (ueberlappt(basis_, kModulGroesse, bereich_, kBereichGroesse)) bereich_ = 0x30000000;
  zaehler_ = blockAnlegen(bereich_, kZaehler);
  position_ = blockAnlegen(bereich_, kPosition);
  pause_ = blockAnlegen(bereich_, kPause);
  frei_ = blockAnlegen(bereich_, kFrei);
  freiInnen_ = blockAnlegen(bereich_, kFreiInnen);
  zeigerSchreiben(kZeigerZaehler, bereich_ + kZaehler.seite + kZaehler.versatz);
  zeigerSchreiben(kZeigerPosition, bereich_ + kPosition.seite + kPosition.versatz);
  zeigerSchreiben(kZeigerPause, bereich_ + kPause.seite + kPause.versatz);
  zeigerSchreiben(kZeigerFrei, bereich_ + kFrei.seite + kFrei.versatz);
  const std::uint32_t innen = static_cast<std::uint32_t>(bereich_ + kFreiInnen.seite + kFreiInnen.versatz);
  std::memcpy(block(Block::frei) + kZeigerFreiInnen, &innen, 4);
}

// A real game process has a few thousand mappings: most (libraries, heaps)
// above its image, some below it. They alternate in protection or have gaps
// so the kernel keeps them apart.
void Abbild::fuellerAnlegen() {
  fueller_.reserve(kFuellGesamt);
  for (std::uint64_t adr = kFuellUntenStart;
       unterBasis_ < kFuellUntenHoechstens && adr + 0x10000 <= basis_; adr += 2 * kSeite) {
    Abbildung a = festAbbilden(adr, kSeite, unterBasis_ % 2 ? PROT_READ : PROT_READ | PROT_WRITE);
    if (!a) continue;
    fueller_.push_back(std::move(a));
    ++unterBasis_;
  }
  while (fueller_.size() < kFuellGesamt) {
    Abbildung a = freiAbbilden(kSeite, fueller_.size() % 2 ? PROT_READ : PROT_READ | PROT_WRITE);
    if (!a) scheitern("filler mapping");
    fueller_.push_back(std::move(a));
  }
}

void Abbild::startwerteSetzen() {
  const std::pair<std::string_view, double> werte[] = {
      {"fahrstil", 100.0}, {"fahrgastkomfort1", 100}, {"fahrgastkomfort2", 100},
      {"x", 152.25f},       {"y", 230.5f},          {"kachel", 12},
      {"fahrplanaktivInt", 1}, {"linie", 62},         {"umlauf", 4},
      {"trip", 7},          {"kollision1", 1},       {"kollision2", 1},
      {"kollision3", 1},    {"kollision4", 1},
  };
  for (const auto& [name, wert] : werte) setzeZahl(*wertFinden(name), wert);
}

void Abbild::zeigerSchreiben(std::uint32_t versatz, std::uint64_t ziel) {
  const std::uint32_t z = static_cast<std::uint32_t>(ziel);
  std::memcpy(modul_.daten() + versatz, &z, 4);
}

std::uint8_t* Abbild::block(Block b) const {
  switch (b) {
    case Block::modul: return modul_.daten();
    case Block::zaehler:
      if (zustand_ == Zaehler::weg || zustand_ == Zaehler::gesperrt) return nullptr;
      return zaehler_.daten() + kZaehler.versatz;
    case Block::position: return position_.daten() + kPosition.versatz;
    case Block::pause: return pause_.daten() + kPause.versatz;
    case Block::frei: return frei_.daten() + kFrei.versatz;
  }
  return nullptr;
}

std::optional<std::uint64_t> Abbild::adresse(const Wert& w) const {
  std::uint8_t* b = block(w.block);
  if (!b) return std::nullopt;
  if (w.block == Block::frei) b = freiInnen_.daten() + kFreiInnen.versatz;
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
  if (zustand_ == Zaehler::weg) {
    zaehler_ = blockAnlegen(bereich_, kZaehler);
    std::memcpy(zaehler_.daten() + kZaehler.versatz, gesichert_.data(), gesichert_.size());
  } else if (zustand_ == Zaehler::gesperrt) {
    mprotect(zaehler_.daten(), kSeite, PROT_READ | PROT_WRITE);
  }
  zeigerSchreiben(kZeigerZaehler, bereich_ + kZaehler.seite + kZaehler.versatz);
  zustand_ = Zaehler::lesbar;
}

void Abbild::zaehlerSetzen(Zaehler z) {
  zaehlerLesbarMachen();
  switch (z) {
    case Zaehler::lesbar: break;
    case Zaehler::unlesbar:
      zeigerSchreiben(kZeigerZaehler, bereich_ + kLoch.seite + kLoch.versatz);
      break;
    case Zaehler::gesperrt:
      mprotect(zaehler_.daten(), kSeite, PROT_NONE);
      break;
    case Zaehler::weg:
      std::memcpy(gesichert_.data(), zaehler_.daten() + kZaehler.versatz, gesichert_.size());
      zaehler_.freigeben();
      break;
  }
  zustand_ = z;
}

void Abbild::zaehlerwurzel(std::uint32_t ziel) { zeigerSchreiben(kZeigerZaehler, ziel); }

}  // namespace standin
