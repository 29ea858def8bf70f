// Top-level windows and synthetic keyboard input. Every function may be
// called from any thread, by many at once (they share a few connections to
// the window system where one is needed) and none throws; without a window
// system they give 0 or false at once.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace plattform {

// A top-level window, by its system id; 0 is no window. A plain value: a
// window is not a resource this program owns.
using Fenster = std::uint64_t;

// How far a window search may lag behind the window system.
enum class Frische {
  // Sees every change the window system reported before the call (on X11
  // one read of the connection, which mostly finds nothing).
  aktuell,
  // May miss a change of the last moment, which a search a moment later
  // sees; on X11, while no window changed, it repeats the calling thread's
  // last answer without asking anything (a change of DISPLAY is seen within
  // two seconds). For a caller that looks again soon anyway, as the polling
  // loop does while no simulator runs.
  gefolgt,
};

// The top-level window whose title is exactly `titel` (byte for byte), or 0
// when there is none or no window system can be reached. Never blocks for
// long and never crashes for want of a display. Any thread may call.
Fenster fensterFinden(std::string_view titel, Frische frische = Frische::aktuell);

// A top-level window found by its title, with the id of the process that
// owns it as fensterProzessId() gives it (0 when it names none).
struct Fensterfund {
  Fenster fenster = 0;
  std::uint32_t prozessId = 0;

  bool operator==(const Fensterfund&) const = default;
};

// Every top-level window whose title is exactly `titel`, in the order in
// which fensterFinden() takes them (its answer first), each with its owner.
// Several programs may name a window alike (a folder of that name open in a
// file manager, say); the caller picks. Empty when there is none or no
// window system can be reached. Costs what fensterFinden() costs, and, where
// a window has the title, one look at every top-level window on Windows.
// Any thread may call.
std::vector<Fensterfund> fensterAlleFinden(std::string_view titel,
                                           Frische frische = Frische::aktuell);

// Whether `fund`'s window is still there, titled exactly `titel` and owned
// by `fund`'s process, as a search made now would find it: one of
// fensterAlleFinden's answers, at the cost of a search on X11 (which asks the
// X server nothing while no window changed) and of a look at that one window
// on Windows. Any thread may call.
bool fensterGilt(const Fensterfund& fund, std::string_view titel);

// Whether the window search follows the window system's changes right now:
// on X11 from the first search on, for as long as its connection lasts;
// never on Windows, whose search asks the system every time.
bool fensterAenderungenGefolgt();

// A count that moves whenever, as far as the search follows the window
// system, a window may have appeared, gone, been renamed or changed its
// owner (0 for ever where nothing is followed). No system call.
std::uint64_t fensterStand();

// `melden` is called, from the window search's own thread or from a
// searching one, each time fensterStand() moves. One receiver: a later call
// replaces it, null ends it. It must be quick and must not search.
void fensterAenderungMelden(void (*melden)());

// The id of the process that owns `fenster`, or 0 for window 0, a window
// that is gone or names no owner, and when no window system can be reached.
std::uint32_t fensterProzessId(Fenster fenster);

// Makes `fenster` the active window with the input focus, restoring it
// first when it is minimised. Returns true once the request is made and the
// system took it; false for 0, for a window that is gone or cannot take the
// focus, or when no window system can be reached. Whether the system lets a
// program in the background take the foreground is its own business (see
// fensterNachVorneHolen).
bool fensterNachVorne(Fenster fenster);

// The Alt key events altTasteSenden inserts.
enum class AltTaste {
  druecken,
  loslassen,
  tippen,  // press and release together, with no other input between them
};

// Inserts Alt key events into the input stream, as if the player typed them.
// Returns the number of events inserted: 1 (2 for a tap), or 0 when no
// window system can be reached.
unsigned altTasteSenden(AltTaste art);

// Brings `fenster` to the front as a program in the background must, with
// the Alt key's help: Windows hands the foreground only to a program that
// took part in the last input. Windows: Alt is tapped, then the window
// restored and activated; the tap is left out when the window already has
// the foreground (a bare Alt would open its window menu and swallow the
// player's next key). X11 knows no such rule; Alt is still pressed before the
// window is activated and released after it, so a program watching the keys
// sees the same on both systems. For 0 the keys are sent all the same.
// Returns the number of key events inserted. Any thread may call.
unsigned fensterNachVorneHolen(Fenster fenster);

}  // namespace plattform
