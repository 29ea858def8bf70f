// The driver record's file when the files refuse: a full disk, a read-only
// directory, a rename refused. The faults come from a wrapper of the file
// interface, so these need no root and no tmpfs (the tests with the real
// kernel are in test_fahrerakte_platte.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "AufnehmenderSimulator.h"
#include "GestoertesDateisystem.h"
#include "MemoryTestzugang.h"
#include "TempVerzeichnis.h"
#include "core/Datenmanager.h"
#include "files/Fahrerakteablage.h"
#include "simulator/Memory.h"

namespace fs = std::filesystem;
using Stoerung = GestoertesDateisystem::Stoerung;

namespace {

constexpr char kDatei[] = "savePlugin.cfg";

FahrerakteWerte akte(double haltestellen) {
  FahrerakteWerte w{};
  w[0] = haltestellen;
  w[9] = 12.5;
  return w;
}

struct Fehlerart {
  const char* name;
  Stoerung stoerung;
};
constexpr Fehlerart kFehlerarten[] = {{"full disk", Stoerung::platteVoll},
                                      {"read-only directory", Stoerung::nurLesen},
                                      {"rename refused", Stoerung::umbenennenVerweigert}};

TEST(Fahrerakteablage, ARefusedSaveKeepsThePreviousFileAndTheRecordUntilItCanBeWritten) {
  for (const Fehlerart& art : kFehlerarten) {
    SCOPED_TRACE(art.name);
    TempVerzeichnis verzeichnis;
    GestoertesDateisystem dateien;
    Fahrerakteablage ablage;
    ablage.speichern(dateien, akte(3));
    const std::string vorher = dateiInhalt(kDatei);
    ASSERT_EQ(vorher, fahrerakteText(akte(3)));

    dateien.stoeren(art.stoerung);
    const auto start = std::chrono::steady_clock::now();
    ablage.speichern(dateien, akte(4));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1800))
        << "not tried again for about two seconds";
    EXPECT_GT(dateien.ersetzungen(), 10);
    EXPECT_EQ(dateiInhalt(kDatei), vorher);
    ablage.nachholen(dateien);
    EXPECT_EQ(dateiInhalt(kDatei), vorher);

    // A newer record takes the pending one's place; the first attempt after
    // the fault has gone writes it.
    ablage.speichern(dateien, akte(5));
    dateien.stoeren(Stoerung::keine);
    ablage.nachholen(dateien);
    EXPECT_EQ(dateiInhalt(kDatei), fahrerakteText(akte(5)));
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
  }
}

TEST(Fahrerakteablage, ASaveRefusedForAMomentIsWrittenAtOnce) {
  TempVerzeichnis verzeichnis;
  GestoertesDateisystem dateien;
  dateien.ersetzenScheitert(3);
  Fahrerakteablage ablage;
  ablage.speichern(dateien, akte(7));
  EXPECT_EQ(dateien.ersetzungen(), 4);
  EXPECT_EQ(dateiInhalt(kDatei), fahrerakteText(akte(7)));
  // Saved: a later attempt has nothing to do.
  ablage.nachholen(dateien);
  EXPECT_EQ(dateien.ersetzungen(), 4);
}

TEST(Fahrerakteablage, APendingRecordIsRestoredInsteadOfTheOlderFile) {
  TempVerzeichnis verzeichnis;
  GestoertesDateisystem dateien;
  Fahrerakteablage ablage;
  ablage.speichern(dateien, akte(3));
  dateien.stoeren(Stoerung::nurLesen);
  ablage.speichern(dateien, akte(9));

  AufnehmenderSimulator simulator;
  ablage.laden(dateien, {100, 1}, simulator.schreiber());
  EXPECT_EQ(simulator.erhalten, std::vector<std::int32_t>{9});
  // The old file could not go, and is never written over the newer record.
  ablage.laden(dateien, {100, 1}, simulator.schreiber());
  EXPECT_EQ(simulator.erhalten, std::vector<std::int32_t>{9});
  dateien.stoeren(Stoerung::keine);
  ablage.laden(dateien, {100, 1}, simulator.schreiber());
  EXPECT_FALSE(fs::exists(kDatei));
  EXPECT_EQ(simulator.erhalten, std::vector<std::int32_t>{9});
}

TEST(Fahrerakteablage, AFileThatCannotBeDeletedIsRestoredOncePerProcess) {
  for (const Stoerung stoerung : {Stoerung::nurLesen, Stoerung::umbenennenVerweigert}) {
    TempVerzeichnis verzeichnis;
    GestoertesDateisystem dateien;
    Fahrerakteablage ablage;
    dateiSchreiben(kDatei, fahrerakteText(akte(6)));
    dateien.stoeren(stoerung);

    AufnehmenderSimulator simulator;
    simulator.nimmt = false;  // the block is not there yet: the file stays
    ablage.laden(dateien, {100, 1}, simulator.schreiber());
    simulator.nimmt = true;
    for (int durchgang = 0; durchgang < 3; ++durchgang)
      ablage.laden(dateien, {100, 1}, simulator.schreiber());
    EXPECT_EQ(simulator.erhalten, std::vector<std::int32_t>{6});
    // A process with another start mark (the id reused) or without one is
    // another simulator: it gets the record.
    ablage.laden(dateien, {100, 2}, simulator.schreiber());
    ablage.laden(dateien, {100, 0}, simulator.schreiber());
    EXPECT_EQ(simulator.erhalten, (std::vector<std::int32_t>{6, 6, 6}));

    dateien.stoeren(Stoerung::keine);
    ablage.laden(dateien, {100, 0}, simulator.schreiber());
    EXPECT_FALSE(fs::exists(kDatei));
  }
}

// A line the restore skips (a distance in metres passes 1000000 after
// 1000 km) keeps its place's value in the simulator; its file is kept aside
// under a name of its own instead of deleted, and the restore says so once.
TEST(Fahrerakteablage, ARestoreThatSkipsALineKeepsTheFileAsideAndSaysSo) {
  TempVerzeichnis verzeichnis;
  GestoertesDateisystem dateien;
  Fahrerakteablage ablage;
  FahrerakteWerte w = akte(3);
  w[3] = 1000000;
  const std::string text = fahrerakteText(w);
  const std::string meldung =
      "savePlugin.cfg: skipped on restore (1000000 or more, or out of range): line 4 "
      "\"1000000\"; ";
  dateiSchreiben("savePlugin.cfg.uebersprungen", "frueher");
  dateiSchreiben(kDatei, text);
  AufnehmenderSimulator simulator;
  EXPECT_EQ(ablage.laden(dateien, {100, 1}, simulator.schreiber()),
            meldung + "kept as savePlugin.cfg.uebersprungen.2");
  EXPECT_FALSE(fs::exists(kDatei));
  EXPECT_EQ(dateiInhalt("savePlugin.cfg.uebersprungen.2"), text);
  EXPECT_EQ(dateiInhalt("savePlugin.cfg.uebersprungen"), "frueher");
  EXPECT_EQ(ablage.laden(dateien, {100, 1}, simulator.schreiber()), "");

  // A folder that refuses: the file stays, goes into the process once, and
  // is kept aside as soon as the folder lets it, never deleted.
  dateiSchreiben(kDatei, text);
  dateien.stoeren(Stoerung::umbenennenVerweigert);
  EXPECT_EQ(ablage.laden(dateien, {100, 1}, simulator.schreiber()),
            meldung + "could not be kept aside");
  EXPECT_EQ(ablage.laden(dateien, {100, 1}, simulator.schreiber()), "");
  EXPECT_EQ(dateiInhalt(kDatei), text);
  dateien.stoeren(Stoerung::keine);
  EXPECT_EQ(ablage.laden(dateien, {100, 1}, simulator.schreiber()), "");
  EXPECT_FALSE(fs::exists(kDatei));
  EXPECT_EQ(dateiInhalt("savePlugin.cfg.uebersprungen.3"), text);
  EXPECT_EQ(simulator.erhalten, (std::vector<std::int32_t>{3, 3}));

  // A record that never reached the disk is written there.
  dateien.stoeren(Stoerung::nurLesen);
  ablage.speichern(dateien, w);
  dateien.stoeren(Stoerung::keine);
  EXPECT_EQ(ablage.laden(dateien, {100, 1}, simulator.schreiber()),
            meldung + "kept as savePlugin.cfg.uebersprungen.4");
  EXPECT_EQ(dateiInhalt("savePlugin.cfg.uebersprungen.4"), text);
}

// The polling loop tries a pending record at the start of every pass, with
// no simulator attached (the display is taken away: no window is found).
TEST(Fahrerakteablage, ThePollingLoopWritesAPendingRecordWithoutASimulator) {
  for (const Fehlerart& art : kFehlerarten) {
    SCOPED_TRACE(art.name);
    TempVerzeichnis verzeichnis;
    GestoertesDateisystem dateien;
    dateien.stoeren(art.stoerung);
    Memory schleife = Memory::getInstance();
    MemoryTestzugang::dateisystem(schleife, dateien);
    Datenmanager::setHaltestellen(8);
    schleife.FahrerakteSpeichern();
    schleife.SpeicherLesenDurchgang();
    EXPECT_FALSE(fs::exists(kDatei));
    dateien.stoeren(Stoerung::keine);
    schleife.SpeicherLesenDurchgang();
    EXPECT_FALSE(schleife.angebunden());
    EXPECT_EQ(dateiInhalt(kDatei), fahrerakteText(fahrerakteAusStore()));
  }
}

}  // namespace
