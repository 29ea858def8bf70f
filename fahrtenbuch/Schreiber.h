// The logbook's writes into its file.
#pragma once

#include <string>
#include <vector>

#include "fahrtenbuch/Buchfuehrung.h"
#include "fahrtenbuch/Datenbank.h"

// A row that can never be written: what it is, and SQLite's code.
struct Beiseitegelegt {
  std::string was;
  int code;
};

// Writes `a` in one transaction: sessions by their process (inserted or
// brought up to date), trips by their session and start (the same), events
// by their key (a key already there takes the newer count and increase: a
// row that repeats of a command were merged into), so that writing the same
// changes twice leaves the file as writing them once; stops and track
// points by their trip and time (a row already there is left alone, one
// whose trip is not in the file is left out). A row that fails in a
// way that would fail again (Datenbankfehler::dauerhaft: a constraint, a
// value too big, a session the changes do not name) is left out and listed
// in `beiseite`, and the rest is written; on any other failure nothing of
// it is. SQLite's code.
int aenderungenSchreiben(Datenbank& db, const Aenderungen& a,
                         std::vector<Beiseitegelegt>& beiseite);
int aenderungenSchreiben(Datenbank& db, const Aenderungen& a);

// What a server that ended without a word left behind: its trips still
// open end as "unexpected" with the values they were last written with,
// and sessions whose simulator process has gone since (plattform
// Prozesslage beendet) end as "gone". Once per run of the server, before
// its first write. SQLite's code.
int nachAbbruchAufraeumen(Datenbank& db);
