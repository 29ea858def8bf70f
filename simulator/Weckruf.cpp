#include "simulator/Weckruf.h"

#include "platform/Wecker.h"

namespace {
// Made on first use, from whichever thread comes first.
const plattform::Wecker& wecker() {
  static const plattform::Wecker einer;
  return einer;
}

bool weckerWarten(Weckruf::Uhr::time_point bis) {
  return wecker().warten(bis - Weckruf::Uhr::now());
}
}  // namespace

bool (*Weckruf::warter_)(Uhr::time_point) = &weckerWarten;

void Weckruf::wecken() { wecker().wecken(); }

bool Weckruf::warten(Uhr::time_point bis) { return warter_(bis); }
