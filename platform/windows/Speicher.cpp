// Reading and writing another process's memory. Every failure is reported
// as kTeilkopie, whatever the system said (an unmapped page gives 299 on
// Windows but 998 under Wine), so the polling loop sees one code.
#include <windows.h>

#include <cstdint>

#include "platform/Fehler.h"
#include "platform/windows/ProzessImpl.h"

namespace plattform {
namespace {

bool scheitern(std::uint32_t code) {
  letztenFehlerSetzen(code);
  return false;
}

// The range must fit the address space without wrapping.
bool bereichGueltig(std::uint64_t adresse, std::size_t laenge) {
  constexpr std::uint64_t kGrenze = static_cast<std::uint64_t>(UINTPTR_MAX);
  return adresse <= kGrenze && laenge <= kGrenze - adresse;
}

LPVOID zeiger(std::uint64_t adresse) {
  return reinterpret_cast<LPVOID>(static_cast<std::uintptr_t>(adresse));
}

}  // namespace

bool speicherLesen(const Prozess* prozess, std::uint64_t adresse, void* ziel,
                   std::size_t laenge) {
  if (prozess == nullptr) return scheitern(kUngueltigerGriff);
  if (!bereichGueltig(adresse, laenge)) return scheitern(kTeilkopie);
  SIZE_T gelesen = 0;
  const BOOL ok = ::ReadProcessMemory(prozess->impl().griff.h(), zeiger(adresse), ziel,
                                      laenge, &gelesen);
  return (ok && gelesen == laenge) ? true : scheitern(kTeilkopie);
}

bool speicherSchreiben(const Prozess* prozess, std::uint64_t adresse,
                       const void* quelle, std::size_t laenge) {
  if (prozess == nullptr) return scheitern(kUngueltigerGriff);
  if (!bereichGueltig(adresse, laenge)) return scheitern(kTeilkopie);
  SIZE_T geschrieben = 0;
  // WriteProcessMemory itself makes a read-only page writable for the copy,
  // as a debugger would.
  const BOOL ok = ::WriteProcessMemory(prozess->impl().griff.h(), zeiger(adresse), quelle,
                                       laenge, &geschrieben);
  return (ok && geschrieben == laenge) ? true : scheitern(kTeilkopie);
}

}  // namespace plattform
