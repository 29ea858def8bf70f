// Test-only access to the polling thread's wake-up (declared its friend).
#pragma once

#include <utility>

#include "simulator/Weckruf.h"

struct WeckrufTestzugang {
  using Warter = bool (*)(Weckruf::Uhr::time_point bis);
  // Weckruf::warten() asks `neu` from now on; returns what it asked before.
  // Only while no other thread waits.
  static Warter ersetzen(Warter neu) { return std::exchange(Weckruf::warter_, neu); }
};
