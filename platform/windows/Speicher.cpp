// Reading and writing another process's memory.
#include <windows.h>

#include <cstdint>

#include "platform/backend/Prozess.h"
#include "platform/windows/ProzessImpl.h"

namespace plattform::backend {
namespace {

LPVOID zeiger(std::uint64_t adresse) {
  return reinterpret_cast<LPVOID>(static_cast<std::uintptr_t>(adresse));
}

}  // namespace

const std::uint64_t kHoechsteAdresse = static_cast<std::uint64_t>(UINTPTR_MAX);

bool speicherLesen(const Prozess::Impl& prozess, std::uint64_t adresse, void* ziel,
                   std::size_t laenge) {
  SIZE_T gelesen = 0;
  return ::ReadProcessMemory(prozess.griff.h(), zeiger(adresse), ziel, laenge, &gelesen) &&
         gelesen == laenge;
}

std::size_t speicherLesenVerstreut(const Prozess::Impl& prozess,
                                   std::span<const Lesestueck> stuecke) {
  std::size_t gelesen = 0;
  while (gelesen < stuecke.size() && speicherLesen(prozess, stuecke[gelesen].adresse,
                                                   stuecke[gelesen].ziel, stuecke[gelesen].laenge))
    ++gelesen;
  return gelesen;
}

// The handle keeps the process object, so its id is never another's while
// it is open; whether it still runs is whether it is signalled.
bool laeuft(const Prozess::Impl& prozess) {
  return ::WaitForSingleObject(prozess.griff.h(), 0) == WAIT_TIMEOUT;
}

bool speicherSchreibenUngeprueft(const Prozess::Impl& prozess, std::uint64_t adresse,
                                 const void* quelle, std::size_t laenge) {
  return speicherSchreiben(prozess, adresse, quelle, laenge);
}

bool speicherSchreiben(const Prozess::Impl& prozess, std::uint64_t adresse, const void* quelle,
                       std::size_t laenge) {
  SIZE_T geschrieben = 0;
  // WriteProcessMemory itself makes a read-only page writable for the copy,
  // as a debugger would.
  return ::WriteProcessMemory(prozess.griff.h(), zeiger(adresse), quelle, laenge, &geschrieben) &&
         geschrieben == laenge;
}

}  // namespace plattform::backend
