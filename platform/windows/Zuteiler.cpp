// The process heap serves every thread alike, and blocks above its own
// threshold (about 512 KiB) are allocated and released with VirtualAlloc
// and VirtualFree: there is nothing to bound or to trim.
#include "platform/Zuteiler.h"

namespace plattform {

void zuteilerBegrenzen() {}

void zuteilerFreigeben() {}

}  // namespace plattform
