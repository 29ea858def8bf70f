#include "fahrtenbuch/Schema.h"

#include "files/Fahrerakte.h"

namespace {

std::string sqlArt(const FahrerakteFeld& feld) {
  return feld.art == Zaehlerart::Int ? "INTEGER" : "REAL";
}

// Version 1. The record's columns come from the record's table, whose
// fifteen lines are the simulator's and never change; a later version adds
// a migration of its own and leaves this text as it is.
std::string version1() {
  std::string trips =
      "CREATE TABLE trips (\n"
      "  id INTEGER PRIMARY KEY,\n"
      "  session_id INTEGER NOT NULL REFERENCES sessions(id),\n"
      "  started TEXT NOT NULL,\n"
      "  ended TEXT,\n"
      "  updated TEXT NOT NULL,\n"
      "  end_reason TEXT CHECK (end_reason IN\n"
      "    ('changed', 'new_drive', 'session_ended', 'server_ended', 'unexpected')),\n"
      "  line INTEGER NOT NULL,\n"
      "  block INTEGER NOT NULL,\n"
      "  trip INTEGER NOT NULL,\n"
      "  timetable INTEGER NOT NULL,\n"
      "  start_x REAL NOT NULL,\n"
      "  start_y REAL NOT NULL,\n"
      "  start_tile INTEGER NOT NULL,\n"
      "  end_x REAL NOT NULL,\n"
      "  end_y REAL NOT NULL,\n"
      "  end_tile INTEGER NOT NULL,\n";
  for (const char* wann : {"start_", "end_"})
    for (const FahrerakteFeld& feld : kFahrerakte)
      trips += "  " + std::string(wann) + std::string(feld.schluessel) + " " + sqlArt(feld) +
               " NOT NULL,\n";
  for (const FahrerakteFeld& feld : kFahrerakte) {
    if (feld.weise != Zaehlweise::Laufend) continue;
    const std::string name(feld.schluessel);
    trips += "  " + name + " " + sqlArt(feld) + " NOT NULL CHECK (" + name + " >= 0),\n";
  }
  trips += "  UNIQUE (session_id, started));\n";
  return "CREATE TABLE sessions (\n"
         "  id INTEGER PRIMARY KEY,\n"
         "  pid INTEGER NOT NULL,\n"
         "  start_mark INTEGER NOT NULL,\n"
         "  system_run TEXT NOT NULL,\n"
         "  first_seen TEXT NOT NULL,\n"
         "  last_seen TEXT NOT NULL,\n"
         "  ended TEXT CHECK (ended IN ('closed', 'gone', 'server_ended')),\n"
         "  UNIQUE (pid, start_mark, system_run));\n" +
         trips +
         "CREATE INDEX trips_started ON trips (started);\n"
         "CREATE INDEX trips_line ON trips (line, started);\n"
         "CREATE TABLE events (\n"
         "  id INTEGER PRIMARY KEY,\n"
         "  key TEXT NOT NULL UNIQUE,\n"
         "  session_id INTEGER REFERENCES sessions(id),\n"
         "  trip_started TEXT,\n"
         "  time TEXT NOT NULL,\n"
         "  kind TEXT NOT NULL,\n"
         "  source TEXT,\n"
         "  count INTEGER,\n"
         "  increase INTEGER,\n"
         "  x REAL,\n"
         "  y REAL,\n"
         "  tile INTEGER);\n"
         "CREATE INDEX events_trip ON events (session_id, trip_started, time);\n";
}

// Migration n takes a file from version n - 1 to n.
std::string migration(int zielVersion) {
  switch (zielVersion) {
    case 1:
      return version1();
    default:
      return {};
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
      const std::string sql =
          migration(version + 1) + "PRAGMA user_version = " + std::to_string(version + 1) + ";\n";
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
