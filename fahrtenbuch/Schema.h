// The logbook's tables and their versions. PRAGMA user_version holds the
// version a file was written with; each migration takes a file one version
// further, in a transaction of its own, so a file is always at one version
// whole. A file of a newer version is never migrated down: the logbook
// only reads it.
//
//   sessions  one row per simulator process attached to (pid, start mark,
//             run of the system), first and last seen, how it ended
//   trips     one row per trip: its session and start time (its key), end,
//             line, block, trip, timetable, position at start and end, the
//             driver record at start and end, and what each running count
//             grew by (never below zero)
//   events    accidents (the counter and its growth) and control commands
//             (their source), each under a key of its own, with the session
//             and the start of the trip they happened in
//   stops     (from version 2) one row per pass in which stops were served:
//             its trip, time, how many stops, how many of them late and
//             early (what those counters grew by in the same pass), where
//   track     (from version 2) where the bus was: at most every 5 s while
//             it moves, once where it stands
//   line_stop_cells  (from version 3) per line, tile and cell of 25 m: its
//             stop rows' count, sums of x and y, stops served, late and
//             early, and its trips; kept by triggers on stops and trips
//   line_stop_trips  (from version 3) per line: its trips with a stop row
//             that has a position
//
// Times are UTC text in ISO 8601 with milliseconds (fahrtenbuch/Zeit.h),
// in stops and track milliseconds since 1970 (UTC).
#pragma once

#include <string>
#include <vector>

#include "fahrtenbuch/Datenbank.h"

inline constexpr int kSchemaVersion = 3;

// The version of the file open in `db`: its user_version. SQLite's code.
int schemaVersion(Datenbank& db, int& version);

// Brings the file open in `db` (for writing) to kSchemaVersion: creates the
// tables in a new file, runs each migration from its version on. `version`
// is the file's version afterwards; one above kSchemaVersion is left as it
// is (nothing written). SQLite's code.
int schemaEinrichten(Datenbank& db, int& version);

// The trips table's columns that a trip's values fill, in the order the
// writer binds them (session_id and started, the key, first).
const std::vector<std::string>& fahrtSpaltennamen();
