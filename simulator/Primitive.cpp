// The thirteen memory primitives. Each computes its address as the low 32
// bits of base + module offset, follows at most two 4-byte pointers, and
// makes one platform read or write of the value's width.
#include <array>
#include <mutex>

#include "platform/Fehler.h"
#include "simulator/Memory.h"
#include "simulator/Orte.h"

namespace {

// Bases found by any copy, per process. The server attaches anew for every
// request, and listing a game's modules costs far more than the request
// itself; a running process's main module never moves, so a base found for
// one handle holds for every handle of the same process (same id and start
// mark). A later process with a reused id has another mark.
class BekannteBasen {
 public:
  std::uint64_t suchen(std::uint32_t id, std::uint64_t marke) {
    std::lock_guard<std::mutex> halten(sperre_);
    for (const Eintrag& e : eintraege_) {
      if (e.id == id && e.marke == marke) return e.basis;
    }
    return 0;
  }
  void merken(std::uint32_t id, std::uint64_t marke, std::uint64_t basis) {
    std::lock_guard<std::mutex> halten(sperre_);
    eintraege_[naechster_] = {id, marke, basis};
    naechster_ = (naechster_ + 1) % eintraege_.size();
  }

 private:
  struct Eintrag {
    std::uint32_t id = 0;
    std::uint64_t marke = 0;
    std::uint64_t basis = 0;
  };
  std::mutex sperre_;
  std::array<Eintrag, 4> eintraege_{};
  std::size_t naechster_ = 0;
};

BekannteBasen& bekannteBasen() {
  static BekannteBasen basen;
  return basen;
}

}  // namespace

std::uint64_t Memory::basisVon(std::uint32_t pid, const plattform::Prozess& prozess) {
  const std::uint64_t marke = prozess.id() == pid ? prozess.startmarke() : 0;
  std::uint64_t basis = marke != 0 ? bekannteBasen().suchen(pid, marke) : 0;
  if (basis == 0) {
    basis = GetModuleBase(orte::kModulName, pid);
    if (basis != 0 && marke != 0) bekannteBasen().merken(pid, marke, basis);
  }
  return basis;
}

std::uint64_t Memory::modulBasis() {
  const bool gleicheAnbindung =
      basisId_ == prozessId && !basisHandle_.owner_before(prozessHandle) &&
      !prozessHandle.owner_before(basisHandle_) && !basisHandle_.expired();
  if (basis_ != 0 && gleicheAnbindung) return basis_;
  basis_ = prozessHandle != nullptr ? basisVon(prozessId, *prozessHandle) : 0;
  basisId_ = prozessId;
  basisHandle_ = prozessHandle;
  return basis_;
}

// Without a base every place would be a bare offset into whatever process
// this is: nothing is read or written then.
std::optional<std::uint32_t> Memory::adresseVon(std::uint32_t modulVersatz) {
  if (prozessHandle == nullptr) {
    plattform::letztenFehlerSetzen(plattform::kUngueltigerGriff);
    return std::nullopt;
  }
  const std::uint64_t basis = modulBasis();
  if (basis == 0) {
    plattform::letztenFehlerSetzen(plattform::kTeilkopie);
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(basis + modulVersatz);
}

bool Memory::lesen(std::uint32_t ort, void* ziel, std::size_t laenge) {
  return plattform::speicherLesen(prozessHandle.get(), ort, ziel, laenge);
}

bool Memory::schreiben(std::uint32_t ort, const void* quelle, std::size_t laenge) {
  return plattform::speicherSchreiben(prozessHandle.get(), ort, quelle, laenge);
}

bool Memory::schreiben(std::optional<std::uint32_t> ort, const void* quelle, std::size_t laenge) {
  return ort && schreiben(*ort, quelle, laenge);
}

void Memory::schreibenJetzt(std::uint32_t ort, std::uint8_t wert) {
  plattform::speicherSchreibenUngeprueft(prozessHandle.get(), ort, &wert, sizeof wert);
}

// Reads the pointer at the module offset into zeiger (kept on failure) and
// advances it by `versatz`, modulo 2^32.
std::optional<std::uint32_t> Memory::kette(std::uint32_t modulVersatz, std::uint32_t weiter) {
  const std::optional<std::uint32_t> ort = adresseVon(modulVersatz);
  if (!ort) return std::nullopt;
  std::uint32_t gelesen;
  if (lesen(*ort, &gelesen, sizeof gelesen)) zeiger = gelesen;
  zeiger += weiter;
  return zeiger;
}

// Reads into a slot only on success, so a failed read leaves the slot as the
// last successful read of its kind left it.
template <typename T>
T Memory::lesenInSlot(T& slot, std::optional<std::uint32_t> ort) {
  T wert;
  if (ort && lesen(*ort, &wert, sizeof wert)) slot = wert;
  return slot;
}

float Memory::readMemoryFloat(std::uint32_t modulVersatz) {
  return lesenInSlot(floatWert, adresseVon(modulVersatz));
}

std::int32_t Memory::readMemoryInt(std::uint32_t modulVersatz) {
  return lesenInSlot(intWert, adresseVon(modulVersatz));
}

std::uint8_t Memory::readMemoryByte(std::uint32_t modulVersatz) {
  return lesenInSlot(byteWert, adresseVon(modulVersatz));
}

float Memory::readMemoryFloatOffset(std::uint32_t modulVersatz, std::uint32_t weiter) {
  return lesenInSlot(floatWert, kette(modulVersatz, weiter));
}

double Memory::readMemoryDoubleOffset(std::uint32_t modulVersatz, std::uint32_t weiter) {
  return lesenInSlot(doubleWert, kette(modulVersatz, weiter));
}

std::int32_t Memory::readMemoryIntOffset(std::uint32_t modulVersatz, std::uint32_t weiter) {
  return lesenInSlot(intWert, kette(modulVersatz, weiter));
}

std::uint8_t Memory::readMemoryByteOffset(std::uint32_t modulVersatz, std::uint32_t weiter) {
  return lesenInSlot(byteWert, kette(modulVersatz, weiter));
}

bool Memory::writeMemoryByte(std::uint32_t modulVersatz, std::uint8_t wert) {
  return schreiben(adresseVon(modulVersatz), &wert, sizeof wert);
}

bool Memory::writeMemoryByte1Offset(std::uint32_t modulVersatz, std::uint32_t weiter,
                                    std::uint8_t wert) {
  return schreiben(kette(modulVersatz, weiter), &wert, sizeof wert);
}

bool Memory::writeMemoryByte2Offset(std::uint32_t modulVersatz, std::uint32_t weiter,
                                    std::uint32_t weiter2, std::uint8_t wert) {
  const std::optional<std::uint32_t> erster = kette(modulVersatz, weiter);
  if (!erster) return false;
  std::uint32_t gelesen;
  if (lesen(*erster, &gelesen, sizeof gelesen)) zeiger2 = gelesen;
  zeiger2 += weiter2;
  return schreiben(zeiger2, &wert, sizeof wert);
}

bool Memory::writeMemoryInt1Offset(std::uint32_t modulVersatz, std::uint32_t weiter,
                                   std::int32_t wert) {
  return schreiben(kette(modulVersatz, weiter), &wert, sizeof wert);
}

bool Memory::writeMemoryFloat1Offset(std::uint32_t modulVersatz, std::uint32_t weiter, float wert) {
  return schreiben(kette(modulVersatz, weiter), &wert, sizeof wert);
}

bool Memory::writeMemoryDouble1Offset(std::uint32_t modulVersatz, std::uint32_t weiter,
                                      double wert) {
  return schreiben(kette(modulVersatz, weiter), &wert, sizeof wert);
}
