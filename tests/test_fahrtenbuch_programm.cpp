// The logbook of a running server (the polling thread, the logbook and the
// web front of omsi-web-host) beside the stand-in: trips cut by line,
// block and trip while it drives, a new drive, the server killed mid-trip
// and started again, a simulator restarted with its record restored, a
// folder that turns read-only, the CSV read back by Python's csv module,
// the routes' rules, and large answers to a few clients at a time.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

#include "GesperrterOrt.h"
#include "Kindprozess.h"
#include "TempVerzeichnis.h"
#include "VolleDatei.h"
#include "Warten.h"
#include "WebKlient.h"
#include "fahrtenbuch/Datenbank.h"
#include "support/Standin.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Json = nlohmann::json;

namespace {

constexpr char kDatei[] = "fahrtenbuch.sqlite";
// The stand-in's drive: 1.2 m every 100 ms.
constexpr double kMeterJeSekunde = 12;

class Logbuch : public ::testing::Test {
 protected:
  // The host in `ordner` (the test's folder when empty).
  void starten(const std::string& ordner = "") {
    host_.emplace(std::vector<std::string>{OMSI_WEB_HOST, std::to_string(port)}, ordner, true);
    ASSERT_TRUE(bis([&] { return status("/api/state") == 200; }, 10s)) << "web front did not start";
  }
  int status(const std::string& pfad) {
    try {
      return http(port, "GET", pfad).status;
    } catch (const std::exception&) {
      return 0;
    }
  }
  Json get(const std::string& pfad) {
    const HttpAntwort a = http(port, "GET", pfad);
    EXPECT_EQ(a.status, 200) << pfad << ": " << a.koerper;
    return a.status == 200 ? a.json() : Json();
  }
  bool angebunden() {
    try {
      return get("/api/state")["attached"] == true;
    } catch (const std::exception&) {
      return false;
    }
  }
  // The trips, oldest first.
  Json fahrten() {
    Json t = get("/api/logbook/trips?limit=1000")["trips"];
    std::reverse(t.begin(), t.end());
    return t;
  }
  std::size_t beendete() {
    std::size_t n = 0;
    for (const Json& f : fahrten()) n += f["ended"].is_null() ? 0 : 1;
    return n;
  }
  // A value of the file, as another program reads it.
  static std::int64_t zahl(const std::string& sql, const fs::path& ordner = ".") {
    int code = SQLITE_OK;
    Datenbank db =
        Datenbank::oeffnen((ordner / kDatei).string(), SQLITE_OPEN_READWRITE, nullptr, code);
    if (code != SQLITE_OK) return -1;
    db.ausfuehren("PRAGMA busy_timeout = 2000");
    Anweisung a(db, sql);
    return a.code() == SQLITE_OK && a.schritt() == SQLITE_ROW ? a.ganz(0) : -1;
  }
  // Whether the host printed a line that holds `teil` within `frist`.
  bool zeileKam(const std::string& teil, std::chrono::milliseconds frist) {
    const auto ende = std::chrono::steady_clock::now() + frist;
    while (std::chrono::steady_clock::now() < ende) {
      const auto z = host_->zeile(200ms);
      if (z) konsole_ += *z + "\n";
      if (z && z->find(teil) != std::string::npos) return true;
    }
    return false;
  }

  TempVerzeichnis verzeichnis;
  int port = freierPort();
  std::optional<Kindprozess> host_;
  std::string konsole_;
};

Standin fahrender() { return Standin(Standin::Optionen{.fahren = true}); }

// Each trip begins where the one before ended, with its record.
void lueckenlos(const Json& t) {
  for (std::size_t i = 1; i < t.size(); ++i) {
    EXPECT_EQ(t[i]["started"], t[i - 1]["ended"]) << i;
    EXPECT_EQ(t[i]["start_record"], t[i - 1]["end_record"]) << i;
  }
}

TEST_F(Logbuch, TripsAreCutWhereLineBlockOrTripChangeWhileTheStandinDrives) {
  Standin s = fahrender();
  starten();
  ASSERT_TRUE(bis([&] { return angebunden(); }, 5s));
  const std::vector<std::pair<const char*, int>> wechsel = {
      {"trip", 8}, {"umlauf", 5}, {"linie", 5}};
  for (const auto& [name, wert] : wechsel) {
    std::this_thread::sleep_for(1500ms);
    s.setze(name, wert);
  }
  ASSERT_TRUE(bis([&] { return beendete() == 3; }, 5s)) << fahrten().dump(1);
  const Json t = fahrten();
  const int schluessel[][3] = {{62, 4, 7}, {62, 4, 8}, {62, 5, 8}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(t[i]["line"], schluessel[i][0]) << i;
    EXPECT_EQ(t[i]["block"], schluessel[i][1]) << i;
    EXPECT_EQ(t[i]["trip"], schluessel[i][2]) << i;
    EXPECT_EQ(t[i]["end_reason"], "changed") << i;
    EXPECT_GT(t[i]["differences"]["distance"].get<int>(), 0) << i;
    EXPECT_EQ(
        t[i]["differences"]["distance"].get<int>(),
        t[i]["end_record"]["distance"].get<int>() - t[i]["start_record"]["distance"].get<int>());
  }
  lueckenlos(t);
  const Json jetzt = get("/api/logbook/current");
  EXPECT_EQ(jetzt["state"], "writing");
  EXPECT_EQ(jetzt["trip"]["line"], 5);
  EXPECT_EQ(jetzt["trip"]["started"], t[2]["ended"]);
  const Json sitzungen = get("/api/logbook/sessions")["sessions"];
  ASSERT_EQ(sitzungen.size(), 1u);
  EXPECT_EQ(sitzungen[0]["pid"], s.pid());
  EXPECT_TRUE(sitzungen[0]["ended"].is_null());
}

// The stand-in drives (five times as fast: a stop a second): the trip's
// detail holds each stop, which add up to its differences, and its track;
// the CSV of stops has a row for each; a line of one trip is not ranked.
TEST_F(Logbuch, TheDriveGivesStopsAndATrackThatTheTripAndItsLineShow) {
  Standin s(Standin::Optionen{.fahren = true, .tempo = 5});
  starten();
  ASSERT_TRUE(bis([&] { return angebunden(); }, 5s));
  std::this_thread::sleep_for(11s);
  s.setze("trip", 8);
  ASSERT_TRUE(bis([&] { return beendete() == 1; }, 5s)) << fahrten().dump(1);
  const Json t = fahrten()[0];
  const Json d = get("/api/logbook/trips/" + std::to_string(t["id"].get<int>()));
  const Json& halte = d["stops"];
  // Each stop a row of its own, not only those of the trip's writes every 5 s.
  ASSERT_GE(halte.size(), 5u) << d.dump(1);
  int bedient = 0, spaet = 0, frueh = 0;
  for (const Json& h : halte) {
    bedient += h["served"].get<int>();
    spaet += h["late"].get<int>();
    frueh += h["early"].get<int>();
    EXPECT_EQ(h["late_so_far"], spaet);
    EXPECT_GT(h["gap_s"].get<double>(), 0);
    EXPECT_EQ(h["position"]["tile"].is_number(), true);
  }
  EXPECT_EQ(bedient, t["differences"]["stops"]);
  EXPECT_EQ(spaet, t["differences"]["late"]);
  EXPECT_EQ(frueh, t["differences"]["early"]);
  EXPECT_GT(spaet, 0);
  // A point at the start, then one every 5 s: the bus never stood.
  const Json& spur = d["track"];
  ASSERT_GE(spur.size(), 2u) << d.dump(1);
  EXPECT_LE(spur.size(), 4u) << d.dump(1);
  EXPECT_EQ(spur[0]["time"], t["started"]);
  for (std::size_t i = 1; i < spur.size(); ++i)
    EXPECT_GE(spur[i]["time"].get<std::string>(), spur[i - 1]["time"].get<std::string>());
  const Json linie = get("/api/logbook/lines/62/stops");
  EXPECT_EQ(linie["trips"], 1);
  EXPECT_EQ(linie["enough_trips"], false);
  EXPECT_TRUE(linie["stops"].empty());
  const HttpAntwort csv = http(port, "GET", "/api/logbook/stops.csv?line=62");
  ASSERT_EQ(csv.status, 200);
  EXPECT_EQ(static_cast<std::size_t>(std::count(csv.koerper.begin(), csv.koerper.end(), '\n')),
            halte.size() + 1);
}

TEST_F(Logbuch, ANewDriveStartsANewTripAndNoDifferenceGoesBelowZero) {
  Standin s;
  FahrerakteWerte akte{};
  akte[0] = 30;
  akte[3] = 3000;
  akte[4] = 2;
  akte[9] = 50;
  s.setzeAkte(akte);
  starten();
  ASSERT_TRUE(bis([&] { return get("/api/state")["record"]["stops"] == 30; }, 5s));
  akte[0] = 31;
  akte[3] = 3100;
  s.setzeAkte(akte);
  std::this_thread::sleep_for(600ms);
  // The simulator begins a new drive: every count back at zero.
  s.setzeAkte(FahrerakteWerte{});
  std::this_thread::sleep_for(600ms);
  FahrerakteWerte neu{};
  neu[0] = 1;
  neu[3] = 50;
  s.setzeAkte(neu);
  std::this_thread::sleep_for(600ms);
  s.toeten();
  ASSERT_TRUE(bis([&] { return beendete() == 2; }, 5s)) << fahrten().dump(1);
  const Json t = fahrten();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0]["end_reason"], "new_drive");
  EXPECT_EQ(t[0]["end_record"]["distance"], 3100);
  EXPECT_EQ(t[0]["differences"]["stops"], 1);
  EXPECT_EQ(t[1]["start_record"]["distance"], 0);
  EXPECT_EQ(t[1]["differences"]["distance"], 50);
  EXPECT_EQ(t[1]["end_reason"], "session_ended");
  for (const Json& f : t)
    for (const auto& [name, wert] : f["differences"].items())
      EXPECT_GE(wert.get<double>(), 0) << name;
  EXPECT_EQ(get("/api/logbook/sessions")["sessions"][0]["ended"], "closed");
}

// The server killed mid-trip: the trip is in the file with values at most
// one interval (5 s) and a pass old; started again beside the same
// simulator it closes that trip as ended unexpectedly, with those values,
// goes on in the same session with a new trip, and writes nothing twice.
TEST_F(Logbuch, KilledMidTripTheTripIsKeptAndClosedAsUnexpectedOnTheNextStart) {
  Standin s = fahrender();
  starten();
  ASSERT_TRUE(bis(
      [&] { return fahrten().size() == 1 && fahrten()[0]["updated"] != fahrten()[0]["started"]; },
      10s));
  std::this_thread::sleep_for(2500ms);
  const int meter = s.liesInt("gefahreneStrecke");
  host_->beenden(SIGKILL);
  const std::int64_t gespeichert = zahl("SELECT end_distance FROM trips WHERE ended IS NULL");
  ASSERT_GE(gespeichert, 0) << "no open trip in the file";
  EXPECT_GE(gespeichert, meter - kMeterJeSekunde * 5.5);
  EXPECT_LE(gespeichert, meter);
  const std::int64_t vorher = zahl("SELECT id FROM trips");

  starten();
  ASSERT_TRUE(bis([&] { return fahrten().size() == 2; }, 10s)) << fahrten().dump(1);
  const Json t = fahrten();
  EXPECT_EQ(t[0]["id"], vorher);
  EXPECT_EQ(t[0]["end_reason"], "unexpected");
  EXPECT_EQ(t[0]["ended"], t[0]["updated"]);
  EXPECT_EQ(t[0]["end_record"]["distance"], gespeichert);
  EXPECT_TRUE(t[1]["ended"].is_null());
  EXPECT_GE(t[1]["started"].get<std::string>(), t[0]["ended"].get<std::string>());
  EXPECT_EQ(zahl("SELECT COUNT(*) FROM sessions"), 1);
  EXPECT_EQ(zahl("SELECT COUNT(*) FROM sessions WHERE ended IS NULL"), 1);
}

// The simulator closed (its record saved) and started again (the record
// restored into it): the new session's trip counts from the restored
// record, not from zero.
TEST_F(Logbuch, AfterASimulatorRestartTheTripCountsFromTheRestoredRecord) {
  FahrerakteWerte akte{};
  akte[0] = 40;
  akte[1] = 4;
  akte[3] = 4000;
  akte[9] = 100;
  std::optional<Standin> erster(std::in_place);
  erster->setzeAkte(akte);
  starten();
  ASSERT_TRUE(bis([&] { return get("/api/state")["record"]["stops"] == 40; }, 5s));
  akte[0] = 42;
  akte[3] = 4200;
  erster->setzeAkte(akte);
  std::this_thread::sleep_for(600ms);
  erster.reset();
  ASSERT_TRUE(bis([] { return fs::exists("savePlugin.cfg"); }, 5s));

  Standin zweiter;
  ASSERT_TRUE(bis([&] { return zweiter.liesInt("haltestellen") == 42; }, 5s)) << "not restored";
  akte[0] = 45;
  akte[3] = 4500;
  zweiter.setzeAkte(akte);
  std::this_thread::sleep_for(600ms);
  zweiter.toeten();
  ASSERT_TRUE(bis([&] { return beendete() == 2; }, 5s)) << fahrten().dump(1);
  const Json t = fahrten();
  EXPECT_NE(t[0]["session"], t[1]["session"]);
  EXPECT_EQ(t[0]["differences"]["stops"], 2);
  EXPECT_EQ(t[1]["start_record"]["stops"], 42);
  EXPECT_EQ(t[1]["start_record"]["distance"], 4200);
  EXPECT_EQ(t[1]["differences"]["stops"], 3);
  EXPECT_EQ(t[1]["differences"]["distance"], 300);
}

// A folder that refuses files (a read-only mount): the logbook says so
// once and pauses, the server goes on serving fresh values, and once the
// folder takes files again what was driven meanwhile is written, from the
// first pass on. (A mount with files open for writing cannot be made
// read-only; a full disk beside open files is the VFS test's.)
TEST_F(Logbuch, AReadOnlyFolderPausesTheLogbookAndTheServerGoesOn) {
  EigenesDateisystem platte(verzeichnis.pfad() / "platte", "size=4m");
  if (!platte.gemountet()) GTEST_SKIP() << "a tmpfs of its own needs root";
  ASSERT_TRUE(platte.nurLesen(true));
  Standin s = fahrender();
  s.setze("haltestellen", 1);
  starten((verzeichnis.pfad() / "platte").string());
  ASSERT_TRUE(bis([&] { return angebunden(); }, 5s));
  EXPECT_TRUE(zeileKam("logbook: paused, fahrtenbuch.sqlite cannot be written", 5s)) << konsole_;
  const int vorher = get("/api/state")["record"]["distance"];
  std::this_thread::sleep_for(1s);
  const Json zustand = get("/api/state");
  EXPECT_EQ(zustand["attached"], true);
  EXPECT_GT(zustand["record"]["distance"].get<int>(), vorher);
  EXPECT_LT(zustand["age_ms"].get<int>(), 1000);
  EXPECT_EQ(get("/api/logbook/current")["state"], "paused");
  // The page and the tray learn it as a notice, with SQLite's word for it.
  const Json hinweise = zustand["notices"];
  ASSERT_EQ(hinweise.size(), 1u) << hinweise;
  EXPECT_EQ(hinweise[0]["code"], "logbook_paused");
  EXPECT_EQ(hinweise[0]["subject"], "fahrtenbuch.sqlite");
  const std::string ursache = hinweise[0]["cause"];
  EXPECT_TRUE(ursache.starts_with("open: ") || ursache.starts_with("write: ")) << ursache;
  EXPECT_EQ(get("/api/diagnose")["logbook"]["cause"], ursache);
  // A trip ends while nothing can be written.
  const Json vorher7 = get("/api/logbook/current")["trip"];
  s.setze("trip", 8);
  std::this_thread::sleep_for(1s);
  ASSERT_TRUE(platte.nurLesen(false));
  EXPECT_TRUE(zeileKam("logbook: writing fahrtenbuch.sqlite again", 15s)) << konsole_;
  ASSERT_TRUE(bis([&] { return beendete() == 1; }, 5s));
  const Json t = fahrten();
  EXPECT_EQ(t[0]["trip"], 7);
  EXPECT_EQ(t[0]["started"], vorher7["started"]) << "the trip from before is not whole";
  EXPECT_EQ(t[0]["end_reason"], "changed");
  EXPECT_EQ(get("/api/logbook/current")["trip"]["started"], t[0]["ended"]);
  EXPECT_EQ(get("/api/logbook/current")["state"], "writing");
  EXPECT_EQ(get("/api/state")["notices"], Json::array());
}

// Values that are not numbers (NaN, infinities: a simulator's memory may
// hold them) never pause the logbook: each is taken as the last finite value
// of its line, a trip that ends while one is read is written with the rest,
// and the trips after it are written as ever.
TEST_F(Logbuch, ValuesThatAreNotFiniteNeverPauseTheLogbook) {
  Standin s;
  FahrerakteWerte akte{};
  akte[0] = 10;
  akte[3] = 1000;
  akte[9] = 50;
  s.setzeAkte(akte);
  s.setze("x", 20.5);
  starten();
  ASSERT_TRUE(bis([&] { return get("/api/state")["record"]["stops"] == 10; }, 5s));
  s.setze("haltestellen", 11);
  s.setze("einnahmen", "nan");
  s.setze("x", "nan");
  std::this_thread::sleep_for(600ms);
  // The trip ends while takings and position are no numbers.
  s.setze("trip", 8);
  std::this_thread::sleep_for(600ms);
  for (const char* wert : {"inf", "-inf"}) {
    s.setze("einnahmen", wert);
    s.setze("haltestellen", s.liesInt("haltestellen") + 1);
    std::this_thread::sleep_for(600ms);
  }
  s.setze("einnahmen", 53.5);
  s.setze("x", 30.25);
  std::this_thread::sleep_for(600ms);
  s.setze("trip", 9);
  ASSERT_TRUE(bis([&] { return beendete() == 2; }, 5s)) << fahrten().dump(1);
  const Json t = fahrten();
  EXPECT_EQ(t[0]["differences"]["stops"], 1);
  EXPECT_EQ(t[0]["differences"]["takings"], 0);
  EXPECT_EQ(t[0]["end_record"]["takings"], 50);
  EXPECT_EQ(t[0]["end_position"]["x"], 20.5);
  EXPECT_EQ(t[1]["differences"]["stops"], 2);
  EXPECT_EQ(t[1]["differences"]["takings"], 3.5);
  EXPECT_EQ(t[1]["end_position"]["x"], 30.25);
  EXPECT_EQ(get("/api/logbook/current")["state"], "writing");
  EXPECT_TRUE(zeileKam("logbook: takings read as nan", 2s)) << konsole_;
  zeileKam("no such line", 500ms);
  EXPECT_EQ(konsole_.find("paused"), std::string::npos) << konsole_;
}

// A client that sends the same command over and over (here 20,000 pauses
// on one keep-alive connection, a hundred at a time) leaves a row per
// second in the file, each with how often it came in it, not a row each.
TEST_F(Logbuch, RepeatedCommandsLeaveARowPerSecondWithTheirCount) {
  starten();
  const int fd = tcpVerbinden(port);
  const std::string anfrage =
      "POST /api/pause HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
      "\r\nContent-Length: 0\r\n\r\n";
  std::string hundert;
  for (int i = 0; i < 100; ++i) hundert += anfrage;
  constexpr int kAnzahl = 20000;
  const auto beginn = std::chrono::steady_clock::now();
  std::string puffer;
  int beantwortet = 0;
  for (int gesendet = 0; gesendet < kAnzahl; gesendet += 100) {
    ASSERT_EQ(::send(fd, hundert.data(), hundert.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(hundert.size()));
    while (beantwortet < gesendet + 100) {
      const std::size_t ende = puffer.find("\r\n\r\n");
      const std::size_t laenge = puffer.find("Content-Length: ");
      if (ende != std::string::npos && laenge < ende) {
        const std::size_t koerper = std::stoul(puffer.substr(laenge + 16));
        if (puffer.size() >= ende + 4 + koerper) {
          ASSERT_EQ(puffer.rfind("HTTP/1.1 2", 0), 0u) << puffer.substr(0, ende);
          puffer.erase(0, ende + 4 + koerper);
          ++beantwortet;
          continue;
        }
      }
      char stueck[65536];
      pollfd p{fd, POLLIN, 0};
      ASSERT_EQ(::poll(&p, 1, 10000), 1) << beantwortet << " answered";
      const ssize_t n = ::recv(fd, stueck, sizeof stueck, 0);
      ASSERT_GT(n, 0) << beantwortet << " answered";
      puffer.append(stueck, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  const auto sekunden =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - beginn)
          .count();
  ASSERT_TRUE(bis([&] { return zahl("SELECT SUM(count) FROM events") == kAnzahl; }, 10s))
      << zahl("SELECT SUM(count) FROM events");
  EXPECT_LE(zahl("SELECT COUNT(*) FROM events"), sekunden + 1);
  EXPECT_EQ(zahl("SELECT COUNT(*) FROM events WHERE kind <> 'pause' OR source <> 'web'"), 0);
  EXPECT_TRUE(zeileKam("logbook: pause from web repeated within a second", 2s)) << konsole_;
}

// The CSV, read by a real CSV reader, holds every value of the JSON: the
// trips the server wrote, and one with values at the edges of their types
// put into the file by another program.
TEST_F(Logbuch, TheCsvReadBackByPythonsCsvModuleHoldsEveryValueOfTheJson) {
  Standin s = fahrender();
  starten();
  ASSERT_TRUE(bis([&] { return angebunden(); }, 5s));
  std::this_thread::sleep_for(1500ms);
  s.setze("trip", 8);
  std::this_thread::sleep_for(1500ms);
  s.setze("trip", 9);
  ASSERT_TRUE(bis([&] { return beendete() == 2; }, 5s));
  {
    int code = SQLITE_OK;
    Datenbank db = Datenbank::oeffnen(kDatei, SQLITE_OPEN_READWRITE, nullptr, code);
    db.ausfuehren("PRAGMA busy_timeout = 5000");
    std::string sql =
        "INSERT INTO sessions (pid, start_mark, system_run, first_seen, last_seen, ended) "
        "VALUES (1, 2, 'x', '2024-05-01T10:00:00.000Z', '2024-05-01T11:00:00.000Z', 'gone');"
        "INSERT INTO trips (session_id, started, ended, updated, end_reason, line, block, trip, "
        "timetable, start_x, start_y, start_tile, end_x, end_y, end_tile";
    std::string werte =
        "(last_insert_rowid(), '2024-05-01T10:00:00.000Z', '2024-05-01T10:59:59.999Z', "
        "'2024-05-01T10:59:59.999Z', 'unexpected', 2147483647, -2147483648, 0, 0, "
        "-0.10000000149011612, 299.99996948242188, -7, 1e-45, 3.4028234663852886e38, 2147483647";
    for (const FahrerakteFeld& f : kFahrerakte) {
      for (const char* wann : {"start_", "end_"}) {
        sql += std::string(", ") + wann + std::string(f.schluessel);
        werte += f.art == Zaehlerart::Int ? ", -2147483648" : ", 0.1000000014901161";
      }
      if (f.weise == Zaehlweise::Laufend) {
        sql += ", " + std::string(f.schluessel);
        werte += f.art == Zaehlerart::Int ? ", 2147483647" : ", 123456.703125";
      }
    }
    ASSERT_EQ(db.ausfuehren((sql + ") VALUES " + werte + ")").c_str()), SQLITE_OK)
        << db.fehlertext();
  }
  const HttpAntwort json = http(port, "GET", "/api/logbook/trips?limit=1000");
  const HttpAntwort csv = http(port, "GET", "/api/logbook/trips.csv");
  ASSERT_EQ(csv.status, 200);
  EXPECT_NE(csv.kopf.find("Content-Type: text/csv; charset=utf-8"), std::string::npos) << csv.kopf;
  EXPECT_NE(csv.kopf.find("Content-Disposition: attachment; filename=\"logbook.csv\""),
            std::string::npos)
      << csv.kopf;
  std::ofstream("trips.json", std::ios::binary) << json.koerper;
  std::ofstream("trips.csv", std::ios::binary) << csv.koerper;
  const std::string befehl = std::string("python3 ") + OMSI_CSV_PRUEFEN + " trips.json trips.csv";
  const int ergebnis = std::system(befehl.c_str());
  EXPECT_TRUE(WIFEXITED(ergebnis) && WEXITSTATUS(ergebnis) == 0) << befehl;
  const Json alle = json.json();
  std::size_t eingefuegt = 0;
  for (const Json& f : alle["trips"]) eingefuegt += f["line"] == 2147483647 ? 1 : 0;
  EXPECT_EQ(eingefuegt, 1u);
}

// Another program (a database browser, a script) opens the file beside the
// running server, writes and closes it, while the page reads it: the
// server's lock on the file must hold throughout, or that program, taking
// itself for the last one, would fold the log into the file and delete the
// shared index under the server's feet.
TEST_F(Logbuch, AnotherProgramWritingTheFileBesideTheServerBreaksNothing) {
  Standin s = fahrender();
  starten();
  ASSERT_TRUE(bis([&] { return fahrten().size() == 1; }, 10s));
  for (int i = 0; i < 3; ++i) {
    // The server reads the file between the other program's writes.
    EXPECT_EQ(status("/api/logbook/trips"), 200);
    {
      int code = SQLITE_OK;
      Datenbank db = Datenbank::oeffnen(kDatei, SQLITE_OPEN_READWRITE, nullptr, code);
      db.ausfuehren("PRAGMA busy_timeout = 5000");
      ASSERT_EQ(db.ausfuehren(("INSERT INTO sessions (pid, start_mark, system_run, first_seen, "
                               "last_seen, ended) VALUES (1, " +
                               std::to_string(i) + ", 'x', 'a', 'a', 'gone')")
                                  .c_str()),
                SQLITE_OK)
          << db.fehlertext();
    }
    EXPECT_TRUE(fs::exists("fahrtenbuch.sqlite-shm")) << "the shared index was deleted";
    s.setze("trip", 8 + i);
    std::this_thread::sleep_for(500ms);
  }
  ASSERT_TRUE(bis([&] { return status("/api/logbook/trips") == 200 && beendete() == 3; }, 5s))
      << http(port, "GET", "/api/logbook/trips").koerper;
  EXPECT_EQ(zahl("SELECT COUNT(*) FROM sessions"), 4);
  int code = SQLITE_OK;
  Datenbank db = Datenbank::oeffnen(kDatei, SQLITE_OPEN_READWRITE, nullptr, code);
  Anweisung pruefung(db, "PRAGMA integrity_check");
  ASSERT_EQ(pruefung.schritt(), SQLITE_ROW);
  EXPECT_EQ(pruefung.text(0), "ok");
}

TEST_F(Logbuch, TheRoutesFollowTheWebFrontsRules) {
  starten();
  struct Fall {
    std::string anfrage;
    int status;
    const char* fehler;
  };
  const std::string eigen = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  const std::vector<Fall> faelle = {
      {"GET /api/logbook/trips HTTP/1.1\r\nHost: evil.example\r\n", 403, "forbidden"},
      {"GET /api/logbook/trips.csv HTTP/1.1\r\nHost: evil.example\r\n", 403, "forbidden"},
      {"GET /api/logbook/trips?from=yesterday HTTP/1.1\r\n" + eigen, 400,
       "from: not a date or an ISO 8601 time"},
      {"GET /api/logbook/trips?limit=0 HTTP/1.1\r\n" + eigen, 400,
       "limit: not a whole number in range"},
      {"GET /api/logbook/lines?line=x HTTP/1.1\r\n" + eigen, 400,
       "line: not a whole number in range"},
      {"GET /api/logbook/trips/999 HTTP/1.1\r\n" + eigen, 404, "no such trip"},
      {"GET /api/logbook/trips/12x HTTP/1.1\r\n" + eigen, 404, "not found"},
      {"GET /api/logbook/lines/6x/stops HTTP/1.1\r\n" + eigen, 404, "not found"},
      {"POST /api/logbook/trips HTTP/1.1\r\n" + eigen + "Content-Length: 0\r\n", 404, "not found"},
  };
  for (const Fall& f : faelle) {
    const HttpAntwort a = httpRoh(port, f.anfrage + "Connection: close\r\n\r\n");
    EXPECT_EQ(a.status, f.status) << f.anfrage;
    EXPECT_EQ(a.json(), (Json{{"ok", false}, {"error", f.fehler}})) << f.anfrage;
  }
  const HttpAntwort kopf = http(port, "HEAD", "/api/logbook/trips");
  EXPECT_EQ(kopf.status, 200);
  EXPECT_TRUE(kopf.koerper.empty());
  for (const char* pfad : {"/logbook", "/fahrtenbuch.js", "/sprache.js", "/fahrtenbuch.css",
                           "/api/logbook/sessions", "/api/logbook/days"})
    EXPECT_EQ(status(pfad), 200) << pfad;
  // No file yet: an empty logbook, none created by reading it.
  EXPECT_EQ(get("/api/logbook/trips")["total"], 0);
  EXPECT_FALSE(fs::exists(kDatei));
}

}  // namespace

// Large answers (here the CSV of 2,000 trips, about 600 KB) go to a few
// connections at a time: four clients that ask for it and never read hold
// the places while they are connected, a fifth is told to come back
// (503 with Retry-After) instead of the front holding yet another copy,
// and once they have gone the CSV is served whole again.
TEST_F(Logbuch, LargeAnswersGoToAFewClientsAtATimeTheRestAreToldToComeBack) {
  volleDateiSchreiben(kDatei, 2000);
  starten();
  const std::string anfrage =
      "GET /api/logbook/trips.csv HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
  std::vector<int> langsame;
  for (int i = 0; i < 4; ++i) {
    langsame.push_back(tcpVerbinden(port, 1024));
    ASSERT_EQ(::send(langsame.back(), anfrage.data(), anfrage.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(anfrage.size()));
    // Its answer has begun: the place is taken.
    pollfd p{langsame.back(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 10000), 1) << "no answer to slow client " << i;
  }
  const HttpAntwort abgewiesen = http(port, "GET", "/api/logbook/trips.csv");
  EXPECT_EQ(abgewiesen.status, 503);
  EXPECT_NE(abgewiesen.kopf.find("Retry-After: 5"), std::string::npos) << abgewiesen.kopf;
  EXPECT_EQ(abgewiesen.json(), (Json{{"ok", false}, {"error", "too many large answers at once"}}));
  // Small answers are not held up.
  EXPECT_EQ(get("/api/logbook/trips?limit=1")["total"], 2000);

  for (const int fd : langsame) ::close(fd);
  HttpAntwort csv;
  EXPECT_TRUE(bis(
      [&] {
        csv = http(port, "GET", "/api/logbook/trips.csv");
        return csv.status == 200;
      },
      5s));
  EXPECT_EQ(std::count(csv.koerper.begin(), csv.koerper.end(), '\n'), 2001);
}
