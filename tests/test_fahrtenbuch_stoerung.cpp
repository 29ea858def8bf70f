// The logbook's faults, injected at SQLite's VFS (support/GestoerteDatenbank.h)
// or made with real files: a full disk pauses the logbook while the polling
// loop, its record and its checkpoint go on, and nothing is lost once it
// can write again; a power cut loses at most the last interval; a file
// locked by another program is written once it is let go; a damaged file is
// kept aside and a new one started; a file of a newer version is only read.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "GestoerteDatenbank.h"
#include "TempVerzeichnis.h"
#include "Warten.h"
#include "core/Datenmanager.h"
#include "fahrtenbuch/Abfragen.h"
#include "fahrtenbuch/Fahrtenbuch.h"
#include "fahrtenbuch/Schema.h"
#include "fahrtenbuch/Schreiber.h"
#include "simulator/Fahrtbeobachter.h"
#include "simulator/Memory.h"
#include "support/Standin.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr char kDatei[] = "fahrtenbuch.sqlite";
// The interval of the trip being driven, short for the test; the program's
// is 5 s.
constexpr auto kAbstand = 400ms;
constexpr auto kTakt = 20ms;  // between two reports of the synthetic drive

std::string inhalt(const fs::path& pfad) {
  std::ifstream datei(pfad, std::ios::binary);
  std::stringstream s;
  s << datei.rdbuf();
  return s.str();
}

// A drive as the polling loop reports it, one metre and a report every
// kTakt, a stop every 50 m, for a simulator process that does not exist.
struct Fahrer {
  int meter = 0;
  Fahrtstelle stelle;
  Fahrer() {
    stelle.linie = 62;
    stelle.umlauf = 4;
    stelle.trip = 7;
    stelle.fahrplan = 1;
  }
  Durchgangsbericht naechster() {
    ++meter;
    Durchgangsbericht b;
    b.zeit = std::chrono::system_clock::now();
    b.angebunden = true;
    b.prozessId = 0x7FFFFFF0u;
    b.startmarke = 1;
    FahrerakteWerte a{};
    a[0] = meter / 50;
    a[3] = meter;
    b.akte = a;
    b.stelle = stelle;
    return b;
  }
  void fahren(Fahrtbeobachter& buch, std::chrono::milliseconds dauer) {
    const auto ende = std::chrono::steady_clock::now() + dauer;
    while (std::chrono::steady_clock::now() < ende) {
      buch.durchgang(naechster());
      std::this_thread::sleep_for(kTakt);
    }
  }
};

class Stoerung : public ::testing::Test {
 protected:
  std::shared_ptr<Fahrtenbuch> starten() {
    Fahrtenbuch::Einstellungen e;
    e.vfs = GestoerteDatenbank::kName;
    e.abstand = kAbstand;
    e.belegtPause = 100ms;
    e.fehlerPause = 200ms;
    e.melden = [this](const std::string& zeile) {
      const std::lock_guard<std::mutex> halten(sperre_);
      zeilen_.push_back(zeile);
    };
    return std::make_shared<Fahrtenbuch>(e);
  }
  // Whether a console line holding `teil` came within `frist`.
  bool zeileKam(const std::string& teil, std::chrono::milliseconds frist = 3s) {
    return bis(
        [&] {
          const std::lock_guard<std::mutex> halten(sperre_);
          for (const std::string& z : zeilen_)
            if (z.find(teil) != std::string::npos) return true;
          return false;
        },
        frist);
  }
  std::string zeilen() {
    const std::lock_guard<std::mutex> halten(sperre_);
    std::string alle;
    for (const std::string& z : zeilen_) alle += z + "\n";
    return alle;
  }
  // A value of the file as another program reads it; -1 when it cannot.
  static std::int64_t zahl(const std::string& sql) {
    int code = SQLITE_OK;
    Datenbank db = Datenbank::oeffnen(kDatei, SQLITE_OPEN_READWRITE, nullptr, code);
    if (code != SQLITE_OK) return -1;
    // The paused logbook opens the file again every 200 ms; a reader that
    // meets it then waits a moment, as any other program's would.
    db.ausfuehren("PRAGMA busy_timeout = 2000");
    Anweisung a(db, sql);
    return a.code() == SQLITE_OK && a.schritt() == SQLITE_ROW ? a.ganz(0) : -1;
  }

  TempVerzeichnis verzeichnis;
  GestoerteDatenbank platte;

 private:
  std::mutex sperre_;
  std::vector<std::string> zeilen_;
};

// The trips in order, each beginning where the one before ended.
void lueckenlos(std::int64_t anzahl) {
  int code = SQLITE_OK;
  Datenbank db = Datenbank::oeffnen(kDatei, SQLITE_OPEN_READWRITE, nullptr, code);
  Anweisung a(db,
              "SELECT trip, started, ended, start_distance, end_distance FROM trips "
              "ORDER BY started");
  std::int64_t n = 0;
  std::string ende;
  std::int64_t endeMeter = -1;
  while (a.schritt() == SQLITE_ROW) {
    if (n > 0) {
      EXPECT_EQ(std::string(a.text(1)), ende) << "trip " << a.ganz(0);
      EXPECT_EQ(a.ganz(3), endeMeter) << "trip " << a.ganz(0);
    }
    ende = a.nichts(2) ? "" : std::string(a.text(2));
    endeMeter = a.ganz(4);
    ++n;
  }
  EXPECT_EQ(n, anzahl);
}

// With the real polling loop against a driving stand-in: the logbook's file
// refuses every write for seconds; the loop's passes, the record it stores
// and its checkpoint go on as ever; once the disk takes writes again every
// trip driven meanwhile is in the file, without a gap.
TEST_F(Stoerung, AFullDiskPausesTheLogbookAndNothingElse) {
  Standin standin(Standin::Optionen{.fahren = true});
  standin.setze("haltestellen", 1);
  const std::shared_ptr<Fahrtenbuch> buch = starten();
  fahrtbeobachterSetzen(buch);
  Datenmanager::setHaltestellen(-1);
  std::atomic<bool> halt{false};
  std::atomic<int> durchgaenge{0};
  std::thread abfrage([&halt, &durchgaenge] {
    Memory kopie = Memory::getInstance();
    while (!halt) {
      kopie.SpeicherLesenDurchgang();
      ++durchgaenge;
      std::this_thread::sleep_for(200ms);
    }
  });
  ASSERT_TRUE(bis([] { return zahl("SELECT COUNT(*) FROM trips") == 1; }, 10s)) << zeilen();

  platte.platteVoll(true);
  standin.setze("trip", 8);
  std::this_thread::sleep_for(1500ms);
  standin.setze("trip", 9);
  EXPECT_TRUE(zeileKam("logbook: paused, fahrtenbuch.sqlite cannot be written")) << zeilen();
  EXPECT_EQ(Fahrtenbuch::stand().lage, Fahrtenbuch::Lage::pausiert);
  // The loop goes on: passes, the record in the store, and its checkpoint.
  const int vorher = durchgaenge;
  const std::int32_t strecke = Datenmanager::getGefahreneStrecke();
  const std::string punkt = inhalt("savePlugin.cfg.laufend");
  std::this_thread::sleep_for(5500ms);
  EXPECT_GE(durchgaenge - vorher, 20);
  EXPECT_GT(Datenmanager::getGefahreneStrecke(), strecke);
  EXPECT_FALSE(punkt.empty());
  EXPECT_NE(inhalt("savePlugin.cfg.laufend"), punkt) << "the checkpoint stopped";
  EXPECT_EQ(zahl("SELECT COUNT(*) FROM trips"), 1);

  platte.platteVoll(false);
  EXPECT_TRUE(zeileKam("logbook: writing fahrtenbuch.sqlite again")) << zeilen();
  EXPECT_TRUE(bis([] { return zahl("SELECT COUNT(*) FROM trips") == 3; }, 3s));
  halt = true;
  abfrage.join();
  fahrtbeobachterSetzen(nullptr);
  buch->beenden(2s);
  EXPECT_EQ(zahl("SELECT COUNT(*) FROM trips WHERE trip = 8 AND end_reason = 'changed'"), 1);
  lueckenlos(3);
}

// Commands keep coming while the disk is full: what waits in memory stays
// bounded (beyond the bound each is counted in the newest waiting row of
// its kind, said in one line), and once the disk takes writes again every
// command is in the file, counted.
TEST_F(Stoerung, WhileTheLogbookIsPausedWhatWaitsStaysBounded) {
  const std::shared_ptr<Fahrtenbuch> buch = starten();
  platte.platteVoll(true);
  buch->befehl(Steuerbefehl::Fortsetzen, Herkunft::Web, std::chrono::system_clock::now());
  ASSERT_TRUE(zeileKam("logbook: paused, fahrtenbuch.sqlite cannot be written")) << zeilen();
  const std::size_t n = 5 * Buchfuehrung::kHoechstensWartend;
  const auto beginn = std::chrono::system_clock::now();
  for (std::size_t i = 0; i < n; ++i)
    buch->befehl(Steuerbefehl::Pausieren, Herkunft::Port4041, beginn + std::chrono::seconds(2 * i));
  EXPECT_TRUE(zeileKam("events wait to be written")) << zeilen();
  platte.platteVoll(false);
  EXPECT_TRUE(zeileKam("logbook: writing fahrtenbuch.sqlite again")) << zeilen();
  EXPECT_TRUE(bis(
      [&] {
        return zahl("SELECT SUM(count) FROM events WHERE kind = 'pause'") ==
               static_cast<std::int64_t>(n);
      },
      3s));
  EXPECT_LE(zahl("SELECT COUNT(*) FROM events"),
            static_cast<std::int64_t>(Buchfuehrung::kHoechstensWartend + 2));
  buch->beenden(2s);
}

// The machine loses its power while the logbook writes: what its disk holds
// afterwards (only what was synced) has the trip with values at most one
// interval (and a report) old.
TEST_F(Stoerung, APowerCutLosesAtMostTheLastInterval) {
  platte.schreibcacheAn();
  auto buch = starten();
  Fahrer fahrer;
  fahrer.fahren(*buch, 2500ms);
  const int beimAusfall = fahrer.meter;
  platte.stromausfall();
  buch->beenden(0ms);
  buch.reset();
  platte.einschalten();
  const std::int64_t meter = zahl("SELECT end_distance FROM trips WHERE trip = 7");
  ASSERT_GE(meter, 0) << "the trip is lost";
  // One interval of reports, and one more for the write under way.
  const int proIntervall = static_cast<int>(kAbstand / kTakt);
  EXPECT_GE(meter, beimAusfall - 2 * proIntervall);
  EXPECT_LE(meter, beimAusfall);
  EXPECT_EQ(zahl("SELECT COUNT(*) FROM trips WHERE ended IS NULL"), 1);
}

// Another program (a database browser) holds the file's write lock: the
// logbook says so once, goes on taking reports, and writes what waited once
// the lock is let go; readers are served meanwhile.
TEST_F(Stoerung, ALockedFileIsWrittenOnceItIsLetGo) {
  auto buch = starten();
  Fahrer fahrer;
  fahrer.fahren(*buch, 1s);
  ASSERT_TRUE(bis([] { return zahl("SELECT COUNT(*) FROM trips") == 1; }));
  int code = SQLITE_OK;
  Datenbank anderes = Datenbank::oeffnen(kDatei, SQLITE_OPEN_READWRITE, nullptr, code);
  ASSERT_EQ(anderes.ausfuehren("BEGIN EXCLUSIVE"), SQLITE_OK);
  fahrer.stelle.trip = 8;
  fahrer.fahren(*buch, 1s);
  EXPECT_TRUE(zeileKam("logbook: fahrtenbuch.sqlite is locked by another program")) << zeilen();
  EXPECT_EQ(Fahrtenbuch::stand().lage, Fahrtenbuch::Lage::belegt);
  Leser leser = Leser::oeffnen(kDatei, code);
  std::int64_t gesamt = 0;
  Tabelle t;
  EXPECT_EQ(leser.fahrten({}, 10, 0, gesamt, t), SQLITE_OK);
  EXPECT_EQ(gesamt, 1);
  fahrer.stelle.trip = 9;
  fahrer.fahren(*buch, 500ms);
  ASSERT_EQ(anderes.ausfuehren("COMMIT"), SQLITE_OK);
  EXPECT_TRUE(zeileKam("logbook: writing fahrtenbuch.sqlite again")) << zeilen();
  EXPECT_TRUE(bis([] { return zahl("SELECT COUNT(*) FROM trips WHERE ended IS NOT NULL") == 2; }));
  fahrer.fahren(*buch, 2 * kAbstand);
  buch->beenden(1s);
  lueckenlos(3);
}

// A file left by an earlier run: its first pages written over by another
// program, cut short, or no database at all. Each is kept aside as it is,
// and a new file takes the trips.
TEST_F(Stoerung, ADamagedFileIsKeptAsideAndANewOneStarted) {
  // A good file of a few pages first, as an earlier run left it.
  {
    auto buch = starten();
    Fahrer fahrer;
    for (int trip = 1; trip <= 40; ++trip) {
      fahrer.stelle.trip = trip;
      fahrer.fahren(*buch, 3 * kTakt);
    }
    buch->beenden(2s);
  }
  ASSERT_EQ(zahl("SELECT COUNT(*) FROM trips"), 40);
  ASSERT_EQ(zahl("PRAGMA wal_checkpoint(TRUNCATE)"), 0);
  const std::string gut = inhalt(kDatei);
  ASSERT_GT(gut.size(), 4u * 4096);
  struct Fall {
    const char* name;
    std::string bytes;
    const char* beiseite;
  };
  std::string ueberschrieben = gut;
  std::fill(ueberschrieben.begin() + 4096, ueberschrieben.begin() + 3 * 4096, '\x55');
  const std::vector<Fall> faelle = {
      {"no database", std::string(8192, 'x'), "fahrtenbuch.sqlite.defekt"},
      {"pages written over", ueberschrieben, "fahrtenbuch.sqlite.defekt.2"},
      {"cut short", gut.substr(0, 2 * 4096), "fahrtenbuch.sqlite.defekt.3"},
  };
  for (const Fall& f : faelle) {
    std::ofstream(kDatei, std::ios::binary | std::ios::trunc) << f.bytes;
    auto buch = starten();
    EXPECT_TRUE(zeileKam(std::string("logbook: fahrtenbuch.sqlite is damaged"))) << f.name << "\n"
                                                                                 << zeilen();
    EXPECT_TRUE(zeileKam(std::string("kept aside as ") + f.beiseite + ", a new one is started"))
        << f.name << "\n"
        << zeilen();
    EXPECT_TRUE(inhalt(f.beiseite) == f.bytes) << f.name << ": not kept as it was";
    Fahrer fahrer;
    fahrer.fahren(*buch, 3 * kAbstand);
    buch->beenden(2s);
    EXPECT_EQ(zahl("SELECT COUNT(*) FROM trips"), 1) << f.name;
  }
}

// A file of a newer version: read (its trips are shown), never written or
// migrated down, whatever is driven.
TEST_F(Stoerung, AFileOfANewerVersionIsOnlyRead) {
  constexpr int kNeuer = kSchemaVersion + 1;
  {
    auto buch = starten();
    Fahrer fahrer;
    fahrer.fahren(*buch, 3 * kAbstand);
    buch->beenden(2s);
  }
  ASSERT_EQ(zahl("SELECT COUNT(*) FROM trips"), 1);
  {
    int code = SQLITE_OK;
    Datenbank db = Datenbank::oeffnen(kDatei, SQLITE_OPEN_READWRITE, nullptr, code);
    const std::string sql =
        "PRAGMA user_version = " + std::to_string(kNeuer) + "; PRAGMA wal_checkpoint(TRUNCATE)";
    ASSERT_EQ(db.ausfuehren(sql.c_str()), SQLITE_OK);
  }
  const std::string vorher = inhalt(kDatei);
  auto buch = starten();
  EXPECT_TRUE(zeileKam("logbook: fahrtenbuch.sqlite was written by a newer version (schema " +
                       std::to_string(kNeuer) + "); it is shown but not written"))
      << zeilen();
  Fahrer fahrer;
  fahrer.fahren(*buch, 3 * kAbstand);
  fahrer.stelle.trip = 8;
  fahrer.fahren(*buch, 3 * kAbstand);
  EXPECT_EQ(Fahrtenbuch::stand().lage, Fahrtenbuch::Lage::nurLesen);
  buch->beenden(1s);
  EXPECT_EQ(zahl("SELECT COUNT(*) FROM trips"), 1);
  EXPECT_EQ(zahl("SELECT COUNT(*) FROM sessions"), 1);
  EXPECT_EQ(zahl("PRAGMA user_version"), kNeuer);
  EXPECT_TRUE(inhalt(kDatei) == vorher) << "the file was written";
  int code = SQLITE_OK;
  Leser leser = Leser::oeffnen(kDatei, code);
  std::int64_t gesamt = 0;
  Tabelle t;
  EXPECT_EQ(leser.fahrten({}, 10, 0, gesamt, t), SQLITE_OK);
  EXPECT_EQ(gesamt, 1);
}

}  // namespace
