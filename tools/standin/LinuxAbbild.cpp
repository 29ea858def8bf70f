#include "LinuxAbbild.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "standin-gemeinsam/Zahltext.h"

namespace standin {
namespace {

constexpr std::size_t kSeite = 0x1000;
constexpr std::size_t kModulGroesse = 0x470000;
// The image's first page is its header, then code up to here, then data.
constexpr std::size_t kCodeEnde = 0x400000;

// The block pages lie two pages apart, with unmapped pages between them.
constexpr std::uint64_t kSeitenAbstand = 0x2000;
constexpr std::uint64_t kBereichGroesse = 0x10000;

constexpr std::size_t kFuellGesamt = 2000;
constexpr std::size_t kFuellUntenHoechstens = 300;
constexpr std::uint64_t kFuellUntenStart = 0x110000;

[[noreturn]] void scheitern(const std::string& was) {
  throw std::runtime_error(was + ": " + std::strerror(errno));
}

bool ueberlappt(std::uint64_t a, std::uint64_t alen, std::uint64_t b, std::uint64_t blen) {
  return a < b + blen && b < a + alen;
}

std::uint64_t bereichFuer(std::uint32_t basis) {
  const std::uint64_t bereich = 0x20000000;
  return ueberlappt(basis, kModulGroesse, bereich, kBereichGroesse) ? 0x30000000 : bereich;
}

}  // namespace

LinuxAbbild::LinuxAbbild(std::uint32_t basis, const std::string& modulDatei)
    : Abbild(basis, bereichFuer(basis), kSeitenAbstand) {
  modulAnlegen(modulDatei);
  einrichten();
  fuellerAnlegen();
}

void LinuxAbbild::modulAnlegen(const std::string& modulDatei) {
  const int fd = open(modulDatei.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) scheitern("create " + modulDatei);
  if (ftruncate(fd, kModulGroesse) != 0) {
    close(fd);
    scheitern("size " + modulDatei);
  }
  modul_ = festAbbilden(basis(), kModulGroesse, PROT_READ | PROT_WRITE, fd);
  const int fehler = errno;
  close(fd);
  errno = fehler;
  if (!modul_) scheitern("map " + modulDatei + " at " + hexText(basis()));
  std::memcpy(modul_.daten(), "MZ", 2);
  // Header and code are not writable, as in a loaded program; that also
  // splits the file into several mappings, the lowest at the base.
  mprotect(modul_.daten(), kSeite, PROT_READ);
  if (mprotect(modul_.daten() + kSeite, kCodeEnde - kSeite, PROT_READ | PROT_EXEC) != 0) {
    mprotect(modul_.daten() + kSeite, kCodeEnde - kSeite, PROT_READ);  // noexec /tmp
  }
}

void LinuxAbbild::seiteAnlegen(Seite s) {
  Abbildung& seite = seiten_[static_cast<std::size_t>(s)];
  seite = festAbbilden(seitenAdresse(s), kSeite, PROT_READ | PROT_WRITE);
  if (!seite) scheitern("block at " + hexText(seitenAdresse(s)));
}

void LinuxAbbild::seiteFreigeben(Seite s) { seiten_[static_cast<std::size_t>(s)].freigeben(); }

void LinuxAbbild::seiteSchuetzen(Seite s, bool zugaenglich) {
  mprotect(seiten_[static_cast<std::size_t>(s)].daten(), kSeite,
           zugaenglich ? PROT_READ | PROT_WRITE : PROT_NONE);
}

// The whole file: every module offset that can be written lies in it.
std::vector<std::span<const std::uint8_t>> LinuxAbbild::modulBereiche() const {
  return {{modul_.daten(), kModulGroesse}};
}

// A real game process has a few thousand mappings: most (libraries, heaps)
// above its image, some below it. They alternate in protection or have gaps
// so the kernel keeps them apart.
void LinuxAbbild::fuellerAnlegen() {
  fueller_.reserve(kFuellGesamt);
  std::size_t unterBasis = 0;
  for (std::uint64_t adr = kFuellUntenStart;
       unterBasis < kFuellUntenHoechstens && adr + 0x10000 <= basis(); adr += 2 * kSeite) {
    Abbildung a = festAbbilden(adr, kSeite, unterBasis % 2 ? PROT_READ : PROT_READ | PROT_WRITE);
    if (!a) continue;
    fueller_.push_back(std::move(a));
    ++unterBasis;
  }
  while (fueller_.size() < kFuellGesamt) {
    Abbildung a = freiAbbilden(kSeite, fueller_.size() % 2 ? PROT_READ : PROT_READ | PROT_WRITE);
    if (!a) scheitern("filler mapping");
    fueller_.push_back(std::move(a));
  }
}

}  // namespace standin
