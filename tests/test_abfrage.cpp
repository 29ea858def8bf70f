// Passes of the polling loop against a running stand-in simulator, in a
// temporary working directory: counter step, driver record save and
// restore, control step.
#include <gtest/gtest.h>

#include <filesystem>

#include "GesperrterOrt.h"
#include "TempVerzeichnis.h"
#include "core/Datenmanager.h"
#include "files/Fahrerakte.h"
#include "platform/Fehler.h"
#include "simulator/Fahrtbeobachter.h"
#include "simulator/Memory.h"
#include "simulator/Orte.h"
#include "support/Standin.h"

namespace fs = std::filesystem;
using D = Datenmanager;

namespace {

constexpr char kDatei[] = "savePlugin.cfg";

// A record whose every line differs: 101, 102, ..., einnahmen 12.5,
// fahrstil 0.75.
FahrerakteWerte musterRecord(double basis) {
  FahrerakteWerte w{};
  for (int i = 0; i < kFahrerakteZeilen; ++i) w[i] = basis + i;
  w[9] = 12.5;
  w[14] = 0.75;
  return w;
}

class Abfrage : public ::testing::Test {
 protected:
  void SetUp() override {
    D::setHaltestellen(-1);
    schleife.SpeicherLesenDurchgang();  // attaches and takes the first record
    ASSERT_TRUE(schleife.angebunden());
  }
  TempVerzeichnis verzeichnis;
  Standin standin;
  Memory schleife = Memory::getInstance();
};

TEST_F(Abfrage, APassStoresTheFifteenCountersInRecordOrder) {
  standin.setzeAkte(musterRecord(101));
  standin.setze("fahrstil", 0.1);
  schleife.SpeicherLesenDurchgang();
  FahrerakteWerte erwartet = musterRecord(101);
  erwartet[14] = static_cast<float>(0.1);
  EXPECT_EQ(fahrerakteAusStore(), erwartet);
  EXPECT_EQ(D::getFahrstil(), 0.1f);
}

TEST_F(Abfrage, ProbeValues) {
  struct Fall {
    std::int32_t probe;
    bool gespeichert;
  };
  const Fall faelle[] = {{1000001, false}, {1000000, true}, {-5, true}, {0, false}, {5, true}};
  for (const Fall& f : faelle) {
    standin.setzeAkte(musterRecord(101));
    standin.setze("haltestellen", f.probe);
    D::setHaltestellen(-1);
    D::setUnfaelle(0);
    D::setSollPausieren(1);
    standin.setze("pause", 0);
    schleife.SpeicherLesenDurchgang();
    EXPECT_EQ(D::getHaltestellen(), f.gespeichert ? f.probe : -1) << f.probe;
    EXPECT_EQ(D::getUnfaelle(), f.gespeichert ? 105 : 0) << f.probe;
    // The attachment holds (rebuilt at once above the limit) and the
    // control step ran.
    EXPECT_TRUE(schleife.angebunden()) << f.probe;
    EXPECT_EQ(standin.liesInt("pause"), 1) << f.probe;
  }
}

TEST_F(Abfrage, AValidRecordIsStoredEvenWhenTheStopCountEqualsTheLateCount) {
  standin.setzeAkte(musterRecord(101));
  standin.setze("haltestellen", 5);
  standin.setze("haltestellenzuSpaet", 5);
  schleife.SpeicherLesenDurchgang();
  EXPECT_EQ(D::getHaltestellen(), 5);
  EXPECT_EQ(D::getHaltestellenzuSpaet(), 5);
  EXPECT_EQ(D::getUnfaelle(), 105);
}

// What the observer of the drive (the logbook) hears of each pass.
struct Mitschrift : Fahrtbeobachter {
  std::vector<Durchgangsbericht> berichte;
  void durchgang(const Durchgangsbericht& b) override { berichte.push_back(b); }
  void befehl(Steuerbefehl, Herkunft, std::chrono::system_clock::time_point) override {}
};

TEST_F(Abfrage, EveryPassReportsItsRecordWithLineBlockTripAndPosition) {
  const auto mitschrift = std::make_shared<Mitschrift>();
  fahrtbeobachterSetzen(mitschrift);
  const std::vector<std::pair<const char*, double>> stelle = {
      {"linie", 5}, {"umlauf", 2}, {"trip", 14}, {"fahrplanaktivInt", 1},
      {"x", 12.5},  {"y", -3.25},  {"kachel", 7}};
  for (const auto& [name, wert] : stelle) standin.setze(name, wert);
  standin.setzeAkte(musterRecord(101));
  schleife.SpeicherLesenDurchgang();
  ASSERT_EQ(mitschrift->berichte.size(), 1u);
  const Durchgangsbericht& b = mitschrift->berichte[0];
  EXPECT_TRUE(b.angebunden);
  EXPECT_EQ(b.prozessId, static_cast<std::uint32_t>(standin.pid()));
  EXPECT_NE(b.startmarke, 0u);
  ASSERT_TRUE(b.akte.has_value());
  EXPECT_EQ(*b.akte, musterRecord(101));
  ASSERT_TRUE(b.stelle.has_value());
  EXPECT_EQ(b.stelle->linie, 5);
  EXPECT_EQ(b.stelle->umlauf, 2);
  EXPECT_EQ(b.stelle->trip, 14);
  EXPECT_EQ(b.stelle->fahrplan, 1);
  EXPECT_EQ(b.stelle->x, 12.5f);
  EXPECT_EQ(b.stelle->y, -3.25f);
  EXPECT_EQ(b.stelle->kachel, 7);
  EXPECT_FALSE(b.schluss);
  // A drive before its first stop: its counts are reported (the trip
  // counts from them) though the store keeps the last record.
  FahrerakteWerte neu{};
  neu[3] = 40;
  standin.setzeAkte(neu);
  schleife.SpeicherLesenDurchgang();
  ASSERT_TRUE(mitschrift->berichte.back().akte.has_value());
  EXPECT_EQ(*mitschrift->berichte.back().akte, neu);
  EXPECT_EQ(D::getHaltestellen(), 101);
  // The simulator gone: not attached, nothing of it.
  standin.toeten();
  schleife.SpeicherLesenDurchgang();
  schleife.SpeicherLesenDurchgang();
  EXPECT_FALSE(mitschrift->berichte.back().angebunden);
  EXPECT_FALSE(mitschrift->berichte.back().akte.has_value());
  EXPECT_FALSE(mitschrift->berichte.back().stelle.has_value());
  fahrtbeobachterSetzen(nullptr);
}

TEST_F(Abfrage, AnErrorCodeLeftFromEarlierDoesNotCountAsAFailure) {
  standin.setzeAkte(musterRecord(101));
  schleife.SpeicherLesenDurchgang();
  standin.setze("unfaelle", 999);
  plattform::letztenFehlerSetzen(plattform::kTeilkopie);
  schleife.SpeicherLesenDurchgang();
  EXPECT_EQ(D::getUnfaelle(), 999);
  EXPECT_TRUE(schleife.angebunden());
  EXPECT_FALSE(fs::exists(kDatei));
}

TEST_F(Abfrage, AnUnreadableBlockSavesThePreviousRecordAndKeepsTheSimulatorAttached) {
  // The early count is read last; a failed probe must not take it (0 here)
  // for the stop count.
  for (const double frueh : {103.0, 0.0}) {
    standin.befehl("zaehler lesbar");
    FahrerakteWerte record = musterRecord(101);
    record[2] = frueh;
    standin.setzeAkte(record);
    schleife.SpeicherLesenDurchgang();
    schleife.SpeicherLesenDurchgang();
    ASSERT_EQ(fahrerakteAusStore(), record);
    standin.befehl("zaehler unlesbar");
    schleife.SpeicherLesenDurchgang();
    EXPECT_EQ(fahrerakteAusStore(), record) << frueh;
    EXPECT_TRUE(schleife.angebunden()) << frueh;  // attached anew, for the control step
    EXPECT_EQ(dateiInhalt(kDatei), fahrerakteText(record)) << frueh;
    fs::remove(kDatei);
  }
}

TEST_F(Abfrage, ABlockThatBecomesUnreadableInTheMiddleOfAPassStoresNothingOfIt) {
  standin.setzeAkte(musterRecord(101));
  schleife.SpeicherLesenDurchgang();
  const FahrerakteWerte gespeichert = fahrerakteAusStore();
  // Point the root 0x40 bytes before the end of the block's page: the first
  // places read fine, the later ones lie on the unmapped page after it.
  const auto ort = std::stoul(standin.befehl("adresse haltestellen").substr(3), nullptr, 16);
  const auto wurzel = static_cast<std::uint32_t>((ort | 0xFFF) + 1 - 0x40);
  standin.befehl("zaehlerwurzel " + std::to_string(wurzel));
  schleife.writeMemoryInt1Offset(orte::kZaehlerWurzel, 0x20, 7);  // a plausible probe
  schleife.writeMemoryInt1Offset(orte::kZaehlerWurzel, 0x2C, 4444);
  schleife.SpeicherLesenDurchgang();
  EXPECT_EQ(fahrerakteAusStore(), gespeichert);
  EXPECT_TRUE(schleife.angebunden());
  EXPECT_EQ(dateiInhalt(kDatei), fahrerakteText(gespeichert));
}

TEST_F(Abfrage, ASavedRecordIsRestoredDeletedAndStoredInOnePass) {
  standin.setzeAkte(FahrerakteWerte{});
  const FahrerakteWerte record = musterRecord(201);
  dateiSchreiben(kDatei, fahrerakteText(record));
  schleife.SpeicherLesenDurchgang();
  EXPECT_EQ(standin.liesAkte(), record);
  EXPECT_FALSE(fs::exists(kDatei));
  EXPECT_EQ(fahrerakteAusStore(), record);
}

TEST_F(Abfrage, ARecordForABlockThatIsNotThereYetWaitsForIt) {
  const FahrerakteWerte record = musterRecord(301);
  dateiSchreiben(kDatei, fahrerakteText(record));
  for (const char* zustand : {"zaehlerwurzel 0", "zaehler unlesbar", "zaehler gesperrt"}) {
    standin.befehl(zustand);
    schleife.SpeicherLesenDurchgang();
    schleife.SpeicherLesenDurchgang();
    EXPECT_EQ(dateiInhalt(kDatei), fahrerakteText(record)) << zustand;
  }
  standin.befehl("zaehler lesbar");
  for (int i = 0; i < 3 && fs::exists(kDatei); ++i) schleife.SpeicherLesenDurchgang();
  EXPECT_FALSE(fs::exists(kDatei));
  EXPECT_EQ(standin.liesAkte(), record);
}

// A record that could not be saved is newer than any file on the disk: once
// the block is there it goes into the simulator in the file's place, and
// the older file never follows it.
TEST_F(Abfrage, APendingRecordGoesIntoTheSimulatorInPlaceOfAnOlderFile) {
  GesperrterOrt ort(verzeichnis.pfad() / "ort", GesperrterOrt::Art::nurLesen);
  if (!ort.moeglich()) GTEST_SKIP() << "mounting a tmpfs needs root";
  fs::current_path(verzeichnis.pfad() / "ort");
  const FahrerakteWerte alt = musterRecord(401);
  const FahrerakteWerte neu = musterRecord(501);
  standin.befehl("zaehler unlesbar");
  dateiSchreiben(kDatei, fahrerakteText(alt));
  fahrerakteInStore(neu);
  ASSERT_TRUE(ort.sperren());
  schleife.SpeicherLesenDurchgang();  // the save of `neu` fails
  EXPECT_EQ(dateiInhalt(kDatei), fahrerakteText(alt));

  standin.setzeAkte(FahrerakteWerte{});
  standin.befehl("zaehler lesbar");
  schleife.SpeicherLesenDurchgang();
  EXPECT_EQ(standin.liesAkte(), neu);
  standin.setze("haltestellen", 999);  // the drive goes on
  schleife.SpeicherLesenDurchgang();
  ASSERT_TRUE(ort.freigeben());
  schleife.SpeicherLesenDurchgang();
  EXPECT_FALSE(fs::exists(kDatei));
  EXPECT_EQ(standin.liesInt("haltestellen"), 999);
  fs::current_path(verzeichnis.pfad());
}

TEST_F(Abfrage, WithoutSimulatorAPassLeavesStoreAndFileAlone) {
  standin.toeten();
  dateiSchreiben(kDatei, "5");
  D::setHaltestellen(-1);
  Memory frisch = Memory::getInstance();
  frisch.SpeicherLesenDurchgang();
  EXPECT_FALSE(frisch.angebunden());
  EXPECT_EQ(D::getHaltestellen(), -1);
  EXPECT_EQ(dateiInhalt(kDatei), "5");
}

class ControlStep : public Abfrage {};

TEST_F(ControlStep, TheFirstAttachedPassResumesOnce) {
  Memory neu = Memory::getInstance();
  D::setSollPausieren(0);
  standin.setze("pause", 1);
  neu.SpeicherLesenDurchgang();
  EXPECT_EQ(standin.liesInt("pause"), 0);
  EXPECT_EQ(D::isSollPausieren(), -1);
  standin.setze("pause", 1);
  neu.SpeicherLesenDurchgang();
  EXPECT_EQ(standin.liesInt("pause"), 1) << "the request was carried out twice";
}

TEST_F(ControlStep, PauseRequests) {
  D::setSollPausieren(1);
  schleife.SpeicherLesenDurchgang();
  EXPECT_EQ(standin.liesInt("pause"), 1);
  EXPECT_EQ(D::isSollPausieren(), -1);
  D::setSollPausieren(1);
  D::setSollPausieren(0);  // within one pass: only the resume is written
  schleife.SpeicherLesenDurchgang();
  EXPECT_EQ(standin.liesInt("pause"), 0);
  EXPECT_EQ(D::isSollPausieren(), -1);
}

TEST_F(ControlStep, CollisionSwitchesAndTheResetByte) {
  struct Fall {
    bool kollisionAus;
    int vorher[4];  // kollision1..4
    int ruecksetz;
    int nachher[4];
    int ruecksetzNachher;
  };
  const Fall faelle[] = {
      {false, {2, 5, 0, 1}, 1, {1, 5, 1, 1}, 0},
      {false, {1, 1, 1, 1}, 2, {1, 1, 1, 1}, 2},
      {true, {1, 1, 1, 1}, 0, {0, 1, 0, 0}, 0},
      {true, {1, 7, 2, 0}, 1, {0, 7, 0, 0}, 0},
  };
  for (const Fall& f : faelle) {
    D::setKollisionAus(f.kollisionAus);
    for (int i = 0; i < 4; ++i) standin.setze("kollision" + std::to_string(i + 1), f.vorher[i]);
    standin.setze("ruecksetz", f.ruecksetz);
    schleife.SpeicherLesenDurchgang();
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(standin.liesInt("kollision" + std::to_string(i + 1)), f.nachher[i])
          << "switch " << i + 1 << " with kollisionAus " << f.kollisionAus;
    EXPECT_EQ(standin.liesInt("ruecksetz"), f.ruecksetzNachher);
  }
}

// With no drive loaded (the player in a menu) the counter block does not
// read, but the simulator is there: the start-up resume and every request
// reach it all the same, and the last drive's record is saved.
TEST_F(ControlStep, WithoutACounterBlockTheControlStepStillReachesTheSimulator) {
  const char* const zustaende[] = {"zaehlerwurzel 0", "zaehler unlesbar", "zaehler gesperrt",
                                   "zaehler weg"};
  int fall = 0;
  for (const char* zustand : zustaende) {
    SCOPED_TRACE(zustand);
    standin.befehl("zaehler lesbar");
    const FahrerakteWerte record = musterRecord(101 + 20 * fall++);
    standin.setzeAkte(record);
    schleife.SpeicherLesenDurchgang();
    ASSERT_EQ(fahrerakteAusStore(), record);
    standin.befehl(zustand);

    D::setSollPausieren(0);  // as at start-up
    D::setKollisionAus(true);
    D::setFreiesSpiel(true);
    standin.setze("pause", 1);
    standin.setze("freiesSpiel", 0);
    for (const char* k : {"kollision1", "kollision3", "kollision4"}) standin.setze(k, 1);
    Memory neu = Memory::getInstance();
    neu.SpeicherLesenDurchgang();
    EXPECT_EQ(standin.liesInt("pause"), 0);
    EXPECT_EQ(D::isSollPausieren(), -1);
    EXPECT_EQ(standin.liesInt("freiesSpiel"), 1);
    for (const char* k : {"kollision1", "kollision3", "kollision4"})
      EXPECT_EQ(standin.liesInt(k), 0) << k;
    EXPECT_EQ(dateiInhalt(kDatei), fahrerakteText(record));

    standin.setze("pause", 0);
    D::setSollPausieren(1);  // and in a later pass
    neu.SpeicherLesenDurchgang();
    EXPECT_EQ(standin.liesInt("pause"), 1);
    EXPECT_TRUE(neu.angebunden());
    fs::remove(kDatei);
  }
  D::setKollisionAus(false);
  D::setFreiesSpiel(false);
}

TEST_F(ControlStep, FreePlayIsWrittenOnEveryPass) {
  standin.setze("freiesSpiel", 1);
  schleife.SpeicherLesenDurchgang();
  EXPECT_EQ(standin.liesInt("freiesSpiel"), 0);
  D::setFreiesSpiel(true);
  for (int i = 0; i < 3; ++i) {
    schleife.SpeicherLesenDurchgang();
    EXPECT_EQ(standin.liesInt("freiesSpiel"), 1);
    standin.setze("freiesSpiel", 0);  // the simulator clears it meanwhile
  }
}

}  // namespace
