// A logbook file of many trips, written as the logbook writes them, for the
// tests and benchmarks that need one large (the CSV of thousands of trips).
#pragma once

#include <string>

// Creates `datei` (with its schema) and writes `anzahl` trips of one
// session into it, one every 14 minutes up to now, on lines 1 to 10, each
// with stops, distance, tickets and takings counted. Throws
// std::runtime_error when the file cannot be written.
void volleDateiSchreiben(const std::string& datei, int anzahl);

// The same with `anzahl` trips all of line 7, each serving `halte` stops at
// the same places (a few metres apart from trip to trip), every third of
// them late: where a line runs late, over many trips.
void eineLinieSchreiben(const std::string& datei, int anzahl, int halte);
