// What each backend provides behind platform/Prozess.h: the system calls
// alone. The public functions in platform/*.cpp check the arguments, set the
// last-error code and build the objects the rest of the program sees; only
// they call these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/Prozess.h"

namespace plattform::backend {

// The highest address a range read or written may reach: the backend's
// address space or file offsets end there.
extern const std::uint64_t kHoechsteAdresse;

// A process opened by the system: its handles, and its start mark taken
// while they were known to name it; or no handles and the code that says
// why, in the numbering of letzterFehler().
struct GeoeffneterProzess {
  Prozess::ImplZeiger impl;
  std::uint64_t startmarke = 0;
  std::uint32_t fehler = 0;
};

// Opens process `pid`, which is neither 0 nor all ones.
GeoeffneterProzess prozessOeffnen(std::uint32_t pid);

// Base address of module `modulName` (not empty) in process `pid` (neither
// 0 nor all ones), or 0 when the process or the module cannot be found.
std::uint64_t modulBasis(std::string_view modulName, std::uint32_t pid);

// Copies the whole range, which lies at or below kHoechsteAdresse; false
// when any part of it could not be copied, for whatever reason.
bool speicherLesen(const Prozess::Impl& prozess, std::uint64_t adresse, void* ziel,
                   std::size_t laenge);
bool speicherSchreiben(const Prozess::Impl& prozess, std::uint64_t adresse, const void* quelle,
                       std::size_t laenge);
// The same write, with no look at whether the process still runs.
bool speicherSchreibenUngeprueft(const Prozess::Impl& prozess, std::uint64_t adresse,
                                 const void* quelle, std::size_t laenge);
// Reads the pieces (each at or below kHoechsteAdresse) in order; the number
// of leading pieces read whole.
std::size_t speicherLesenVerstreut(const Prozess::Impl& prozess,
                                   std::span<const Lesestueck> stuecke);
// False once the process has exited.
bool laeuft(const Prozess::Impl& prozess);

// A privilege as the system names it internally.
using Privileg = std::uint64_t;

// This program's own token, or null with the code that says why.
Zugriffstoken::ImplZeiger eigenesTokenOeffnen(std::uint32_t& fehler);
// The privilege called `name` (not null), or nothing when the system knows
// no such name.
std::optional<Privileg> privilegSuchen(const char* name);
// Enables or disables `privileg` in `token`: 0, or the code that says why not.
std::uint32_t privilegSetzen(Zugriffstoken::Impl& token, Privileg privileg, bool an);

}  // namespace plattform::backend
