// The logbook's writes into its file.
#pragma once

#include "fahrtenbuch/Buchfuehrung.h"
#include "fahrtenbuch/Datenbank.h"

// Writes `a` in one transaction: sessions by their process (inserted or
// brought up to date), trips by their session and start (the same), events
// by their key (a key already there is left alone), stops and track points
// by their trip and time (the same), so that writing the
// same changes twice leaves the file as writing them once. On any failure
// nothing of it is written. SQLite's code.
int aenderungenSchreiben(Datenbank& db, const Aenderungen& a);

// What a server that ended without a word left behind: its trips still
// open end as "unexpected" with the values they were last written with,
// and sessions whose simulator process has gone since (plattform
// Prozesslage beendet) end as "gone". Once per run of the server, before
// its first write. SQLite's code.
int nachAbbruchAufraeumen(Datenbank& db);
