// The system's request that the program end: to be answered with an
// orderly end instead of being cut off.
#pragma once

#include <functional>

namespace plattform {

// Calls `beenden` (on a thread of its own, each time) when the system asks
// the program to end: Linux SIGTERM (systemd stopping the unit, the
// session ending), SIGINT (Ctrl+C) and SIGHUP (its terminal closed);
// Windows Ctrl+C, Ctrl+Break, the console window closed, log-off and
// shut-down, of a console program. After a Windows console's close,
// log-off or shut-down the system ends the program once `beenden` has
// returned and a few seconds have passed, so the program must end by
// itself meanwhile. Call once, from the main thread before any other
// thread starts (Linux takes the signals in every thread from then on).
void endesignalAbfangen(std::function<void()> beenden);

}  // namespace plattform
