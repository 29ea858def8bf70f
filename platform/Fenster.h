// Top-level windows and synthetic keyboard input.
#pragma once

#include <cstdint>
#include <string_view>

namespace plattform {

// A top-level window, by its system id; 0 is no window. A plain value: a
// window is not a resource this program owns.
using Fenster = std::uint64_t;

// The top-level window whose title is exactly `titel` (byte for byte), or 0
// when there is none or no window system can be reached. Never blocks for
// long and never crashes for want of a display. Any thread may call.
Fenster fensterFinden(std::string_view titel);

// The id of the process that owns `fenster`, or 0 when it is not known.
std::uint32_t fensterProzessId(Fenster fenster);

// Makes `fenster` the active window with the input focus. Does nothing and
// returns false for 0 or when no window system can be reached.
bool fensterNachVorne(Fenster fenster);

// Inserts one press (`loslassen` false) or release of the Alt key into the
// input stream. Returns the number of events inserted: 1, or 0 when no window
// system can be reached.
unsigned altTasteSenden(bool loslassen);

}  // namespace plattform
