// The web front's one table of routes and its guards, entered into an HTTP
// server of the library.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>

#include "web/Verteiler.h"

// How many event streams may be open at once; one more is refused with 503.
inline constexpr std::size_t kHoechstensStroeme = 32;
// A comment line on an idle stream this often keeps proxies and browsers
// from closing it.
inline constexpr std::chrono::seconds kStromLebenszeichen{15};

// Enters every route, the guard of the commands and the error pages into
// `server`. `verteiler` must outlive the server's handlers.
void routenEintragen(httplib::Server& server, Verteiler& verteiler);
