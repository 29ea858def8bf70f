// Collisions off through files: another program on the machine creates an
// empty file "nc" in the working directory; it is taken away and "ncc" is
// created (or emptied) as the acknowledgement. "ncc" is never removed here.
#pragma once

#include "platform/Dateisystem.h"

// Takes a request if there is one: true when "nc" could be opened (it is
// then deleted, as far as that works, and "ncc" created, as far as that
// works), false when there is no request. Any one thread at a time.
bool kollisionsanfrageAnnehmen(plattform::Dateisystem& dateien);
