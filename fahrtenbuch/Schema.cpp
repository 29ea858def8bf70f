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
// back write takes its sums with it. A cell's index is floor(v / 25),
// written with CAST, which truncates, since SQLite's floor() is not in
// every build. The migration sums the rows already there.
constexpr char kVersion3[] = R"sql(CREATE TABLE line_stop_cells (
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
INSERT INTO line_stop_cells
  SELECT t.line, s.tile,
    CAST(s.x / 25.0 AS INTEGER) - (s.x / 25.0 < CAST(s.x / 25.0 AS INTEGER)),
    CAST(s.y / 25.0 AS INTEGER) - (s.y / 25.0 < CAST(s.y / 25.0 AS INTEGER)),
    COUNT(*), SUM(s.x), SUM(s.y), SUM(s.served), SUM(s.late), SUM(s.early),
    COUNT(DISTINCT s.trip_id)
  FROM trips t JOIN stops s ON s.trip_id = t.id
  WHERE s.tile IS NOT NULL AND s.x IS NOT NULL AND s.y IS NOT NULL
  GROUP BY 1, 2, 3, 4;
INSERT INTO line_stop_trips
  SELECT t.line, COUNT(*) FROM trips t WHERE EXISTS (SELECT 1 FROM stops s
    WHERE s.trip_id = t.id AND s.tile IS NOT NULL AND s.x IS NOT NULL AND s.y IS NOT NULL)
  GROUP BY t.line;
CREATE TRIGGER line_stops_stop_added AFTER INSERT ON stops
WHEN NEW.tile IS NOT NULL AND NEW.x IS NOT NULL AND NEW.y IS NOT NULL BEGIN
  INSERT INTO line_stop_trips (line, trips)
    SELECT t.line, 1 FROM trips t WHERE t.id = NEW.trip_id AND NOT EXISTS (SELECT 1 FROM stops s
      WHERE s.trip_id = NEW.trip_id AND s.time <> NEW.time
        AND s.tile IS NOT NULL AND s.x IS NOT NULL AND s.y IS NOT NULL)
    ON CONFLICT (line) DO UPDATE SET trips = trips + 1;
  INSERT INTO line_stop_cells
    SELECT t.line, NEW.tile,
      CAST(NEW.x / 25.0 AS INTEGER) - (NEW.x / 25.0 < CAST(NEW.x / 25.0 AS INTEGER)),
      CAST(NEW.y / 25.0 AS INTEGER) - (NEW.y / 25.0 < CAST(NEW.y / 25.0 AS INTEGER)),
      1, NEW.x, NEW.y, NEW.served, NEW.late, NEW.early,
      NOT EXISTS (SELECT 1 FROM stops s
        WHERE s.trip_id = NEW.trip_id AND s.time <> NEW.time AND s.tile = NEW.tile
          AND CAST(s.x / 25.0 AS INTEGER) - (s.x / 25.0 < CAST(s.x / 25.0 AS INTEGER)) =
              CAST(NEW.x / 25.0 AS INTEGER) - (NEW.x / 25.0 < CAST(NEW.x / 25.0 AS INTEGER))
          AND CAST(s.y / 25.0 AS INTEGER) - (s.y / 25.0 < CAST(s.y / 25.0 AS INTEGER)) =
              CAST(NEW.y / 25.0 AS INTEGER) - (NEW.y / 25.0 < CAST(NEW.y / 25.0 AS INTEGER)))
    FROM trips t WHERE t.id = NEW.trip_id
    ON CONFLICT DO UPDATE SET passes = passes + 1, sum_x = sum_x + excluded.sum_x,
      sum_y = sum_y + excluded.sum_y, served = served + excluded.served,
      late = late + excluded.late, early = early + excluded.early,
      trips = trips + excluded.trips;
END;
CREATE TRIGGER line_stops_stop_removed AFTER DELETE ON stops
WHEN OLD.tile IS NOT NULL AND OLD.x IS NOT NULL AND OLD.y IS NOT NULL BEGIN
  UPDATE line_stop_trips SET trips = trips - 1
    WHERE line = (SELECT line FROM trips WHERE id = OLD.trip_id) AND NOT EXISTS (
      SELECT 1 FROM stops s WHERE s.trip_id = OLD.trip_id
        AND s.tile IS NOT NULL AND s.x IS NOT NULL AND s.y IS NOT NULL);
  UPDATE line_stop_cells SET passes = passes - 1, sum_x = sum_x - OLD.x, sum_y = sum_y - OLD.y,
    served = served - OLD.served, late = late - OLD.late, early = early - OLD.early,
    trips = trips - NOT EXISTS (SELECT 1 FROM stops s
      WHERE s.trip_id = OLD.trip_id AND s.tile = OLD.tile
        AND CAST(s.x / 25.0 AS INTEGER) - (s.x / 25.0 < CAST(s.x / 25.0 AS INTEGER)) = cell_x
        AND CAST(s.y / 25.0 AS INTEGER) - (s.y / 25.0 < CAST(s.y / 25.0 AS INTEGER)) = cell_y)
    WHERE line = (SELECT line FROM trips WHERE id = OLD.trip_id) AND tile = OLD.tile
      AND cell_x = CAST(OLD.x / 25.0 AS INTEGER) - (OLD.x / 25.0 < CAST(OLD.x / 25.0 AS INTEGER))
      AND cell_y = CAST(OLD.y / 25.0 AS INTEGER) - (OLD.y / 25.0 < CAST(OLD.y / 25.0 AS INTEGER));
  DELETE FROM line_stop_trips WHERE trips = 0
    AND line = (SELECT line FROM trips WHERE id = OLD.trip_id);
  DELETE FROM line_stop_cells WHERE passes = 0
    AND line = (SELECT line FROM trips WHERE id = OLD.trip_id);
END;
CREATE TRIGGER line_stops_stop_moved_from AFTER UPDATE ON stops
WHEN OLD.tile IS NOT NULL AND OLD.x IS NOT NULL AND OLD.y IS NOT NULL BEGIN
  UPDATE line_stop_trips SET trips = trips - 1
    WHERE line = (SELECT line FROM trips WHERE id = OLD.trip_id) AND NOT EXISTS (
      SELECT 1 FROM stops s
      WHERE s.trip_id = OLD.trip_id AND (s.trip_id, s.time) <> (NEW.trip_id, NEW.time)
        AND s.tile IS NOT NULL AND s.x IS NOT NULL AND s.y IS NOT NULL);
  UPDATE line_stop_cells SET passes = passes - 1, sum_x = sum_x - OLD.x, sum_y = sum_y - OLD.y,
    served = served - OLD.served, late = late - OLD.late, early = early - OLD.early,
    trips = trips - NOT EXISTS (SELECT 1 FROM stops s
      WHERE s.trip_id = OLD.trip_id AND (s.trip_id, s.time) <> (NEW.trip_id, NEW.time)
        AND s.tile = OLD.tile
        AND CAST(s.x / 25.0 AS INTEGER) - (s.x / 25.0 < CAST(s.x / 25.0 AS INTEGER)) = cell_x
        AND CAST(s.y / 25.0 AS INTEGER) - (s.y / 25.0 < CAST(s.y / 25.0 AS INTEGER)) = cell_y)
    WHERE line = (SELECT line FROM trips WHERE id = OLD.trip_id) AND tile = OLD.tile
      AND cell_x = CAST(OLD.x / 25.0 AS INTEGER) - (OLD.x / 25.0 < CAST(OLD.x / 25.0 AS INTEGER))
      AND cell_y = CAST(OLD.y / 25.0 AS INTEGER) - (OLD.y / 25.0 < CAST(OLD.y / 25.0 AS INTEGER));
  DELETE FROM line_stop_trips WHERE trips = 0
    AND line = (SELECT line FROM trips WHERE id = OLD.trip_id);
  DELETE FROM line_stop_cells WHERE passes = 0
    AND line = (SELECT line FROM trips WHERE id = OLD.trip_id);
END;
CREATE TRIGGER line_stops_stop_moved_to AFTER UPDATE ON stops
WHEN NEW.tile IS NOT NULL AND NEW.x IS NOT NULL AND NEW.y IS NOT NULL BEGIN
  INSERT INTO line_stop_trips (line, trips)
    SELECT t.line, 1 FROM trips t WHERE t.id = NEW.trip_id AND NOT EXISTS (SELECT 1 FROM stops s
      WHERE s.trip_id = NEW.trip_id AND s.time <> NEW.time
        AND s.tile IS NOT NULL AND s.x IS NOT NULL AND s.y IS NOT NULL)
    ON CONFLICT (line) DO UPDATE SET trips = trips + 1;
  INSERT INTO line_stop_cells
    SELECT t.line, NEW.tile,
      CAST(NEW.x / 25.0 AS INTEGER) - (NEW.x / 25.0 < CAST(NEW.x / 25.0 AS INTEGER)),
      CAST(NEW.y / 25.0 AS INTEGER) - (NEW.y / 25.0 < CAST(NEW.y / 25.0 AS INTEGER)),
      1, NEW.x, NEW.y, NEW.served, NEW.late, NEW.early,
      NOT EXISTS (SELECT 1 FROM stops s
        WHERE s.trip_id = NEW.trip_id AND s.time <> NEW.time AND s.tile = NEW.tile
          AND CAST(s.x / 25.0 AS INTEGER) - (s.x / 25.0 < CAST(s.x / 25.0 AS INTEGER)) =
              CAST(NEW.x / 25.0 AS INTEGER) - (NEW.x / 25.0 < CAST(NEW.x / 25.0 AS INTEGER))
          AND CAST(s.y / 25.0 AS INTEGER) - (s.y / 25.0 < CAST(s.y / 25.0 AS INTEGER)) =
              CAST(NEW.y / 25.0 AS INTEGER) - (NEW.y / 25.0 < CAST(NEW.y / 25.0 AS INTEGER)))
    FROM trips t WHERE t.id = NEW.trip_id
    ON CONFLICT DO UPDATE SET passes = passes + 1, sum_x = sum_x + excluded.sum_x,
      sum_y = sum_y + excluded.sum_y, served = served + excluded.served,
      late = late + excluded.late, early = early + excluded.early,
      trips = trips + excluded.trips;
END;
CREATE TRIGGER line_stops_trip_added AFTER INSERT ON trips BEGIN
  INSERT INTO line_stop_trips (line, trips)
    SELECT NEW.line, 1 WHERE EXISTS (SELECT 1 FROM stops s WHERE s.trip_id = NEW.id
      AND s.tile IS NOT NULL AND s.x IS NOT NULL AND s.y IS NOT NULL)
    ON CONFLICT (line) DO UPDATE SET trips = trips + 1;
  INSERT INTO line_stop_cells
    SELECT NEW.line, s.tile,
      CAST(s.x / 25.0 AS INTEGER) - (s.x / 25.0 < CAST(s.x / 25.0 AS INTEGER)),
      CAST(s.y / 25.0 AS INTEGER) - (s.y / 25.0 < CAST(s.y / 25.0 AS INTEGER)),
      COUNT(*), SUM(s.x), SUM(s.y), SUM(s.served), SUM(s.late), SUM(s.early), 1
    FROM stops s
    WHERE s.trip_id = NEW.id AND s.tile IS NOT NULL AND s.x IS NOT NULL AND s.y IS NOT NULL
    GROUP BY 2, 3, 4
    ON CONFLICT DO UPDATE SET passes = passes + excluded.passes, sum_x = sum_x + excluded.sum_x,
      sum_y = sum_y + excluded.sum_y, served = served + excluded.served,
      late = late + excluded.late, early = early + excluded.early, trips = trips + 1;
END;
CREATE TRIGGER line_stops_trip_removed AFTER DELETE ON trips BEGIN
  UPDATE line_stop_trips SET trips = trips - 1 WHERE line = OLD.line AND EXISTS (
    SELECT 1 FROM stops s
    WHERE s.trip_id = OLD.id AND s.tile IS NOT NULL AND s.x IS NOT NULL AND s.y IS NOT NULL);
  UPDATE line_stop_cells SET passes = passes - d.passes_d, sum_x = sum_x - d.sum_x_d,
    sum_y = sum_y - d.sum_y_d, served = served - d.served_d, late = late - d.late_d,
    early = early - d.early_d, trips = trips - 1
    FROM (SELECT s.tile AS tile_d,
        CAST(s.x / 25.0 AS INTEGER) - (s.x / 25.0 < CAST(s.x / 25.0 AS INTEGER)) AS cell_x_d,
        CAST(s.y / 25.0 AS INTEGER) - (s.y / 25.0 < CAST(s.y / 25.0 AS INTEGER)) AS cell_y_d,
        COUNT(*) AS passes_d, SUM(s.x) AS sum_x_d, SUM(s.y) AS sum_y_d,
        SUM(s.served) AS served_d, SUM(s.late) AS late_d, SUM(s.early) AS early_d
      FROM stops s
    WHERE s.trip_id = OLD.id AND s.tile IS NOT NULL AND s.x IS NOT NULL AND s.y IS NOT NULL
      GROUP BY 1, 2, 3) AS d
    WHERE line = OLD.line AND tile = d.tile_d AND cell_x = d.cell_x_d AND cell_y = d.cell_y_d;
  DELETE FROM line_stop_trips WHERE line = OLD.line AND trips = 0;
  DELETE FROM line_stop_cells WHERE line = OLD.line AND passes = 0;
END;
CREATE TRIGGER line_stops_trip_moved AFTER UPDATE OF id, line ON trips
WHEN OLD.id IS NOT NEW.id OR OLD.line IS NOT NEW.line BEGIN
  UPDATE line_stop_trips SET trips = trips - 1 WHERE line = OLD.line AND EXISTS (
    SELECT 1 FROM stops s
    WHERE s.trip_id = OLD.id AND s.tile IS NOT NULL AND s.x IS NOT NULL AND s.y IS NOT NULL);
  UPDATE line_stop_cells SET passes = passes - d.passes_d, sum_x = sum_x - d.sum_x_d,
    sum_y = sum_y - d.sum_y_d, served = served - d.served_d, late = late - d.late_d,
    early = early - d.early_d, trips = trips - 1
    FROM (SELECT s.tile AS tile_d,
        CAST(s.x / 25.0 AS INTEGER) - (s.x / 25.0 < CAST(s.x / 25.0 AS INTEGER)) AS cell_x_d,
        CAST(s.y / 25.0 AS INTEGER) - (s.y / 25.0 < CAST(s.y / 25.0 AS INTEGER)) AS cell_y_d,
        COUNT(*) AS passes_d, SUM(s.x) AS sum_x_d, SUM(s.y) AS sum_y_d,
        SUM(s.served) AS served_d, SUM(s.late) AS late_d, SUM(s.early) AS early_d
      FROM stops s
    WHERE s.trip_id = OLD.id AND s.tile IS NOT NULL AND s.x IS NOT NULL AND s.y IS NOT NULL
      GROUP BY 1, 2, 3) AS d
    WHERE line = OLD.line AND tile = d.tile_d AND cell_x = d.cell_x_d AND cell_y = d.cell_y_d;
  DELETE FROM line_stop_trips WHERE line = OLD.line AND trips = 0;
  DELETE FROM line_stop_cells WHERE line = OLD.line AND passes = 0;
  INSERT INTO line_stop_trips (line, trips)
    SELECT NEW.line, 1 WHERE EXISTS (SELECT 1 FROM stops s WHERE s.trip_id = NEW.id
      AND s.tile IS NOT NULL AND s.x IS NOT NULL AND s.y IS NOT NULL)
    ON CONFLICT (line) DO UPDATE SET trips = trips + 1;
  INSERT INTO line_stop_cells
    SELECT NEW.line, s.tile,
      CAST(s.x / 25.0 AS INTEGER) - (s.x / 25.0 < CAST(s.x / 25.0 AS INTEGER)),
      CAST(s.y / 25.0 AS INTEGER) - (s.y / 25.0 < CAST(s.y / 25.0 AS INTEGER)),
      COUNT(*), SUM(s.x), SUM(s.y), SUM(s.served), SUM(s.late), SUM(s.early), 1
    FROM stops s
    WHERE s.trip_id = NEW.id AND s.tile IS NOT NULL AND s.x IS NOT NULL AND s.y IS NOT NULL
    GROUP BY 2, 3, 4
    ON CONFLICT DO UPDATE SET passes = passes + excluded.passes, sum_x = sum_x + excluded.sum_x,
      sum_y = sum_y + excluded.sum_y, served = served + excluded.served,
      late = late + excluded.late, early = early + excluded.early, trips = trips + 1;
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
