#include "fahrtenbuch/Abfragen.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <string_view>

#include "files/Fahrerakte.h"

namespace {

// How the CSV names each line of the record, and its unit.
struct Beschriftung {
  std::string_view schluessel;
  std::string_view name;
  std::string_view einheit;
};
constexpr Beschriftung kBeschriftung[kFahrerakteZeilen] = {
    {"stops", "stops served", "count"},
    {"late", "late stops", "count"},
    {"early", "early stops", "count"},
    {"distance", "distance", "m"},
    {"accidents", "accidents", "count"},
    {"hit_and_run", "hit-and-run accidents", "count"},
    {"serious_accidents", "serious accidents", "count"},
    {"injured_pedestrians", "injured pedestrians", "count"},
    {"tickets", "tickets sold", "count"},
    {"takings", "takings", "money"},
    {"comfort1", "passenger comfort 1", "rating"},
    {"comfort2", "passenger comfort 2", "rating"},
    {"ticket_rating1", "ticket sales rating 1", "rating"},
    {"ticket_rating2", "ticket sales rating 2", "rating"},
    {"driving_style", "driving style", "%"},
};
static_assert(
    [] {
      for (int zeile = 0; zeile < kFahrerakteZeilen; ++zeile)
        if (kBeschriftung[zeile].schluessel != kFahrerakte[zeile].schluessel) return false;
      return true;
    }(),
    "one caption for each line of the record, in its order");

constexpr char kUtc[] = "'%Y-%m-%dT%H:%M:%fZ'";

std::string lokal(const std::string& spalte) {
  return "strftime('%Y-%m-%dT%H:%M:%S', " + spalte + ", 'localtime')";
}

std::string beschriftet(const Beschriftung& b) {
  return std::string(b.name) + " (" + std::string(b.einheit) + ")";
}

std::vector<Fahrtspalte> spaltenAufstellen() {
  std::vector<Fahrtspalte> s = {
      {"t.id", "id", "id"},
      {"t.session_id", "session", "session"},
      {"t.started", "started", "started (UTC, ISO 8601)"},
      {lokal("t.started"), "started_local", "started (local time, ISO 8601)"},
      {"t.ended", "ended", "ended (UTC, ISO 8601)"},
      {lokal("t.ended"), "ended_local", "ended (local time, ISO 8601)"},
      {"t.updated", "updated", "values read (UTC, ISO 8601)"},
      {"t.end_reason", "end_reason", "end reason"},
      {"t.line", "line", "line"},
      {"t.block", "block", "block"},
      {"t.trip", "trip", "trip"},
      {"t.timetable", "timetable", "timetable (1 on, 0 off)"},
  };
  for (const char* wann : {"start", "end"}) {
    const std::string w(wann);
    s.push_back({"t." + w + "_x", w + "_position.x", w + " x (m)"});
    s.push_back({"t." + w + "_y", w + "_position.y", w + " y (m)"});
    s.push_back({"t." + w + "_tile", w + "_position.tile", w + " tile"});
  }
  for (int zeile = 0; zeile < kFahrerakteZeilen; ++zeile) {
    if (kFahrerakte[zeile].weise != Zaehlweise::Laufend) continue;
    const std::string k(kBeschriftung[zeile].schluessel);
    s.push_back({"t." + k, "differences." + k, beschriftet(kBeschriftung[zeile])});
  }
  for (const char* wann : {"start", "end"}) {
    for (const Beschriftung& b : kBeschriftung) {
      const std::string k(b.schluessel);
      s.push_back({"t." + std::string(wann) + "_" + k, std::string(wann) + "_record." + k,
                   "at " + std::string(wann) + ": " + beschriftet(b)});
    }
  }
  return s;
}

const std::string& fahrtAuswahl() {
  static const std::string auswahl = [] {
    std::string sql = "SELECT ";
    bool erste = true;
    for (const Fahrtspalte& s : fahrtspalten()) {
      if (!erste) sql += ", ";
      sql += s.sql;
      erste = false;
    }
    return sql + " FROM trips t";
  }();
  return auswahl;
}

std::string bedingung(const Filter& filter, std::vector<Wert>& parameter) {
  std::string sql = " WHERE 1";
  auto dazu = [&](const char* teil, Wert wert) {
    parameter.push_back(std::move(wert));
    sql += std::string(" AND ") + teil + std::to_string(parameter.size());
  };
  if (filter.von) dazu("t.started >= ?", *filter.von);
  if (filter.bis) dazu("t.started < ?", *filter.bis);
  if (filter.linie) dazu("t.line = ?", *filter.linie);
  return sql;
}

// Sums over trips, for a line or a day.
const char* kSummen =
    "COUNT(*) AS trips, SUM(t.stops) AS stops, SUM(t.late) AS late, SUM(t.early) AS early, "
    "CASE WHEN SUM(t.stops) > 0 THEN max(0.0, 1.0 * (SUM(t.stops) - SUM(t.late) - SUM(t.early))) "
    "/ SUM(t.stops) END AS punctuality, "
    "1.0 * SUM(t.late) / COUNT(*) AS late_per_trip, SUM(t.distance) AS distance, "
    "SUM(t.takings) AS takings, "
    "CASE WHEN SUM(t.distance) > 0 THEN 1000.0 * SUM(t.takings) / SUM(t.distance) END "
    "AS takings_per_km, SUM(t.accidents) AS accidents, SUM(t.hit_and_run) AS hit_and_run, "
    "SUM(t.serious_accidents) AS serious_accidents, "
    "SUM(t.injured_pedestrians) AS injured_pedestrians";

bool ziffern(std::string_view text, std::size_t ab, std::size_t anzahl) {
  if (text.size() < ab + anzahl) return false;
  for (std::size_t i = ab; i < ab + anzahl; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

bool istDatum(std::string_view t) {
  return t.size() >= 10 && ziffern(t, 0, 4) && t[4] == '-' && ziffern(t, 5, 2) && t[7] == '-' &&
         ziffern(t, 8, 2);
}

// "hh:mm", "hh:mm:ss" or "hh:mm:ss.fff" from `ab`; where it ends.
std::size_t uhrzeitEnde(std::string_view t, std::size_t ab) {
  if (!ziffern(t, ab, 2) || t.size() < ab + 5 || t[ab + 2] != ':' || !ziffern(t, ab + 3, 2))
    return 0;
  std::size_t ende = ab + 5;
  if (t.size() > ende && t[ende] == ':') {
    if (!ziffern(t, ende + 1, 2)) return 0;
    ende += 3;
    if (t.size() > ende && t[ende] == '.') {
      std::size_t n = 0;
      while (ziffern(t, ende + 1 + n, 1)) ++n;
      if (n == 0 || n > 9) return 0;
      ende += 1 + n;
    }
  }
  return ende;
}

}  // namespace

const std::vector<Fahrtspalte>& fahrtspalten() {
  static const std::vector<Fahrtspalte> spalten = spaltenAufstellen();
  return spalten;
}

namespace {

void textFeldAnhaengen(std::string& text, std::string_view t) {
  if (t.find_first_of(",\"\r\n") == std::string_view::npos) {
    text += t;
    return;
  }
  text += '"';
  for (const char c : t) {
    if (c == '"') text += '"';
    text += c;
  }
  text += '"';
}

void zahlAnhaengen(std::string& text, double z) {
  char zeichen[32];
  const auto ende = std::to_chars(zeichen, zeichen + sizeof zeichen, z).ptr;
  text.append(zeichen, ende);
}

void ganzAnhaengen(std::string& text, std::int64_t g) {
  char zeichen[24];
  const auto ende = std::to_chars(zeichen, zeichen + sizeof zeichen, g).ptr;
  text.append(zeichen, ende);
}

// A column of the statement's current row as one CSV field.
void spalteAnhaengen(std::string& text, const Anweisung& a, int s) {
  switch (a.art(s)) {
    case SQLITE_INTEGER:
      return ganzAnhaengen(text, a.ganz(s));
    case SQLITE_FLOAT:
      return zahlAnhaengen(text, a.zahl(s));
    case SQLITE_NULL:
      return;
    default:
      return textFeldAnhaengen(text, a.text(s));
  }
}

}  // namespace

void csvFeldAnhaengen(std::string& text, const Wert& wert) {
  if (const auto* g = std::get_if<std::int64_t>(&wert)) return ganzAnhaengen(text, *g);
  if (const auto* z = std::get_if<double>(&wert)) return zahlAnhaengen(text, *z);
  if (const auto* t = std::get_if<std::string>(&wert)) textFeldAnhaengen(text, *t);
}

std::string csvFeld(const Wert& wert) {
  std::string text;
  csvFeldAnhaengen(text, wert);
  return text;
}

Leser Leser::oeffnen(const std::string& datei, int& code) {
  Leser leser;
  // Looked at by its directory entry, never opened past SQLite: closing a
  // descriptor of the file would drop the writer's lock on it.
  std::error_code fehler;
  const bool da = std::filesystem::exists(datei, fehler);
  leser.leer_ = !da;
  leser.ohneDatei_ = !da;
  // Without a file the times of a filter are still read: SQLite's own
  // date functions, in memory.
  leser.db_ = Datenbank::oeffnen(da ? datei : ":memory:", SQLITE_OPEN_READWRITE, nullptr, code);
  if (code != SQLITE_OK) return leser;
  // The writer holds its lock only for a commit; a reader waits that long
  // at most, never for another program that holds the file. A kept reader
  // keeps its page cache too: bounded to 512 KiB (SQLite's default is 2 MiB
  // a connection), the rest of a large file is read again from the
  // system's cache, mapped rather than read page by page (a line's stops
  // are some thousand pages read at once).
  leser.db_.ausfuehren(
      "PRAGMA busy_timeout = 200; PRAGMA query_only = 1; PRAGMA cache_size = -512; "
      "PRAGMA mmap_size = 268435456");
  // A file just created whose tables are not there yet reads as empty.
  if (da) {
    Anweisung a(leser.db_, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'trips'");
    code = a.code() == SQLITE_OK ? a.schritt() : a.code();
    if (code != SQLITE_ROW) return leser;
    code = SQLITE_OK;
    leser.leer_ = a.ganz(0) == 0;
  }
  return leser;
}

Leser& Leser::fuerDiesenThread(const std::string& datei, int& code) {
  thread_local Leser leser;
  thread_local std::string name;
  thread_local bool offen = false;
  code = SQLITE_OK;
  if (offen && name == datei && leser.aktuell(datei)) return leser;
  // The old connection goes first: two of one file in one thread would
  // only cost.
  leser = Leser{};
  leser = oeffnen(datei, code);
  offen = code == SQLITE_OK;
  name = datei;
  return leser;
}

bool Leser::aktuell(const std::string& datei) const {
  std::error_code fehler;
  if (ohneDatei_) return !std::filesystem::exists(datei, fehler);
  // A file whose tables were not there yet is looked at again.
  if (leer_) return false;
  // SQLite's own look, by the descriptor it holds: the name now names
  // another file, or none.
  int verschoben = 0;
  if (sqlite3_file_control(db_.roh(), "main", SQLITE_FCNTL_HAS_MOVED, &verschoben) != SQLITE_OK)
    return false;
  return verschoben == 0;
}

std::optional<std::string> Leser::zeitLesen(const std::string& text, bool ende) {
  if (!istDatum(text)) return std::nullopt;
  std::string sql = std::string("SELECT strftime(") + kUtc + ", ?1";
  if (text.size() == 10) {
    sql += ende ? ", '+1 day', 'utc')" : ", 'utc')";
  } else {
    const std::size_t uhr = uhrzeitEnde(text, 11);
    if ((text[10] != 'T' && text[10] != ' ') || uhr == 0) return std::nullopt;
    const std::string_view zone = std::string_view(text).substr(uhr);
    const bool mitZone =
        zone == "Z" || (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') &&
                        ziffern(zone, 1, 2) && zone[3] == ':' && ziffern(zone, 4, 2));
    if (!zone.empty() && !mitZone) return std::nullopt;
    sql += mitZone ? ")" : ", 'utc')";
  }
  Anweisung& a = db_.vorbereitet(sql);
  a.binden(1, std::string_view(text));
  std::optional<std::string> zeit;
  if (a.code() == SQLITE_OK && a.schritt() == SQLITE_ROW && !a.nichts(0)) zeit.emplace(a.text(0));
  a.leeren();
  return zeit;
}

template <typename JeZeile>
int Leser::durchgehen(const std::string& sql, const std::vector<Wert>& parameter, JeZeile jeZeile) {
  if (leer_) return SQLITE_OK;
  Anweisung& a = db_.vorbereitet(sql);
  if (a.code() != SQLITE_OK) return a.code();
  for (std::size_t i = 0; i < parameter.size(); ++i) {
    const int nummer = static_cast<int>(i + 1);
    if (const auto* g = std::get_if<std::int64_t>(&parameter[i]))
      a.binden(nummer, *g);
    else if (const auto* t = std::get_if<std::string>(&parameter[i]))
      a.binden(nummer, std::string_view(*t));
  }
  int code = SQLITE_ROW;
  while ((code = a.schritt()) == SQLITE_ROW) jeZeile(a);
  // Its read ends here, also after a failure: a kept statement must hold no
  // snapshot of the file while it waits for the next request.
  a.leeren();
  return code == SQLITE_DONE ? SQLITE_OK : code;
}

int Leser::abfragen(const std::string& sql, const std::vector<Wert>& parameter, Tabelle& ergebnis) {
  ergebnis.zeilen.clear();
  return durchgehen(sql, parameter, [&](const Anweisung& a) {
    std::vector<Wert>& zeile = ergebnis.zeilen.emplace_back();
    zeile.reserve(a.spalten());
    for (int s = 0; s < a.spalten(); ++s) {
      switch (a.art(s)) {
        case SQLITE_INTEGER:
          zeile.emplace_back(a.ganz(s));
          break;
        case SQLITE_FLOAT:
          zeile.emplace_back(a.zahl(s));
          break;
        case SQLITE_NULL:
          zeile.emplace_back();
          break;
        default:
          zeile.emplace_back(std::string(a.text(s)));
          break;
      }
    }
  });
}

int Leser::fahrten(const Filter& filter, std::int64_t anzahl, std::int64_t ab, std::int64_t& gesamt,
                   Tabelle& ergebnis) {
  ergebnis.namen.clear();
  for (const Fahrtspalte& s : fahrtspalten()) ergebnis.namen.push_back(s.name);
  std::vector<Wert> parameter;
  const std::string wo = bedingung(filter, parameter);
  Tabelle zahl;
  int code = abfragen("SELECT COUNT(*) FROM trips t" + wo, parameter, zahl);
  gesamt = zahl.zeilen.empty() ? 0 : std::get<std::int64_t>(zahl.zeilen[0][0]);
  if (code != SQLITE_OK) return code;
  parameter.push_back(anzahl);
  parameter.push_back(ab);
  const std::string n = std::to_string(parameter.size());
  return abfragen(fahrtAuswahl() + wo + " ORDER BY t.started DESC, t.id DESC LIMIT ?" +
                      std::to_string(parameter.size() - 1) + " OFFSET ?" + n,
                  parameter, ergebnis);
}

int Leser::fahrt(std::int64_t id, Tabelle& fahrt, Tabelle& ereignisse) {
  fahrt.namen.clear();
  for (const Fahrtspalte& s : fahrtspalten()) fahrt.namen.push_back(s.name);
  int code = abfragen(fahrtAuswahl() + " WHERE t.id = ?1", {id}, fahrt);
  ereignisse.namen = {"time",     "time_local", "kind",       "source",       "count",
                      "increase", "position.x", "position.y", "position.tile"};
  if (code != SQLITE_OK || fahrt.zeilen.empty()) return code;
  return abfragen("SELECT e.time, " + lokal("e.time") +
                      ", e.kind, e.source, e.count, e.increase, e.x, e.y, e.tile "
                      "FROM events e JOIN trips t ON e.session_id = t.session_id "
                      "AND e.trip_started = t.started WHERE t.id = ?1 ORDER BY e.time, e.id",
                  {id}, ereignisse);
}

int Leser::sitzungen(std::int64_t anzahl, std::int64_t ab, Tabelle& ergebnis) {
  ergebnis.namen = {"id",
                    "pid",
                    "start_mark",
                    "first_seen",
                    "first_seen_local",
                    "last_seen",
                    "last_seen_local",
                    "ended",
                    "trips"};
  return abfragen("SELECT s.id, s.pid, s.start_mark, s.first_seen, " + lokal("s.first_seen") +
                      ", s.last_seen, " + lokal("s.last_seen") +
                      ", s.ended, (SELECT COUNT(*) FROM trips t WHERE t.session_id = s.id) "
                      "FROM sessions s ORDER BY s.first_seen DESC, s.id DESC LIMIT ?1 OFFSET ?2",
                  {anzahl, ab}, ergebnis);
}

namespace {
const std::vector<std::string> kSummennamen = {"trips",
                                               "stops",
                                               "late",
                                               "early",
                                               "punctuality",
                                               "late_per_trip",
                                               "distance",
                                               "takings",
                                               "takings_per_km",
                                               "accidents",
                                               "hit_and_run",
                                               "serious_accidents",
                                               "injured_pedestrians"};
}  // namespace

int Leser::linien(const Filter& filter, Tabelle& ergebnis) {
  ergebnis.namen = {"line"};
  ergebnis.namen.insert(ergebnis.namen.end(), kSummennamen.begin(), kSummennamen.end());
  std::vector<Wert> parameter;
  const std::string wo = bedingung(filter, parameter);
  return abfragen(std::string("SELECT t.line, ") + kSummen + " FROM trips t" + wo +
                      " GROUP BY t.line ORDER BY t.line",
                  parameter, ergebnis);
}

int Leser::tage(const Filter& filter, Tabelle& ergebnis) {
  ergebnis.namen = {"day"};
  ergebnis.namen.insert(ergebnis.namen.end(), kSummennamen.begin(), kSummennamen.end());
  std::vector<Wert> parameter;
  const std::string wo = bedingung(filter, parameter);
  return abfragen(std::string("SELECT date(t.started, 'localtime') AS day, ") + kSummen +
                      " FROM trips t" + wo + " GROUP BY day ORDER BY day",
                  parameter, ergebnis);
}

int Leser::csv(const Filter& filter, std::string& text) {
  text.clear();
  bool erste = true;
  for (const Fahrtspalte& s : fahrtspalten()) {
    if (!erste) text += ',';
    textFeldAnhaengen(text, s.ueberschrift);
    erste = false;
  }
  text += "\r\n";
  std::vector<Wert> parameter;
  const std::string wo = bedingung(filter, parameter);
  // Each row goes straight from the statement into the text.
  return durchgehen(fahrtAuswahl() + wo + " ORDER BY t.started DESC, t.id DESC", parameter,
                    [&](const Anweisung& a) {
                      for (int s = 0; s < a.spalten(); ++s) {
                        if (s > 0) text += ',';
                        spalteAnhaengen(text, a, s);
                      }
                      text += "\r\n";
                    });
}

namespace {

// A time of the stops and the track (milliseconds since 1970, UTC) as
// the trips show theirs: UTC text and local time.
std::string msUtc(const std::string& spalte) {
  return std::string("strftime(") + kUtc + ", " + spalte + " / 1000.0, 'unixepoch')";
}
std::string msLokal(const std::string& spalte) {
  return "strftime('%Y-%m-%dT%H:%M:%S', " + spalte + " / 1000.0, 'unixepoch', 'localtime')";
}

// A stop row's columns (s: stops, t: its trip), and their names.
std::string halteSpalten() {
  return msUtc("s.time") + ", " + msLokal("s.time") +
         ", s.served, s.late, s.early, max(0, s.served - s.late - s.early), s.x, s.y, s.tile, "
         "SUM(s.late) OVER fahrt, (s.time - coalesce(LAG(s.time) OVER fahrt, "
         "CAST(round((julianday(t.started) - 2440587.5) * 86400000) AS INTEGER))) / 1000.0";
}
const std::vector<std::string> kHalteNamen = {
    "time",       "time_local", "served",        "late",        "early", "on_time",
    "position.x", "position.y", "position.tile", "late_so_far", "gap_s"};
constexpr char kFahrtFenster[] = " WINDOW fahrt AS (PARTITION BY s.trip_id ORDER BY s.time)";

// A group of stop places: the first place's tile and centre, and its sums.
struct Haltegruppe {
  std::int64_t kachel;
  double x, y;
  std::int64_t bedient = 0, spaet = 0, frueh = 0, fahrten = 0;
};

// A cell of a line's stop places (25 m of a tile): the centre of its rows,
// their sums and its trips.
struct Haltezelle {
  std::int64_t kachel;
  double x, y;
  std::int64_t bedient, spaet, frueh, fahrten;
};

// A line's trips with a stop row that has a position, and its cells by
// tile and place: as the file keeps them, and summed from the rows (the
// same cells as version 3's migration sums).
constexpr char kLinienfahrten[] = "SELECT trips FROM line_stop_trips WHERE line = ?1";
constexpr char kLinienzellen[] =
    "SELECT tile, passes, sum_x, sum_y, served, late, early, trips FROM line_stop_cells "
    "WHERE line = ?1 ORDER BY tile, cell_x, cell_y";
constexpr char kLinienfahrtenAusZeilen[] =
    "SELECT COUNT(*) FROM trips t WHERE t.line = ?1 AND EXISTS (SELECT 1 FROM stops s "
    "WHERE s.trip_id = t.id AND s.tile IS NOT NULL AND s.x IS NOT NULL AND s.y IS NOT NULL)";
constexpr char kLinienzellenAusZeilen[] =
    "SELECT s.tile, COUNT(*), SUM(s.x), SUM(s.y), SUM(s.served), SUM(s.late), SUM(s.early), "
    "COUNT(DISTINCT s.trip_id), "
    "CAST(s.x / 25.0 AS INTEGER) - (s.x / 25.0 < CAST(s.x / 25.0 AS INTEGER)) AS cell_x, "
    "CAST(s.y / 25.0 AS INTEGER) - (s.y / 25.0 < CAST(s.y / 25.0 AS INTEGER)) AS cell_y "
    "FROM trips t JOIN stops s ON s.trip_id = t.id WHERE t.line = ?1 AND s.tile IS NOT NULL "
    "AND s.x IS NOT NULL AND s.y IS NOT NULL GROUP BY s.tile, cell_x, cell_y "
    "ORDER BY s.tile, cell_x, cell_y";

// The cells most often served first: each group's place is its busiest
// cell's centre, and a cell whose centre lies within the radius of a
// group's on the same tile joins it. Groups most often late first.
std::vector<Haltegruppe> haltegruppen(std::vector<Haltezelle>& zellen) {
  std::stable_sort(zellen.begin(), zellen.end(),
                   [](const Haltezelle& a, const Haltezelle& b) { return a.bedient > b.bedient; });
  std::vector<Haltegruppe> gruppen;
  for (const Haltezelle& z : zellen) {
    auto g = std::find_if(gruppen.begin(), gruppen.end(), [&](const Haltegruppe& h) {
      return h.kachel == z.kachel && std::hypot(h.x - z.x, h.y - z.y) <= kHalteRadius;
    });
    if (g == gruppen.end()) g = gruppen.insert(gruppen.end(), Haltegruppe{z.kachel, z.x, z.y});
    g->bedient += z.bedient;
    g->spaet += z.spaet;
    g->frueh += z.frueh;
    // A trip whose stop fell into two cells counts in each.
    g->fahrten += z.fahrten;
  }
  std::stable_sort(gruppen.begin(), gruppen.end(), [](const Haltegruppe& a, const Haltegruppe& b) {
    if (a.spaet != b.spaet) return a.spaet > b.spaet;
    return a.spaet * b.bedient > b.spaet * a.bedient;
  });
  return gruppen;
}

}  // namespace

bool Leser::tabelleDa(const char* name) {
  if (leer_) return false;
  Anweisung a(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
  if (a.code() != SQLITE_OK) return false;
  a.binden(1, std::string_view(name));
  return a.schritt() == SQLITE_ROW;
}

int Leser::halte(std::int64_t fahrt, Tabelle& ergebnis) {
  ergebnis.namen = kHalteNamen;
  ergebnis.zeilen.clear();
  if (!tabelleDa("stops")) return SQLITE_OK;
  return abfragen("SELECT " + halteSpalten() +
                      " FROM stops s JOIN trips t ON t.id = s.trip_id WHERE s.trip_id = ?1" +
                      kFahrtFenster + " ORDER BY s.time",
                  {fahrt}, ergebnis);
}

int Leser::spur(std::int64_t fahrt, Tabelle& ergebnis) {
  ergebnis.namen = {"time", "x", "y", "tile"};
  ergebnis.zeilen.clear();
  if (!tabelleDa("track")) return SQLITE_OK;
  return abfragen(
      "SELECT " + msUtc("time") + ", x, y, tile FROM track WHERE trip_id = ?1 ORDER BY time",
      {fahrt}, ergebnis);
}

int Leser::linienHalte(std::int64_t linie, std::int64_t& fahrten, Tabelle& ergebnis) {
  ergebnis.namen = {"position.tile", "position.x", "position.y", "served", "late",
                    "early",         "on_time",    "late_share", "trips"};
  ergebnis.zeilen.clear();
  fahrten = 0;
  if (!tabelleDa("stops")) return SQLITE_OK;
  // The cells as the file keeps them (version 3 on); a file of version 2
  // the logbook could not migrate (a read-only folder) sums its rows here.
  const bool gefuehrt = tabelleDa("line_stop_cells");
  int code = durchgehen(gefuehrt ? kLinienfahrten : kLinienfahrtenAusZeilen, {linie},
                        [&](const Anweisung& a) { fahrten = a.ganz(0); });
  if (code != SQLITE_OK || fahrten < kHalteMindestfahrten) return code;
  std::vector<Haltezelle> zellen;
  code = durchgehen(gefuehrt ? kLinienzellen : kLinienzellenAusZeilen, {linie},
                    [&](const Anweisung& a) {
                      const double zeilen = a.zahl(1);
                      zellen.push_back({a.ganz(0), a.zahl(2) / zeilen, a.zahl(3) / zeilen,
                                        a.ganz(4), a.ganz(5), a.ganz(6), a.ganz(7)});
                    });
  if (code != SQLITE_OK) return code;
  for (const Haltegruppe& g : haltegruppen(zellen))
    ergebnis.zeilen.push_back({g.kachel, g.x, g.y, g.bedient, g.spaet, g.frueh,
                               std::max<std::int64_t>(0, g.bedient - g.spaet - g.frueh),
                               static_cast<double>(g.spaet) / static_cast<double>(g.bedient),
                               g.fahrten});
  return SQLITE_OK;
}

int Leser::halteCsv(const Filter& filter, std::string& text) {
  const std::vector<std::string> kopf = {"trip id",
                                         "line",
                                         "block",
                                         "trip",
                                         "time (UTC, ISO 8601)",
                                         "time (local time, ISO 8601)",
                                         "stops served (count)",
                                         "late (count)",
                                         "early (count)",
                                         "on time (count)",
                                         "x (m)",
                                         "y (m)",
                                         "tile",
                                         "late so far (count)",
                                         "since previous stop (s)"};
  text.clear();
  for (std::size_t i = 0; i < kopf.size(); ++i) {
    if (i > 0) text += ',';
    text += csvFeld(kopf[i]);
  }
  text += "\r\n";
  if (!tabelleDa("stops")) return SQLITE_OK;
  std::vector<Wert> parameter;
  const std::string wo = bedingung(filter, parameter);
  Tabelle t;
  const int code = abfragen("SELECT t.id, t.line, t.block, t.trip, " + halteSpalten() +
                                " FROM trips t JOIN stops s ON s.trip_id = t.id" + wo +
                                kFahrtFenster + " ORDER BY t.started, t.id, s.time",
                            parameter, t);
  if (code != SQLITE_OK) return code;
  for (const std::vector<Wert>& zeile : t.zeilen) {
    for (std::size_t i = 0; i < zeile.size(); ++i) {
      if (i > 0) text += ',';
      text += csvFeld(zeile[i]);
    }
    text += "\r\n";
  }
  return SQLITE_OK;
}
