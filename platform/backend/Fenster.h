// What each backend provides behind platform/Fenster.h: the window system's
// calls alone, for windows that are not 0. fensterFinden and
// fensterNachVorneHolen, which have nothing to check and nothing in common
// between the systems, each backend defines itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/Fenster.h"

namespace plattform::backend {

std::uint32_t fensterProzessId(Fenster fenster);
bool fensterNachVorne(Fenster fenster);

// One event of the Alt key.
enum class Tastenereignis { druecken, loslassen };

// Inserts `anzahl` (1 or 2) events of the Alt key in this order, with no
// other input between them: the number inserted, 0 without a window system.
unsigned altTasteSenden(const Tastenereignis* ereignisse, std::size_t anzahl);

}  // namespace plattform::backend
