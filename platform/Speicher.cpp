// Reading and writing another process's memory. Every failure of a range is
// reported as kTeilkopie, whatever the system said (an unmapped page gives
// 299 on Windows, 998 under Wine, EFAULT or ESRCH on Linux), so the polling
// loop sees one code.
#include "platform/Fehler.h"
#include "platform/Prozess.h"
#include "platform/backend/Prozess.h"

namespace plattform {
namespace {

bool scheitern(std::uint32_t code) {
  letztenFehlerSetzen(code);
  return false;
}

// The range must not wrap and must end within what the backend can reach.
bool bereichGueltig(std::uint64_t adresse, std::size_t laenge) {
  return adresse <= backend::kHoechsteAdresse && laenge <= backend::kHoechsteAdresse - adresse;
}

}  // namespace

bool speicherLesen(const Prozess* prozess, std::uint64_t adresse, void* ziel, std::size_t laenge) {
  if (prozess == nullptr) return scheitern(kUngueltigerGriff);
  if (!bereichGueltig(adresse, laenge) ||
      !backend::speicherLesen(prozess->impl(), adresse, ziel, laenge)) {
    return scheitern(kTeilkopie);
  }
  return true;
}

bool speicherSchreibenUngeprueft(const Prozess* prozess, std::uint64_t adresse, const void* quelle,
                                 std::size_t laenge) {
  if (prozess == nullptr) return scheitern(kUngueltigerGriff);
  if (!bereichGueltig(adresse, laenge) ||
      !backend::speicherSchreibenUngeprueft(prozess->impl(), adresse, quelle, laenge)) {
    return scheitern(kTeilkopie);
  }
  return true;
}

std::size_t speicherLesenVerstreut(const Prozess* prozess, std::span<const Lesestueck> stuecke) {
  if (prozess == nullptr) {
    if (!stuecke.empty()) scheitern(kUngueltigerGriff);
    return 0;
  }
  // A piece out of reach ends the read where it stands, as a failing one.
  std::size_t gueltig = 0;
  while (gueltig < stuecke.size() &&
         bereichGueltig(stuecke[gueltig].adresse, stuecke[gueltig].laenge))
    ++gueltig;
  const std::size_t gelesen =
      gueltig == 0 ? 0 : backend::speicherLesenVerstreut(prozess->impl(), stuecke.first(gueltig));
  if (gelesen < stuecke.size()) scheitern(kTeilkopie);
  return gelesen;
}

bool prozessLaeuft(const Prozess& prozess) { return backend::laeuft(prozess.impl()); }

bool speicherSchreiben(const Prozess* prozess, std::uint64_t adresse, const void* quelle,
                       std::size_t laenge) {
  if (prozess == nullptr) return scheitern(kUngueltigerGriff);
  if (!bereichGueltig(adresse, laenge) ||
      !backend::speicherSchreiben(prozess->impl(), adresse, quelle, laenge)) {
    return scheitern(kTeilkopie);
  }
  return true;
}

}  // namespace plattform
