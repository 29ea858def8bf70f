// What each backend provides behind platform/Prozesskennung.h: the system
// calls alone. Only platform/Prozesskennung.cpp calls these.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Prozesskennung.h"

namespace plattform::backend {

// The boot id or what stands for it: one word of at most 64 printable
// characters, or empty when the system has none.
std::string systemlaufLesen();

struct Startabfrage {
  // laeuft: a process has the id; beendet: the system says none has it, or
  // the one that has it has exited; unbekannt: the system did not say.
  Prozesslage lage = Prozesslage::unbekannt;
  std::uint64_t startmarke = 0;  // when it runs; 0 when the system does not say
};
// The process with id `pid`, which is neither 0 nor all ones.
Startabfrage startmarkeAbfragen(std::uint32_t pid);

// This program's own process id.
std::uint32_t eigeneProzessId();

}  // namespace plattform::backend
