// Reading the logbook for its page, its JSON and its CSV. A reader only
// reads: readers and the writer never wait for each other (WAL), and a file
// that is not there yet reads as an empty logbook. Each thread that serves
// requests keeps one reader with its prepared statements
// (Leser::fuerDiesenThread), so that a request neither opens the file nor
// prepares a statement again. Results are tables of plain values whose column
// names are dotted JSON paths ("start_record.stops"), so that the JSON, the
// CSV and the page name every value alike.
//
// Any thread; a Leser belongs to one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "fahrtenbuch/Datenbank.h"

using Wert = std::variant<std::monostate, std::int64_t, double, std::string>;

struct Tabelle {
  std::vector<std::string> namen;  // dotted JSON paths
  std::vector<std::vector<Wert>> zeilen;
};

// A trip's columns as the JSON and the CSV show them: the dotted path, and
// the CSV's header with its unit. In the CSV's order.
struct Fahrtspalte {
  std::string sql;
  std::string name;
  std::string ueberschrift;
};
const std::vector<Fahrtspalte>& fahrtspalten();

// Which trips: started from `von` (inclusive) to `bis` (exclusive), on
// `linie`. `von` and `bis` are UTC times as the file keeps them; filterLesen
// makes them from what a user gives.
struct Filter {
  std::optional<std::string> von;
  std::optional<std::string> bis;
  std::optional<std::int64_t> linie;
};

class Leser {
 public:
  // Opens `datei` for reading; `code` is SQLITE_OK, also when there is no
  // file yet (every table is empty then).
  static Leser oeffnen(const std::string& datei, int& code);
  // This thread's reader of `datei`, opened at its first use and kept; opened
  // again when the file has come to be since, or was renamed or deleted (kept
  // aside as damaged, a new one started). `code` as for oeffnen.
  static Leser& fuerDiesenThread(const std::string& datei, int& code);

  // A time given for a filter, as UTC: a date ("2024-05-01", the local day:
  // its start, or for an end the start of the day after), or a time in
  // ISO 8601 ("2024-05-01T14:00", local; with "Z" or "+02:00", as said).
  // Nothing when `text` is neither.
  std::optional<std::string> zeitLesen(const std::string& text, bool ende);

  // The trips of `filter`, newest first, `anzahl` of them from the `ab`-th;
  // `gesamt`: how many there are in all.
  int fahrten(const Filter& filter, std::int64_t anzahl, std::int64_t ab, std::int64_t& gesamt,
              Tabelle& ergebnis);
  // One trip (no row when there is none) and its events, oldest first.
  int fahrt(std::int64_t id, Tabelle& fahrt, Tabelle& ereignisse);
  // The sessions, newest first.
  int sitzungen(std::int64_t anzahl, std::int64_t ab, Tabelle& ergebnis);
  // Per line and per local day: trips, stops, punctuality (the share of
  // stops neither late nor early), late stops per trip, takings per
  // kilometre, accidents.
  int linien(const Filter& filter, Tabelle& ergebnis);
  int tage(const Filter& filter, Tabelle& ergebnis);
  // The trips of `filter` as CSV (RFC 4180: CR LF, fields quoted where
  // needed), one header row naming each column with its unit.
  int csv(const Filter& filter, std::string& text);

  // Trip `fahrt`'s stops, oldest first: when, how many served and of them
  // late, early and on time, where, the late stops of the trip so far and
  // the seconds since the stop before (the first: since the trip began).
  // Empty for a file of version 1 that could not be migrated.
  int halte(std::int64_t fahrt, Tabelle& ergebnis);
  // Trip `fahrt`'s track, oldest first: when, x, y, tile.
  int spur(std::int64_t fahrt, Tabelle& ergebnis);
  // Where line `linie` runs late: its stops of every trip grouped by place
  // (the same tile, within kHalteRadius of the group's busiest place; read
  // from the cells the file keeps of them, not from every row), each
  // with its place and how often it was served, late and early; most often
  // late first. `fahrten`: the line's trips with stops that have a
  // position. Without groups when there are fewer than
  // kHalteMindestfahrten.
  int linienHalte(std::int64_t linie, std::int64_t& fahrten, Tabelle& ergebnis);
  // The stops of the trips of `filter` as CSV, one row per stop row.
  int halteCsv(const Filter& filter, std::string& text);

 private:
  // Whether the file has table `name` (one of version 1 has no stops).
  bool tabelleDa(const char* name);
  int abfragen(const std::string& sql, const std::vector<Wert>& parameter, Tabelle& ergebnis);
  // Runs `sql` (kept prepared) with `parameter` and calls `jeZeile` with the
  // statement at each row.
  template <typename JeZeile>
  int durchgehen(const std::string& sql, const std::vector<Wert>& parameter, JeZeile jeZeile);
  // Whether this reader still reads the file `datei` names.
  bool aktuell(const std::string& datei) const;

  Datenbank db_;
  bool leer_ = true;
  bool ohneDatei_ = true;  // opened in memory: there was no file
};

// Stops closer than this (m) on the same tile are one stop of a line: the
// places a bus halts at one stop lie within a bus length or two of each
// other, while the next stop is some hundred metres on. The file's cells
// (version 3, fahrtenbuch/Schema.cpp) are of this size, written there as
// the literal it was: another radius takes a migration that sums them anew.
inline constexpr double kHalteRadius = 25;
// A line with fewer trips with stops than this is not ranked: a stop late
// once in two trips says nothing yet.
inline constexpr std::int64_t kHalteMindestfahrten = 5;

// A value as one CSV field: integers in decimal, reals in the shortest text
// that reads back as the same double, text quoted when it holds a comma,
// a quote or a line break; nothing as an empty field.
std::string csvFeld(const Wert& wert);
// The same, appended to `text`.
void csvFeldAnhaengen(std::string& text, const Wert& wert);
