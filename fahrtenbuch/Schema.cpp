#include "fahrtenbuch/Schema.h"

#include "files/Fahrerakte.h"

namespace {

// Version 1, as every file of that version holds it: never changed, so that
// a file created now and one created then are the same file.
constexpr char kVersion1[] = R"sql(CREATE TABLE sessions (
  id INTEGER PRIMARY KEY,
  pid INTEGER NOT NULL,
  start_mark INTEGER NOT NULL,
  system_run TEXT NOT NULL,
  first_seen TEXT NOT NULL,
  last_seen TEXT NOT NULL,
  ended TEXT CHECK (ended IN ('closed', 'gone', 'server_ended')),
  UNIQUE (pid, start_mark, system_run));
CREATE TABLE trips (
  id INTEGER PRIMARY KEY,
  session_id INTEGER NOT NULL REFERENCES sessions(id),
  started TEXT NOT NULL,
  ended TEXT,
  updated TEXT NOT NULL,
  end_reason TEXT CHECK (end_reason IN
    ('changed', 'new_drive', 'session_ended', 'server_ended', 'unexpected')),
  line INTEGER NOT NULL,
  block INTEGER NOT NULL,
  trip INTEGER NOT NULL,
  timetable INTEGER NOT NULL,
  start_x REAL NOT NULL,
  start_y REAL NOT NULL,
  start_tile INTEGER NOT NULL,
  end_x REAL NOT NULL,
  end_y REAL NOT NULL,
  end_tile INTEGER NOT NULL,
  start_stops INTEGER NOT NULL,
  start_late INTEGER NOT NULL,
  start_early INTEGER NOT NULL,
  start_distance INTEGER NOT NULL,
  start_accidents INTEGER NOT NULL,
  start_hit_and_run INTEGER NOT NULL,
  start_serious_accidents INTEGER NOT NULL,
  start_injured_pedestrians INTEGER NOT NULL,
  start_tickets INTEGER NOT NULL,
  start_takings REAL NOT NULL,
  start_comfort1 INTEGER NOT NULL,
  start_comfort2 INTEGER NOT NULL,
  start_ticket_rating1 INTEGER NOT NULL,
  start_ticket_rating2 INTEGER NOT NULL,
  start_driving_style REAL NOT NULL,
  end_stops INTEGER NOT NULL,
  end_late INTEGER NOT NULL,
  end_early INTEGER NOT NULL,
  end_distance INTEGER NOT NULL,
  end_accidents INTEGER NOT NULL,
  end_hit_and_run INTEGER NOT NULL,
  end_serious_accidents INTEGER NOT NULL,
  end_injured_pedestrians INTEGER NOT NULL,
  end_tickets INTEGER NOT NULL,
  end_takings REAL NOT NULL,
  end_comfort1 INTEGER NOT NULL,
  end_comfort2 INTEGER NOT NULL,
  end_ticket_rating1 INTEGER NOT NULL,
  end_ticket_rating2 INTEGER NOT NULL,
  end_driving_style REAL NOT NULL,
  stops INTEGER NOT NULL CHECK (stops >= 0),
  late INTEGER NOT NULL CHECK (late >= 0),
  early INTEGER NOT NULL CHECK (early >= 0),
  distance INTEGER NOT NULL CHECK (distance >= 0),
  accidents INTEGER NOT NULL CHECK (accidents >= 0),
  hit_and_run INTEGER NOT NULL CHECK (hit_and_run >= 0),
  serious_accidents INTEGER NOT NULL CHECK (serious_accidents >= 0),
  injured_pedestrians INTEGER NOT NULL CHECK (injured_pedestrians >= 0),
  tickets INTEGER NOT NULL CHECK (tickets >= 0),
  takings REAL NOT NULL CHECK (takings >= 0),
  UNIQUE (session_id, started));
CREATE INDEX trips_started ON trips (started);
CREATE INDEX trips_line ON trips (line, started);
CREATE TABLE events (
  id INTEGER PRIMARY KEY,
  key TEXT NOT NULL UNIQUE,
  session_id INTEGER REFERENCES sessions(id),
  trip_started TEXT,
  time TEXT NOT NULL,
  kind TEXT NOT NULL,
  source TEXT,
  count INTEGER,
  increase INTEGER,
  x REAL,
  y REAL,
  tile INTEGER);
CREATE INDEX events_trip ON events (session_id, trip_started, time);
)sql";

// Version 2: each served stop, and the track the bus drove. A trip's rows
// hang on its row id; times are milliseconds since 1970 (UTC), which keeps
// these rows, some thousand an hour, small.
constexpr char kVersion2[] = R"sql(CREATE TABLE stops (
  trip_id INTEGER NOT NULL REFERENCES trips(id),
  time INTEGER NOT NULL,
  served INTEGER NOT NULL CHECK (served >= 1),
  late INTEGER NOT NULL CHECK (late >= 0),
  early INTEGER NOT NULL CHECK (early >= 0),
  x REAL,
  y REAL,
  tile INTEGER,
  PRIMARY KEY (trip_id, time)) WITHOUT ROWID;
CREATE TABLE track (
  trip_id INTEGER NOT NULL REFERENCES trips(id),
  time INTEGER NOT NULL,
  x REAL NOT NULL,
  y REAL NOT NULL,
  tile INTEGER NOT NULL,
  PRIMARY KEY (trip_id, time)) WITHOUT ROWID;
)sql";

// Migration n takes a file from version n - 1 to n.
const char* migration(int zielVersion) {
  switch (zielVersion) {
    case 1:
      return kVersion1;
    case 2:
      return kVersion2;
    default:
      return "";
  }
}

}  // namespace

int schemaVersion(Datenbank& db, int& version) {
  Anweisung a(db, "PRAGMA user_version");
  if (a.code() != SQLITE_OK) return a.code();
  const int code = a.schritt();
  if (code != SQLITE_ROW) return code;
  version = static_cast<int>(a.ganz(0));
  return SQLITE_OK;
}

int schemaEinrichten(Datenbank& db, int& version) {
  int code = schemaVersion(db, version);
  while (code == SQLITE_OK && version < kSchemaVersion) {
    // Whoever migrates first holds the write lock; another writer then
    // finds the file migrated.
    code = db.ausfuehren("BEGIN IMMEDIATE");
    if (code != SQLITE_OK) break;
    int jetzt = 0;
    code = schemaVersion(db, jetzt);
    if (code == SQLITE_OK && jetzt == version) {
      const std::string sql = std::string(migration(version + 1)) +
                              "PRAGMA user_version = " + std::to_string(version + 1) + ";\n";
      code = db.ausfuehren(sql.c_str());
    }
    if (code == SQLITE_OK) code = db.ausfuehren("COMMIT");
    if (code != SQLITE_OK) {
      db.ausfuehren("ROLLBACK");
      break;
    }
    code = schemaVersion(db, version);
  }
  return code;
}

const std::vector<std::string>& fahrtSpaltennamen() {
  static const std::vector<std::string> namen = [] {
    std::vector<std::string> n = {"session_id", "started",    "ended", "updated",   "end_reason",
                                  "line",       "block",      "trip",  "timetable", "start_x",
                                  "start_y",    "start_tile", "end_x", "end_y",     "end_tile"};
    for (const char* wann : {"start_", "end_"})
      for (const FahrerakteFeld& feld : kFahrerakte)
        n.push_back(std::string(wann) + std::string(feld.schluessel));
    for (const FahrerakteFeld& feld : kFahrerakte)
      if (feld.weise == Zaehlweise::Laufend) n.emplace_back(feld.schluessel);
    return n;
  }();
  return namen;
}
