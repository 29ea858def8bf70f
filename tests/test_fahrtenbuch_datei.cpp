// The logbook's file: its schema and versions, writes that can be repeated
// without doubling anything, what is closed after a server that ended
// without a word, and the reads behind the JSON and the CSV (filters in
// local time, paging, sums per line and day, CSV fields).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "TempVerzeichnis.h"
#include "fahrtenbuch/Abfragen.h"
#include "fahrtenbuch/Schema.h"
#include "fahrtenbuch/Schreiber.h"
#include "platform/Prozess.h"
#include "platform/Prozesskennung.h"

namespace {

constexpr char kDatei[] = "fahrtenbuch.sqlite";

Datenbank oeffnen() {
  int code = SQLITE_OK;
  Datenbank db =
      Datenbank::oeffnen(kDatei, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr, code);
  EXPECT_EQ(code, SQLITE_OK);
  int version = 0;
  EXPECT_EQ(schemaEinrichten(db, version), SQLITE_OK);
  EXPECT_EQ(version, kSchemaVersion);
  return db;
}

std::int64_t zahl(Datenbank& db, const std::string& sql) {
  Anweisung a(db, sql);
  EXPECT_EQ(a.schritt(), SQLITE_ROW) << sql << ": " << db.fehlertext();
  return a.ganz(0);
}

std::string text(Datenbank& db, const std::string& sql) {
  Anweisung a(db, sql);
  EXPECT_EQ(a.schritt(), SQLITE_ROW) << sql << ": " << db.fehlertext();
  return std::string(a.text(0));
}

// 2024-05-01 00:00 UTC plus `minuten`.
Zeitpunkt um(int minuten) {
  return Zeitpunkt(std::chrono::seconds(1714521600) + std::chrono::minutes(minuten));
}

Fahrt fahrt(const Sitzungskennung& s, int minute, int linie, int stops, int late, int early,
            int distance, double takings) {
  Fahrt f;
  f.sitzung = s;
  f.beginn = um(minute);
  f.stand = um(minute + 30);
  f.ende = Fahrtende::gewechselt;
  f.anfangsstelle.linie = f.endstelle.linie = linie;
  f.anfangsstelle.umlauf = 4;
  f.anfangsstelle.trip = minute;
  f.anfang = FahrerakteWerte{};
  f.jetzt = FahrerakteWerte{};
  (*f.jetzt)[0] = stops;
  (*f.jetzt)[1] = late;
  (*f.jetzt)[2] = early;
  (*f.jetzt)[3] = distance;
  (*f.jetzt)[9] = takings;
  return f;
}

Sitzung sitzung(const Sitzungskennung& k, std::optional<Sitzungsende> ende = std::nullopt) {
  return Sitzung{k, um(0), um(10000), ende};
}

struct Datei : ::testing::Test {
  TempVerzeichnis verzeichnis;
};

TEST_F(Datei, TheSchemaHasTheColumnsTheWriterFillsAndAVersion) {
  Datenbank db = oeffnen();
  EXPECT_EQ(text(db, "PRAGMA journal_mode"), "delete") << "the logbook sets WAL, not the schema";
  Anweisung a(db, "SELECT name FROM pragma_table_info('trips') ORDER BY cid");
  std::vector<std::string> namen;
  while (a.schritt() == SQLITE_ROW) namen.emplace_back(a.text(0));
  std::vector<std::string> erwartet = {"id"};
  for (const std::string& n : fahrtSpaltennamen()) erwartet.push_back(n);
  EXPECT_EQ(namen, erwartet);
  EXPECT_EQ(zahl(db, "PRAGMA user_version"), kSchemaVersion);
  // Again: nothing to do.
  int version = 0;
  EXPECT_EQ(schemaEinrichten(db, version), SQLITE_OK);
  EXPECT_EQ(version, kSchemaVersion);
  // A difference below zero is refused by the file itself.
  EXPECT_NE(db.ausfuehren("INSERT INTO trips (session_id, started, updated, line, block, trip, "
                          "timetable, start_x, start_y, start_tile, end_x, end_y, end_tile, "
                          "stops) VALUES (1, 'a', 'a', 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, -1)"),
            SQLITE_OK);
}

TEST_F(Datei, ANewerVersionIsLeftAsItIs) {
  {
    Datenbank db = oeffnen();
    ASSERT_EQ(db.ausfuehren("PRAGMA user_version = 7"), SQLITE_OK);
  }
  int code = SQLITE_OK;
  Datenbank db = Datenbank::oeffnen(kDatei, SQLITE_OPEN_READWRITE, nullptr, code);
  int version = 0;
  EXPECT_EQ(schemaEinrichten(db, version), SQLITE_OK);
  EXPECT_EQ(version, 7);
  EXPECT_EQ(zahl(db, "PRAGMA user_version"), 7);
}

// Every row of a table as text, in the order of its rowid.
std::string tabelle(Datenbank& db, const std::string& name) {
  Anweisung a(db, "SELECT * FROM " + name + " ORDER BY rowid");
  std::string t;
  while (a.schritt() == SQLITE_ROW) {
    for (int s = 0; s < a.spalten(); ++s) t.append(a.text(s)).append("|");
    t += "\n";
  }
  return t;
}

// The schema's statements as SQLite keeps them.
std::string schema(Datenbank& db, const std::string& bedingung) {
  Anweisung a(db,
              "SELECT type || ' ' || name || ': ' || ifnull(sql, '') FROM sqlite_master "
              "WHERE " +
                  bedingung + " ORDER BY name");
  std::string t;
  while (a.schritt() == SQLITE_ROW) t.append(a.text(0)).append("\n");
  return t;
}

Datenbank vorhandene(const std::string& name) {
  int code = SQLITE_OK;
  Datenbank db = Datenbank::oeffnen(name, SQLITE_OPEN_READWRITE, nullptr, code);
  EXPECT_EQ(code, SQLITE_OK);
  return db;
}

// A file the server of version 1 wrote: migrated in place, its rows as they
// were, the new tables there and empty; and a file created now holds
// version 1's statements exactly as that file does.
TEST_F(Datei, AFileOfVersion1IsMigratedInPlaceWithItsTripsUnchanged) {
  std::filesystem::copy_file(OMSI_TESTDATEN "/fahrtenbuch-version1.sqlite", "alt.sqlite");
  Datenbank db = vorhandene("alt.sqlite");
  ASSERT_EQ(zahl(db, "PRAGMA user_version"), 1);
  const std::string v1 = schema(db, "1");
  std::string vorher;
  for (const char* t : {"sessions", "trips", "events"}) vorher += tabelle(db, t);
  ASSERT_GT(zahl(db, "SELECT COUNT(*) FROM trips"), 0);
  int version = 0;
  ASSERT_EQ(schemaEinrichten(db, version), SQLITE_OK) << db.fehlertext();
  EXPECT_EQ(version, kSchemaVersion);
  EXPECT_EQ(zahl(db, "PRAGMA user_version"), kSchemaVersion);
  std::string nachher;
  for (const char* t : {"sessions", "trips", "events"}) nachher += tabelle(db, t);
  EXPECT_EQ(nachher, vorher);
  EXPECT_EQ(zahl(db, "SELECT COUNT(*) FROM stops"), 0);
  EXPECT_EQ(zahl(db, "SELECT COUNT(*) FROM track"), 0);
  EXPECT_EQ(zahl(db, "SELECT COUNT(*) FROM line_stop_cells"), 0);
  // Every later version's tables and triggers aside.
  const char* spaeter = "name NOT IN ('stops', 'track') AND name NOT LIKE 'line_stop%'";
  Datenbank neu = oeffnen();
  EXPECT_EQ(schema(neu, spaeter), v1);
  EXPECT_EQ(schema(db, spaeter), v1);
}

// Thousands of trips: the migration adds tables and touches no row.
TEST_F(Datei, AFileOfVersion1WithThousandsOfTripsIsMigratedWhole) {
  std::filesystem::copy_file(OMSI_TESTDATEN "/fahrtenbuch-version1.sqlite", "alt.sqlite");
  Datenbank db = vorhandene("alt.sqlite");
  std::string spalten;
  for (const std::string& n : fahrtSpaltennamen())
    if (n != "started") spalten += ", " + n;
  // Each trip of the file again, a day later each time.
  const std::string sql =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
      "INSERT INTO trips (started" +
      spalten +
      ") SELECT strftime('%Y-%m-%dT%H:%M:%fZ', started, "
      "'+' || i || ' days')" +
      spalten + " FROM trips, n";
  ASSERT_EQ(db.ausfuehren(sql.c_str()), SQLITE_OK) << db.fehlertext();
  const std::int64_t fahrten = zahl(db, "SELECT COUNT(*) FROM trips");
  ASSERT_GE(fahrten, 5000);
  const std::string vorher = tabelle(db, "trips");
  int version = 0;
  ASSERT_EQ(schemaEinrichten(db, version), SQLITE_OK) << db.fehlertext();
  EXPECT_EQ(version, kSchemaVersion);
  EXPECT_EQ(tabelle(db, "trips"), vorher);
  EXPECT_EQ(zahl(db, "SELECT COUNT(*) FROM stops"), 0);
}

TEST_F(Datei, WritingTheSameChangesTwiceLeavesOneOfEach) {
  Datenbank db = oeffnen();
  const Sitzungskennung k{4711, 99, "lauf"};
  Aenderungen a;
  a.sitzungen = {sitzung(k)};
  a.fahrten = {fahrt(k, 0, 62, 10, 2, 1, 5000, 36.0f), fahrt(k, 60, 62, 5, 0, 0, 2500, 18.0f)};
  Ereignis e;
  e.schluessel = "k-1";
  e.zeit = um(5);
  e.art = Ereignisart::unfall;
  e.sitzung = k;
  e.fahrtBeginn = um(0);
  e.stand = 1;
  e.zuwachs = 1;
  a.ereignisse = {e};
  a.halte = {Halt{{k, um(60)}, um(61), 2, 1, 0, Fahrtstelle{.x = 5, .y = 6, .kachel = 3}}};
  a.spur = {Spurpunkt{{k, um(60)}, um(60), 1, 2, 3}, Spurpunkt{{k, um(60)}, um(62), 4, 5, 3}};
  ASSERT_EQ(aenderungenSchreiben(db, a), SQLITE_OK) << db.fehlertext();
  // Later values of a trip replace its earlier ones under its key.
  a.fahrten[1].jetzt->at(0) = 6;
  ASSERT_EQ(aenderungenSchreiben(db, a), SQLITE_OK) << db.fehlertext();
  EXPECT_EQ(zahl(db, "SELECT COUNT(*) FROM sessions"), 1);
  EXPECT_EQ(zahl(db, "SELECT COUNT(*) FROM trips"), 2);
  EXPECT_EQ(zahl(db, "SELECT COUNT(*) FROM events"), 1);
  EXPECT_EQ(zahl(db, "SELECT stops FROM trips WHERE started = '2024-05-01T01:00:00.000Z'"), 6);
  // Stops and track under their trip, by its row id.
  EXPECT_EQ(zahl(db,
                 "SELECT COUNT(*) FROM stops s JOIN trips t ON t.id = s.trip_id "
                 "WHERE t.started = '2024-05-01T01:00:00.000Z' AND s.served = 2 AND "
                 "s.late = 1 AND s.tile = 3"),
            1);
  EXPECT_EQ(zahl(db, "SELECT COUNT(*) FROM stops"), 1);
  EXPECT_EQ(zahl(db, "SELECT COUNT(*) FROM track"), 2);
  EXPECT_EQ(text(db, "SELECT trip_started FROM events"), "2024-05-01T00:00:00.000Z");
}

// Rows that would fail every time (a trip of a session the changes do not
// name, a difference below zero the file's check refuses) are set aside and
// listed; the rest of the transaction is written.
TEST_F(Datei, RowsTheFileRefusesForGoodAreSetAsideAndTheRestIsWritten) {
  Datenbank db = oeffnen();
  const Sitzungskennung k{4711, 99, "lauf"};
  Aenderungen a;
  a.sitzungen = {sitzung(k)};
  Fahrt zurueck = fahrt(k, 60, 62, 5, 0, 0, 2500, 18.0f);
  (*zurueck.anfang)[3] = 3000;
  a.fahrten = {fahrt({1, 1, "x"}, 0, 5, 1, 0, 0, 10, 1), zurueck,
               fahrt(k, 120, 62, 4, 0, 0, 2000, 9.0f)};
  Ereignis e;
  e.schluessel = "k-1";
  e.zeit = um(5);
  e.art = Ereignisart::pause;
  e.herkunft = Herkunft::Web;
  e.stand = 1;
  Ereignis fremd = e;
  fremd.schluessel = "k-2";
  fremd.sitzung = Sitzungskennung{1, 1, "x"};
  a.ereignisse = {fremd, e};
  std::vector<Beiseitegelegt> beiseite;
  ASSERT_EQ(aenderungenSchreiben(db, a, beiseite), SQLITE_OK) << db.fehlertext();
  ASSERT_EQ(beiseite.size(), 3u);
  EXPECT_EQ(beiseite[0].code, SQLITE_MISUSE);
  EXPECT_EQ(beiseite[0].was, "the trip started 2024-05-01T00:00:00.000Z (line 5, block 4, trip 0)");
  EXPECT_EQ(beiseite[1].code & 0xFF, SQLITE_CONSTRAINT);
  EXPECT_EQ(beiseite[2].was, "the event pause at 2024-05-01T00:05:00.000Z");
  EXPECT_EQ(zahl(db, "SELECT COUNT(*) FROM sessions"), 1);
  EXPECT_EQ(zahl(db, "SELECT COUNT(*) FROM trips"), 1);
  EXPECT_EQ(zahl(db, "SELECT stops FROM trips"), 4);
  EXPECT_EQ(text(db, "SELECT key FROM events"), "k-1");
  // A row written before takes the newer count under its key.
  a.ereignisse = {e};
  a.ereignisse[0].stand = 7;
  ASSERT_EQ(aenderungenSchreiben(db, a, beiseite), SQLITE_OK) << db.fehlertext();
  EXPECT_EQ(zahl(db, "SELECT count FROM events WHERE key = 'k-1'"), 7);
  EXPECT_EQ(zahl(db, "SELECT COUNT(*) FROM events"), 1);
}

TEST_F(Datei, AfterAnAbortOpenTripsEndUnexpectedAndSessionsThatWentAsGone) {
  Datenbank db = oeffnen();
  // This process runs; a process of this id with another start mark does not.
  const plattform::Prozesskennung selbst =
      plattform::kennungVon(*plattform::prozessOeffnen(static_cast<std::uint32_t>(::getpid())));
  const Sitzungskennung laeuft{selbst.id, selbst.startmarke, selbst.systemlauf};
  const Sitzungskennung weg{selbst.id, selbst.startmarke + 1, selbst.systemlauf};
  Fahrt offen = fahrt(weg, 0, 62, 3, 0, 0, 700, 5);
  offen.ende.reset();
  Aenderungen a;
  a.sitzungen = {sitzung(laeuft), sitzung(weg)};
  a.fahrten = {offen, fahrt(laeuft, 0, 5, 1, 0, 0, 100, 1)};
  ASSERT_EQ(aenderungenSchreiben(db, a), SQLITE_OK) << db.fehlertext();
  EXPECT_EQ(zahl(db, "SELECT COUNT(*) FROM trips WHERE ended IS NULL"), 1);
  ASSERT_EQ(nachAbbruchAufraeumen(db), SQLITE_OK);
  EXPECT_EQ(text(db, "SELECT end_reason FROM trips WHERE line = 62"), "unexpected");
  EXPECT_EQ(text(db, "SELECT ended FROM trips WHERE line = 62"), "2024-05-01T00:30:00.000Z");
  EXPECT_EQ(zahl(db, "SELECT end_distance FROM trips WHERE line = 62"), 700);
  EXPECT_EQ(text(db, "SELECT end_reason FROM trips WHERE line = 5"), "changed");
  EXPECT_EQ(
      text(db, "SELECT ended FROM sessions WHERE start_mark = " + std::to_string(weg.startmarke)),
      "gone");
  EXPECT_EQ(zahl(db, "SELECT COUNT(*) FROM sessions WHERE ended IS NULL AND start_mark = " +
                         std::to_string(laeuft.startmarke)),
            1)
      << "a simulator that still runs may be attached to again";
}

// Where a line runs late: its stops of every trip grouped by tile and
// place (within the radius), most often late first; another line's stops
// and another tile's stay apart; a line of too few trips is not ranked.
TEST_F(Datei, StopsOfALineAreGroupedByPlaceTheMostOftenLateFirst) {
  Datenbank db = oeffnen();
  const Sitzungskennung k{4711, 99, "lauf"};
  Aenderungen a;
  a.sitzungen = {sitzung(k)};
  auto halt = [&](int minute, int sekunde, float x, float y, int kachel, int spaet, int frueh) {
    a.halte.push_back(Halt{{k, um(minute)},
                           um(minute) + std::chrono::seconds(sekunde),
                           1,
                           spaet,
                           frueh,
                           Fahrtstelle{.x = x, .y = y, .kachel = kachel}});
  };
  for (int n = 0; n < 6; ++n) {
    const int minute = 60 * n;
    a.fahrten.push_back(fahrt(k, minute, 62, 3, 0, 0, 1000, 1));
    // Within a few metres of each other, a cell border between them.
    halt(minute, 10, 99.0f + static_cast<float>(n % 3) * 8, 100, 3, n < 4 ? 1 : 0, 0);
    halt(minute, 20, 300, 50.0f + static_cast<float>(n), 3, 0, 0);
    halt(minute, 30, 100, 100, 4, 0, 1);
  }
  for (int n = 0; n < 4; ++n) {
    const int minute = 60 * n + 30;
    a.fahrten.push_back(fahrt(k, minute, 5, 1, 1, 0, 1000, 1));
    halt(minute, 10, 100, 100, 3, 1, 0);
  }
  ASSERT_EQ(aenderungenSchreiben(db, a), SQLITE_OK) << db.fehlertext();
  int code = SQLITE_OK;
  Leser leser = Leser::oeffnen(kDatei, code);
  ASSERT_EQ(code, SQLITE_OK);
  std::int64_t fahrten = 0;
  Tabelle t;
  ASSERT_EQ(leser.linienHalte(62, fahrten, t), SQLITE_OK);
  EXPECT_EQ(fahrten, 6);
  ASSERT_EQ(t.zeilen.size(), 3u);
  auto wert = [&](std::size_t zeile, const std::string& name) {
    const auto i = std::find(t.namen.begin(), t.namen.end(), name) - t.namen.begin();
    const Wert& w = t.zeilen[zeile][static_cast<std::size_t>(i)];
    return std::holds_alternative<double>(w) ? std::get<double>(w)
                                             : static_cast<double>(std::get<std::int64_t>(w));
  };
  EXPECT_EQ(wert(0, "position.tile"), 3);
  EXPECT_NEAR(wert(0, "position.x"), 107, 8);
  EXPECT_EQ(wert(0, "served"), 6);
  EXPECT_EQ(wert(0, "late"), 4);
  EXPECT_EQ(wert(0, "on_time"), 2);
  EXPECT_EQ(wert(0, "trips"), 6);
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(wert(i, "served"), 6) << i;
    EXPECT_EQ(wert(i, "late"), 0) << i;
  }
  ASSERT_EQ(leser.linienHalte(5, fahrten, t), SQLITE_OK);
  EXPECT_EQ(fahrten, 4);
  EXPECT_TRUE(t.zeilen.empty());
  // One row per stop row in the CSV, with the trip's line.
  std::string csv;
  Filter nur5;
  nur5.linie = 5;
  ASSERT_EQ(leser.halteCsv(nur5, csv), SQLITE_OK);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 5);
}

// A line's stops as the logbook writes them: eight trips of line 62 and
// three of line 5 (row ids 1 to 11), at three places each, one of them on
// both sides of a cell border and one left of the tile's origin, and a
// stop without a position.
Aenderungen linienfahrten(const Sitzungskennung& k) {
  Aenderungen a;
  a.sitzungen = {sitzung(k)};
  for (int n = 0; n < 11; ++n) {
    const int minute = 60 * n;
    a.fahrten.push_back(fahrt(k, minute, n < 8 ? 62 : 5, 4, 1, 0, 1000, 1));
    auto halt = [&](int sekunde, std::optional<Fahrtstelle> ort, int spaet) {
      a.halte.push_back(
          Halt{{k, um(minute)}, um(minute) + std::chrono::seconds(sekunde), 1, spaet, 0, ort});
    };
    halt(10, Fahrtstelle{.x = 24.0f + static_cast<float>(n % 3), .y = 100, .kachel = 3}, n % 2);
    halt(20, Fahrtstelle{.x = -10.5f, .y = 260.25f + static_cast<float>(n), .kachel = 3}, 0);
    halt(30, Fahrtstelle{.x = 100, .y = 100, .kachel = 4}, n % 3 == 0 ? 1 : 0);
    halt(40, std::nullopt, 0);
  }
  return a;
}

std::string zellenzeile(const std::array<std::int64_t, 4>& schluessel, std::int64_t zeilen,
                        double x, double y, const std::array<std::int64_t, 4>& zahlen) {
  std::string t;
  for (const std::int64_t g : schluessel) t += std::to_string(g) + " ";
  t += std::to_string(zeilen) + " " + std::to_string(x) + " " + std::to_string(y);
  for (const std::int64_t g : zahlen) t += " " + std::to_string(g);
  return t + "\n";
}

// The cells of every line and each line's trips as the file keeps them.
std::string gefuehrteZellen(Datenbank& db) {
  Anweisung a(db,
              "SELECT line, tile, cell_x, cell_y, passes, sum_x, sum_y, served, late, early, "
              "trips FROM line_stop_cells ORDER BY line, tile, cell_x, cell_y");
  std::string t;
  while (a.schritt() == SQLITE_ROW)
    t += zellenzeile({a.ganz(0), a.ganz(1), a.ganz(2), a.ganz(3)}, a.ganz(4), a.zahl(5), a.zahl(6),
                     {a.ganz(7), a.ganz(8), a.ganz(9), a.ganz(10)});
  Anweisung b(db, "SELECT line, trips FROM line_stop_trips ORDER BY line");
  while (b.schritt() == SQLITE_ROW)
    t += std::to_string(b.ganz(0)) + ": " + std::to_string(b.ganz(1)) + "\n";
  return t;
}

// The same summed here from the rows: each row with a position in its
// trip's line, tile and cell of the radius.
std::string gezaehlteZellen(Datenbank& db) {
  struct Summe {
    std::int64_t zeilen = 0;
    double x = 0, y = 0;
    std::int64_t bedient = 0, spaet = 0, frueh = 0;
    std::set<std::int64_t> fahrten;
  };
  std::map<std::array<std::int64_t, 4>, Summe> zellen;
  std::map<std::int64_t, std::set<std::int64_t>> linien;
  Anweisung a(db,
              "SELECT t.line, s.tile, s.x, s.y, s.served, s.late, s.early, s.trip_id FROM stops s "
              "JOIN trips t ON t.id = s.trip_id WHERE s.x IS NOT NULL AND s.y IS NOT NULL AND "
              "s.tile IS NOT NULL");
  while (a.schritt() == SQLITE_ROW) {
    const double x = a.zahl(2), y = a.zahl(3);
    Summe& z =
        zellen[{a.ganz(0), a.ganz(1), static_cast<std::int64_t>(std::floor(x / kHalteRadius)),
                static_cast<std::int64_t>(std::floor(y / kHalteRadius))}];
    ++z.zeilen;
    z.x += x;
    z.y += y;
    z.bedient += a.ganz(4);
    z.spaet += a.ganz(5);
    z.frueh += a.ganz(6);
    z.fahrten.insert(a.ganz(7));
    linien[a.ganz(0)].insert(a.ganz(7));
  }
  std::string t;
  for (const auto& [schluessel, z] : zellen)
    t += zellenzeile(schluessel, z.zeilen, z.x, z.y,
                     {z.bedient, z.spaet, z.frueh, static_cast<std::int64_t>(z.fahrten.size())});
  for (const auto& [linie, fahrten] : linien)
    t += std::to_string(linie) + ": " + std::to_string(fahrten.size()) + "\n";
  return t;
}

// The cells a line's stops are read from follow every write to the rows,
// the logbook's and another program's (a database browser): the same
// stops written again, stops added with and without a position, deleted,
// moved, given to another trip; a trip given another line or row id,
// deleted, and one added under the id of rows left without their trip.
TEST_F(Datei, TheCellsOfTheLinesStopsFollowEveryWriteToTheRows) {
  Datenbank db = oeffnen();
  const Aenderungen a = linienfahrten({4711, 99, "lauf"});
  ASSERT_EQ(aenderungenSchreiben(db, a), SQLITE_OK) << db.fehlertext();
  const std::string geschrieben = gefuehrteZellen(db);
  EXPECT_EQ(geschrieben, gezaehlteZellen(db));
  EXPECT_EQ(zahl(db, "SELECT trips FROM line_stop_trips WHERE line = 62"), 8);
  ASSERT_EQ(aenderungenSchreiben(db, a), SQLITE_OK) << db.fehlertext();
  EXPECT_EQ(gefuehrteZellen(db), geschrieben) << "nothing counted twice";
  std::string spalten;
  for (const std::string& n : fahrtSpaltennamen())
    if (n != "started") spalten += ", " + n;
  const std::string aenderungen[] = {
      "INSERT INTO stops VALUES (1, 1, 2, 1, 0, -3.5, 60, 3), (2, 1, 1, 0, 1, 26, 101, 3)",
      "INSERT INTO stops (trip_id, time, served, late, early) VALUES (3, 1, 1, 1, 0)",
      "DELETE FROM stops WHERE trip_id = 1 AND time = 1",
      "UPDATE stops SET x = x + 30 WHERE trip_id = 2",
      "UPDATE stops SET tile = NULL WHERE trip_id = 3",
      "UPDATE stops SET tile = 5, x = 1 WHERE trip_id = 3",
      "UPDATE stops SET trip_id = 105 WHERE trip_id = 5",
      "UPDATE trips SET line = 5 WHERE id = 4",
      "DELETE FROM trips WHERE id = 6",
      "UPDATE trips SET id = 105 WHERE id = 7",
      "INSERT INTO trips (id, started" + spalten + ") SELECT 6, 'again'" + spalten +
          " FROM trips WHERE id = 8",
      "DELETE FROM stops WHERE trip_id IN (1, 2)",
  };
  for (const std::string& sql : aenderungen) {
    ASSERT_EQ(db.ausfuehren(sql.c_str()), SQLITE_OK) << sql << ": " << db.fehlertext();
    EXPECT_EQ(gefuehrteZellen(db), gezaehlteZellen(db)) << sql;
  }
}

// A file of version 2 with stops (version 3's tables, views, triggers and
// columns taken out again): read as it is, its rows summed at each read, then migrated,
// its cells summed from the rows already there; the line's groups the
// same each time.
TEST_F(Datei, AFileOfVersion2WithStopsIsReadAsItIsAndMigratedToTheSameGroups) {
  Datenbank db = oeffnen();
  ASSERT_EQ(aenderungenSchreiben(db, linienfahrten({4711, 99, "lauf"})), SQLITE_OK);
  const std::string zellen = gefuehrteZellen(db);
  auto gruppen = [](std::int64_t erwartet) {
    int code = SQLITE_OK;
    Leser leser = Leser::oeffnen(kDatei, code);
    std::int64_t fahrten = 0;
    Tabelle t;
    EXPECT_EQ(leser.linienHalte(62, fahrten, t), SQLITE_OK);
    EXPECT_EQ(fahrten, erwartet);
    return t.zeilen;
  };
  const std::vector<std::vector<Wert>> vorher = gruppen(8);
  ASSERT_EQ(vorher.size(), 3u);
  std::vector<std::string> weg;
  {
    Anweisung a(db,
                "SELECT 'DROP ' || type || ' ' || name FROM sqlite_master "
                "WHERE name LIKE 'line_stop%' "
                "ORDER BY CASE type WHEN 'trigger' THEN 0 WHEN 'view' THEN 1 ELSE 2 END");
    while (a.schritt() == SQLITE_ROW) weg.emplace_back(a.text(0));
  }
  ASSERT_EQ(weg.size(), 12u);
  weg.emplace_back("ALTER TABLE stops DROP COLUMN cell_x");
  weg.emplace_back("ALTER TABLE stops DROP COLUMN cell_y");
  for (const std::string& sql : weg) ASSERT_EQ(db.ausfuehren(sql.c_str()), SQLITE_OK) << sql;
  ASSERT_EQ(db.ausfuehren("PRAGMA user_version = 2"), SQLITE_OK);
  EXPECT_EQ(gruppen(8), vorher);
  int version = 0;
  ASSERT_EQ(schemaEinrichten(db, version), SQLITE_OK) << db.fehlertext();
  EXPECT_EQ(version, kSchemaVersion);
  EXPECT_EQ(gefuehrteZellen(db), zellen);
  EXPECT_EQ(gruppen(8), vorher);
}

TEST_F(Datei, TimesOfAFilterAreReadAsLocalDaysOrAsIsoTimes) {
  int code = SQLITE_OK;
  Leser leser = Leser::oeffnen(kDatei, code);
  ASSERT_EQ(code, SQLITE_OK);
  struct Fall {
    const char* text;
    bool ende;
    std::optional<std::string> utc;
  };
  const Fall faelle[] = {
      {"2024-05-01", false, "2024-04-30T22:00:00.000Z"},
      {"2024-05-01", true, "2024-05-01T22:00:00.000Z"},
      {"2024-01-15", false, "2024-01-14T23:00:00.000Z"},
      {"2024-05-01T14:00", false, "2024-05-01T12:00:00.000Z"},
      {"2024-01-15T08:00:30", true, "2024-01-15T07:00:30.000Z"},
      {"2024-05-01T14:00Z", false, "2024-05-01T14:00:00.000Z"},
      {"2024-05-01T14:00:30.250+02:00", false, "2024-05-01T12:00:30.250Z"},
      {"2024-05-01 14:00-01:30", false, "2024-05-01T15:30:00.000Z"},
      {"2024-5-1", false, std::nullopt},
      {"yesterday", false, std::nullopt},
      {"2024-05-01X14:00", false, std::nullopt},
      {"2024-05-01T14", false, std::nullopt},
      {"2024-05-01T14:00+2", false, std::nullopt},
      {"2024-05-01T14:00 Z", false, std::nullopt},
      {"2024-13-45", false, std::nullopt},
      {"", false, std::nullopt},
  };
  for (const Fall& f : faelle) EXPECT_EQ(leser.zeitLesen(f.text, f.ende), f.utc) << f.text;
}

struct Gefuellt : Datei {
  void SetUp() override {
    Datenbank db = oeffnen();
    const Sitzungskennung k{1, 2, "lauf"};
    Aenderungen a;
    a.sitzungen = {sitzung(k, Sitzungsende::geschlossen)};
    // Lines 62 and 5 on 1 May (local), line 62 late on 2 May, local time:
    // 23:30 UTC on 1 May is 01:30 on 2 May in Central Europe.
    a.fahrten = {fahrt(k, 60, 62, 10, 2, 1, 4000, 20.0), fahrt(k, 120, 5, 4, 0, 0, 1000, 5.0),
                 fahrt(k, 1410, 62, 10, 0, 0, 6000, 30.0)};
    ASSERT_EQ(aenderungenSchreiben(db, a), SQLITE_OK);
  }
  Leser leser() {
    int code = SQLITE_OK;
    Leser l = Leser::oeffnen(kDatei, code);
    EXPECT_EQ(code, SQLITE_OK);
    return l;
  }
};

std::int64_t ganz(const Tabelle& t, std::size_t zeile, const std::string& name) {
  for (std::size_t i = 0; i < t.namen.size(); ++i)
    if (t.namen[i] == name) return std::get<std::int64_t>(t.zeilen.at(zeile).at(i));
  ADD_FAILURE() << "no column " << name;
  return 0;
}

Wert wert(const Tabelle& t, std::size_t zeile, const std::string& name) {
  for (std::size_t i = 0; i < t.namen.size(); ++i)
    if (t.namen[i] == name) return t.zeilen.at(zeile).at(i);
  ADD_FAILURE() << "no column " << name;
  return {};
}

TEST_F(Gefuellt, TripsNewestFirstFilteredAndPaged) {
  Leser l = leser();
  struct Fall {
    Filter filter;
    std::int64_t anzahl, ab;
    std::int64_t gesamt;
    std::vector<std::int64_t> linien;
  };
  const std::vector<Fall> faelle = {
      {{}, 100, 0, 3, {62, 5, 62}},
      {{}, 2, 1, 3, {5, 62}},
      {{std::nullopt, std::nullopt, 62}, 100, 0, 2, {62, 62}},
      {{*l.zeitLesen("2024-05-02", false), std::nullopt, std::nullopt}, 100, 0, 1, {62}},
      {{std::nullopt, *l.zeitLesen("2024-05-01", true), std::nullopt}, 100, 0, 2, {5, 62}},
      {{std::nullopt, std::nullopt, 99}, 100, 0, 0, {}},
  };
  for (std::size_t i = 0; i < faelle.size(); ++i) {
    const Fall& f = faelle[i];
    std::int64_t gesamt = -1;
    Tabelle t;
    ASSERT_EQ(l.fahrten(f.filter, f.anzahl, f.ab, gesamt, t), SQLITE_OK) << i;
    EXPECT_EQ(gesamt, f.gesamt) << i;
    std::vector<std::int64_t> linien;
    for (std::size_t z = 0; z < t.zeilen.size(); ++z) linien.push_back(ganz(t, z, "line"));
    EXPECT_EQ(linien, f.linien) << i;
  }
  std::int64_t gesamt = 0;
  Tabelle t;
  ASSERT_EQ(l.fahrten({}, 1, 0, gesamt, t), SQLITE_OK);
  EXPECT_EQ(std::get<std::string>(wert(t, 0, "started")), "2024-05-01T23:30:00.000Z");
  EXPECT_EQ(std::get<std::string>(wert(t, 0, "started_local")), "2024-05-02T01:30:00");
  EXPECT_EQ(ganz(t, 0, "differences.distance"), 6000);
  EXPECT_EQ(ganz(t, 0, "end_record.stops"), 10);
  EXPECT_EQ(std::get<std::string>(wert(t, 0, "end_reason")), "changed");
}

TEST_F(Gefuellt, SumsPerLineAndPerLocalDay) {
  Leser l = leser();
  Tabelle linien;
  ASSERT_EQ(l.linien({}, linien), SQLITE_OK);
  ASSERT_EQ(linien.zeilen.size(), 2u);
  EXPECT_EQ(ganz(linien, 0, "line"), 5);
  EXPECT_EQ(ganz(linien, 1, "line"), 62);
  EXPECT_EQ(ganz(linien, 1, "trips"), 2);
  EXPECT_EQ(ganz(linien, 1, "stops"), 20);
  // 20 stops, 2 late, 1 early: 17 of 20 on time.
  EXPECT_DOUBLE_EQ(std::get<double>(wert(linien, 1, "punctuality")), 0.85);
  EXPECT_DOUBLE_EQ(std::get<double>(wert(linien, 1, "late_per_trip")), 1.0);
  EXPECT_DOUBLE_EQ(std::get<double>(wert(linien, 1, "takings_per_km")), 5.0);
  Tabelle tage;
  ASSERT_EQ(l.tage({std::nullopt, std::nullopt, 62}, tage), SQLITE_OK);
  ASSERT_EQ(tage.zeilen.size(), 2u);
  EXPECT_EQ(std::get<std::string>(wert(tage, 0, "day")), "2024-05-01");
  EXPECT_EQ(std::get<std::string>(wert(tage, 1, "day")), "2024-05-02");
  EXPECT_DOUBLE_EQ(std::get<double>(wert(tage, 1, "takings")), 30.0);
  EXPECT_DOUBLE_EQ(std::get<double>(wert(tage, 1, "punctuality")), 1.0);
}

TEST_F(Gefuellt, TheCsvHasAHeaderWithUnitsAndOneRowPerTrip) {
  Leser l = leser();
  std::string csv;
  ASSERT_EQ(l.csv({std::nullopt, std::nullopt, 62}, csv), SQLITE_OK);
  std::vector<std::string> zeilen;
  for (std::size_t ab = 0, ende; (ende = csv.find("\r\n", ab)) != std::string::npos; ab = ende + 2)
    zeilen.push_back(csv.substr(ab, ende - ab));
  ASSERT_EQ(zeilen.size(), 3u);
  EXPECT_TRUE(csv.ends_with("\r\n"));
  EXPECT_EQ(csv.find('\n', 0), csv.find("\r\n", 0) + 1) << "every line ends in CR LF";
  EXPECT_TRUE(zeilen[0].starts_with("id,session,\"started (UTC, ISO 8601)\","));
  EXPECT_NE(zeilen[0].find(",distance (m),"), std::string::npos);
  EXPECT_NE(zeilen[0].find(",at end: takings (money),"), std::string::npos);
}

TEST(CsvField, QuotedOnlyWhereNeededNumbersExact) {
  struct Fall {
    Wert wert;
    const char* text;
  };
  const Fall faelle[] = {
      {Wert{}, ""},
      {Wert{std::int64_t{-2147483648}}, "-2147483648"},
      {Wert{static_cast<double>(0.1f)}, "0.10000000149011612"},
      {Wert{2.5}, "2.5"},
      {Wert{std::string("changed")}, "changed"},
      {Wert{std::string("a,b")}, "\"a,b\""},
      {Wert{std::string("say \"hi\"")}, "\"say \"\"hi\"\"\""},
      {Wert{std::string("two\r\nlines")}, "\"two\r\nlines\""},
  };
  for (const Fall& f : faelle) EXPECT_EQ(csvFeld(f.wert), f.text);
}

TEST(LogbookWithoutFile, ReadsAsEmpty) {
  TempVerzeichnis verzeichnis;
  int code = SQLITE_ERROR;
  Leser l = Leser::oeffnen(kDatei, code);
  ASSERT_EQ(code, SQLITE_OK);
  std::int64_t gesamt = -1;
  Tabelle t;
  EXPECT_EQ(l.fahrten({}, 10, 0, gesamt, t), SQLITE_OK);
  EXPECT_EQ(gesamt, 0);
  EXPECT_TRUE(t.zeilen.empty());
  EXPECT_EQ(l.zeitLesen("2024-05-01T10:00Z", false), "2024-05-01T10:00:00.000Z");
  std::string csv;
  EXPECT_EQ(l.csv({}, csv), SQLITE_OK);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1) << "the header alone";
  EXPECT_FALSE(std::filesystem::exists(kDatei)) << "reading creates nothing";
}

// A thread's reader is kept from request to request, and reads the file
// the name means now: one that came to be after the first read, one
// written since, one put in the place of the first (kept aside as damaged).
TEST(ThreadsReader, ReadsTheFileTheNameMeansNow) {
  TempVerzeichnis verzeichnis;
  auto gesamt = [] {
    int code = SQLITE_ERROR;
    Leser& l = Leser::fuerDiesenThread(kDatei, code);
    EXPECT_EQ(code, SQLITE_OK);
    std::int64_t n = -1;
    Tabelle t;
    EXPECT_EQ(l.fahrten({}, 10, 0, n, t), SQLITE_OK);
    return n;
  };
  auto schreiben = [](Datenbank& db, int minute) {
    const Sitzungskennung k{4711, 99, "lauf"};
    Aenderungen a;
    a.sitzungen = {sitzung(k)};
    a.fahrten = {fahrt(k, minute, 62, 10, 2, 1, 5000, 36.0f)};
    ASSERT_EQ(aenderungenSchreiben(db, a), SQLITE_OK) << db.fehlertext();
  };
  EXPECT_EQ(gesamt(), 0);
  {
    Datenbank db = oeffnen();
    schreiben(db, 0);
    EXPECT_EQ(gesamt(), 1) << "the file came to be";
    schreiben(db, 60);
    EXPECT_EQ(gesamt(), 2) << "written since";
  }
  std::filesystem::rename(kDatei, std::string(kDatei) + ".defekt");
  Datenbank db = oeffnen();
  for (int minute : {0, 60, 120}) schreiben(db, minute);
  EXPECT_EQ(gesamt(), 3) << "another file in its place";
  std::filesystem::remove(kDatei);
  EXPECT_EQ(gesamt(), 0) << "no file";
}

}  // namespace
