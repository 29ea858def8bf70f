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
