// A kernel object handle that is closed exactly once, by its last owner.
#pragma once

#include <windows.h>

#include "platform/backend/Halter.h"

namespace plattform {

struct GriffArt {
  using Wert = HANDLE;
  static constexpr HANDLE kKeiner = nullptr;
  // Calls that fail give back either null or INVALID_HANDLE_VALUE, depending
  // on the call; neither is a handle.
  static bool gueltig(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static bool schliessen(HANDLE h) { return ::CloseHandle(h) != 0; }
};

class Griff : public backend::Halter<GriffArt> {
 public:
  using Halter::Halter;
  HANDLE h() const { return wert(); }
};

}  // namespace plattform
