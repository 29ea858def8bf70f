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

// Version 3: where each line's stops lie, summed into cells of 25 m of
// their tile, so that reading where a line runs late costs the line's
// cells, not every stop row of its trips (200,000 over 10,000 trips). A
// stop row counts where its trip and its position (tile, x and y) are
// there; a cell holds its rows' count, the sums of their x and y, their
// stops served, late and early, and how many trips have a row in it; and
// per line the trips with such a row. The triggers keep both equal to
// what the rows say after any write, the logbook's or another program's:
// a row written again under its key is no row more (the writer's ON
// CONFLICT DO NOTHING inserts nothing and fires nothing), and a rolled
// back write takes its sums with it. A row's cell is a generated column,
// floor(v / 25) written with CAST, which truncates, since SQLite's floor()
// is not in every build. Triggers cannot call one another: each change is
// a row inserted into a view whose INSTEAD OF trigger applies it with its
// sign, so that a row or trip that comes adds what one that goes
// subtracts, and an update is both. `other_than_*` names the stop row
// that is in the table but not yet counted (the one being added, or an
// update's new row), which does not make its trip "already there". The
// migration sums the rows already there.
constexpr char kVersion3[] = R"sql(ALTER TABLE stops ADD COLUMN cell_x INTEGER
  AS (CAST(x / 25.0 AS INTEGER) - (x / 25.0 < CAST(x / 25.0 AS INTEGER))) VIRTUAL;
ALTER TABLE stops ADD COLUMN cell_y INTEGER
  AS (CAST(y / 25.0 AS INTEGER) - (y / 25.0 < CAST(y / 25.0 AS INTEGER))) VIRTUAL;
CREATE TABLE line_stop_cells (
  line INTEGER NOT NULL,
  tile INTEGER NOT NULL,
  cell_x INTEGER NOT NULL,
  cell_y INTEGER NOT NULL,
  passes INTEGER NOT NULL,
  sum_x REAL NOT NULL,
  sum_y REAL NOT NULL,
  served INTEGER NOT NULL,
  late INTEGER NOT NULL,
  early INTEGER NOT NULL,
  trips INTEGER NOT NULL,
  PRIMARY KEY (line, tile, cell_x, cell_y)) WITHOUT ROWID;
CREATE TABLE line_stop_trips (
  line INTEGER PRIMARY KEY,
  trips INTEGER NOT NULL);
CREATE VIEW line_stops_stop_change AS
  SELECT 0 AS sign, trip_id, tile, cell_x, cell_y, x, y, served, late, early,
    trip_id AS other_than_trip, time AS other_than_time FROM stops WHERE 0;
CREATE TRIGGER line_stops_stop_change_applied INSTEAD OF INSERT ON line_stops_stop_change
WHEN NEW.tile IS NOT NULL AND NEW.x IS NOT NULL AND NEW.y IS NOT NULL BEGIN
  INSERT INTO line_stop_trips (line, trips)
    SELECT t.line, NEW.sign FROM trips t WHERE t.id = NEW.trip_id AND NOT EXISTS (
      SELECT 1 FROM stops s WHERE s.trip_id = NEW.trip_id
        AND (s.trip_id, s.time) <> (NEW.other_than_trip, NEW.other_than_time)
        AND s.tile IS NOT NULL AND s.x IS NOT NULL AND s.y IS NOT NULL)
    ON CONFLICT (line) DO UPDATE SET trips = trips + excluded.trips;
  INSERT INTO line_stop_cells
    SELECT t.line, NEW.tile, NEW.cell_x, NEW.cell_y, NEW.sign, NEW.sign * NEW.x,
      NEW.sign * NEW.y, NEW.sign * NEW.served, NEW.sign * NEW.late, NEW.sign * NEW.early,
      NEW.sign * NOT EXISTS (SELECT 1 FROM stops s WHERE s.trip_id = NEW.trip_id
        AND (s.trip_id, s.time) <> (NEW.other_than_trip, NEW.other_than_time)
        AND s.tile = NEW.tile AND s.cell_x = NEW.cell_x AND s.cell_y = NEW.cell_y)
    FROM trips t WHERE t.id = NEW.trip_id
    ON CONFLICT DO UPDATE SET passes = passes + excluded.passes, sum_x = sum_x + excluded.sum_x,
      sum_y = sum_y + excluded.sum_y, served = served + excluded.served,
      late = late + excluded.late, early = early + excluded.early,
      trips = trips + excluded.trips;
  DELETE FROM line_stop_trips WHERE NEW.sign < 0 AND trips = 0
    AND line = (SELECT line FROM trips WHERE id = NEW.trip_id);
  DELETE FROM line_stop_cells WHERE NEW.sign < 0 AND passes = 0
    AND line = (SELECT line FROM trips WHERE id = NEW.trip_id)
    AND tile = NEW.tile AND cell_x = NEW.cell_x AND cell_y = NEW.cell_y;
END;
CREATE VIEW line_stops_trip_change AS SELECT 0 AS sign, id AS trip_id, line FROM trips WHERE 0;
CREATE TRIGGER line_stops_trip_change_applied INSTEAD OF INSERT ON line_stops_trip_change
BEGIN
  INSERT INTO line_stop_trips (line, trips)
    SELECT NEW.line, NEW.sign WHERE EXISTS (SELECT 1 FROM stops s WHERE s.trip_id = NEW.trip_id
      AND s.tile IS NOT NULL AND s.x IS NOT NULL AND s.y IS NOT NULL)
    ON CONFLICT (line) DO UPDATE SET trips = trips + excluded.trips;
  INSERT INTO line_stop_cells
    SELECT NEW.line, s.tile, s.cell_x, s.cell_y, NEW.sign * COUNT(*), NEW.sign * SUM(s.x),
      NEW.sign * SUM(s.y), NEW.sign * SUM(s.served), NEW.sign * SUM(s.late),
      NEW.sign * SUM(s.early), NEW.sign
    FROM stops s
    WHERE s.trip_id = NEW.trip_id AND s.tile IS NOT NULL AND s.x IS NOT NULL AND s.y IS NOT NULL
    GROUP BY 2, 3, 4
    ON CONFLICT DO UPDATE SET passes = passes + excluded.passes, sum_x = sum_x + excluded.sum_x,
      sum_y = sum_y + excluded.sum_y, served = served + excluded.served,
      late = late + excluded.late, early = early + excluded.early,
      trips = trips + excluded.trips;
  DELETE FROM line_stop_trips WHERE NEW.sign < 0 AND line = NEW.line AND trips = 0;
  DELETE FROM line_stop_cells WHERE NEW.sign < 0 AND line = NEW.line AND passes = 0
    AND (tile, cell_x, cell_y) IN (
      SELECT tile, cell_x, cell_y FROM stops WHERE trip_id = NEW.trip_id);
END;
INSERT INTO line_stop_cells
  SELECT t.line, s.tile, s.cell_x, s.cell_y, COUNT(*), SUM(s.x), SUM(s.y), SUM(s.served),
    SUM(s.late), SUM(s.early), COUNT(DISTINCT s.trip_id)
  FROM trips t JOIN stops s ON s.trip_id = t.id
  WHERE s.tile IS NOT NULL AND s.x IS NOT NULL AND s.y IS NOT NULL
  GROUP BY 1, 2, 3, 4;
INSERT INTO line_stop_trips
  SELECT t.line, COUNT(*) FROM trips t WHERE EXISTS (SELECT 1 FROM stops s
    WHERE s.trip_id = t.id AND s.tile IS NOT NULL AND s.x IS NOT NULL AND s.y IS NOT NULL)
  GROUP BY t.line;
CREATE TRIGGER line_stops_stop_added AFTER INSERT ON stops BEGIN
  INSERT INTO line_stops_stop_change VALUES (1, NEW.trip_id, NEW.tile, NEW.cell_x, NEW.cell_y,
    NEW.x, NEW.y, NEW.served, NEW.late, NEW.early, NEW.trip_id, NEW.time);
END;
CREATE TRIGGER line_stops_stop_removed AFTER DELETE ON stops BEGIN
  INSERT INTO line_stops_stop_change VALUES (-1, OLD.trip_id, OLD.tile, OLD.cell_x, OLD.cell_y,
    OLD.x, OLD.y, OLD.served, OLD.late, OLD.early, OLD.trip_id, OLD.time);
END;
CREATE TRIGGER line_stops_stop_changed AFTER UPDATE ON stops BEGIN
  INSERT INTO line_stops_stop_change VALUES (-1, OLD.trip_id, OLD.tile, OLD.cell_x, OLD.cell_y,
    OLD.x, OLD.y, OLD.served, OLD.late, OLD.early, NEW.trip_id, NEW.time);
  INSERT INTO line_stops_stop_change VALUES (1, NEW.trip_id, NEW.tile, NEW.cell_x, NEW.cell_y,
    NEW.x, NEW.y, NEW.served, NEW.late, NEW.early, NEW.trip_id, NEW.time);
END;
CREATE TRIGGER line_stops_trip_added AFTER INSERT ON trips BEGIN
  INSERT INTO line_stops_trip_change VALUES (1, NEW.id, NEW.line);
END;
CREATE TRIGGER line_stops_trip_removed AFTER DELETE ON trips BEGIN
  INSERT INTO line_stops_trip_change VALUES (-1, OLD.id, OLD.line);
END;
CREATE TRIGGER line_stops_trip_moved AFTER UPDATE OF id, line ON trips
WHEN OLD.id IS NOT NEW.id OR OLD.line IS NOT NEW.line BEGIN
  INSERT INTO line_stops_trip_change VALUES (-1, OLD.id, OLD.line);
  INSERT INTO line_stops_trip_change VALUES (1, NEW.id, NEW.line);
END;
)sql";

// Migration n takes a file from version n - 1 to n.
const char* migration(int zielVersion) {
  switch (zielVersion) {
    case 1:
      return kVersion1;
    case 2:
      return kVersion2;
    case 3:
      return kVersion3;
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
