// What an opened process holds on Windows. Shared by the files of this
// backend only; the rest of the program sees plattform::Prozess.
#pragma once

#include <windows.h>

#include <cstdint>

#include "platform/Prozess.h"
#include "platform/windows/Griff.h"

namespace plattform {

struct Prozess::Impl {
  // Keeps the process object alive, so its id cannot be handed to another
  // process while we hold it; reads fail once the process has exited.
  Griff griff;
};

// The moment the process was created, which together with its id names it
// for good (the clock is absolute, not counted from boot); 0 when the
// system does not say. `prozess` needs query rights.
std::uint64_t erzeugungszeit(HANDLE prozess);

}  // namespace plattform
