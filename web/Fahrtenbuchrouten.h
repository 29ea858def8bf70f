// The logbook's routes (GET /api/logbook/...): its trips, one trip with its
// events, its sessions, its sums per line and per day as JSON, the trips as
// CSV, and the trip being driven now. Filters: from, to (a date, the local
// day, or a time in ISO 8601), line; paging: limit (1 to 1000, 100 when not
// given), offset. A parameter that does not read gets 400, a logbook that
// cannot be read 503, each as the web front's JSON error.
//
// Plain functions for the route table (web/Routen.cpp). The ones that read
// the file may wait for the disk (they run on a worker thread); the trip
// being driven is read from memory. Any thread.
#pragma once

#include "fahrtenbuch/Fahrtenbuch.h"
#include "web/Anfrage.h"
#include "web/Verteiler.h"

// The logbook's state as /api/logbook/current names it ("writing", ...).
const char* fahrtenbuchLageText(Fahrtenbuch::Lage lage);

Antwort fahrtenAntwort(const Anfrage& anfrage, Verteiler&);
Antwort fahrtenCsvAntwort(const Anfrage& anfrage, Verteiler&);
// /api/logbook/trips/{id}: 404 when there is no such trip.
Antwort fahrtAntwort(const Anfrage& anfrage, Verteiler&);
// /api/logbook/lines/{line}/stops: where the line runs late.
Antwort linienHalteAntwort(const Anfrage& anfrage, Verteiler&);
// /api/logbook/stops.csv: one row per stop row of the trips of the filter.
Antwort halteCsvAntwort(const Anfrage& anfrage, Verteiler&);
Antwort sitzungenAntwort(const Anfrage& anfrage, Verteiler&);
Antwort linienAntwort(const Anfrage& anfrage, Verteiler&);
Antwort tageAntwort(const Anfrage& anfrage, Verteiler&);
Antwort laufendeAntwort(const Anfrage& anfrage, Verteiler&);
