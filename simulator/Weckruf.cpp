#include "simulator/Weckruf.h"

#include "platform/Wecker.h"

namespace {
// Made on first use, from whichever thread comes first.
const plattform::Wecker& wecker() {
  static const plattform::Wecker einer;
  return einer;
}
}  // namespace

void Weckruf::wecken() { wecker().wecken(); }

bool Weckruf::warten(Uhr::time_point bis) { return wecker().warten(bis - Uhr::now()); }
