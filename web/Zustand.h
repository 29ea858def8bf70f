// The web front's view of the program's state: the store's position, trip,
// driver record and switches, and the polling thread's attachment, as the
// JSON document of GET /api/state and of every pushed event.
#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "files/Fahrerakte.h"
#include "simulator/Anbindungsstatus.h"

// Why the program is or is not reading the simulator: its stable code, the
// text with the fix in English and German, a few words of it, since when
// (ms since the epoch), the process named, and the guide's section.
nlohmann::ordered_json anbindungLesen(const Anbindungsbefund& befund,
                                      std::chrono::system_clock::time_point seit);

// The notices shown now (core/Hinweise.h), each with its stable code, the
// text with its cause and fix in English and German, a few words of it,
// since when (ms since the epoch), what it is about, its cause, the program
// that holds a port (for the ports' notices) and the guide's section.
nlohmann::ordered_json hinweiseLesen();

// "<process id>-<start mark>" of an attachment: a restarted simulator gets
// another one even when the system gives it the same process id.
std::string sitzung(const Anbindung& anbindung);

// The state document, keys in a fixed order. The values are read from the
// store one by one, each under its own lock; the record is `akte` instead
// when given (read from the simulator just now). A value never read from a
// simulator is not shown as one: the position and trip are null until they
// were read (at `positionGelesen`), the record until the polling loop's
// first attached pass (or `akte`). `age_ms` is the age of the oldest value
// shown, null while none is. Any thread may call.
nlohmann::ordered_json zustandLesen(
    const Anbindung& anbindung, std::chrono::steady_clock::time_point jetzt,
    std::optional<std::chrono::steady_clock::time_point> positionGelesen,
    const FahrerakteWerte* akte = nullptr);
