// The checkpoint between the polling loop and "savePlugin.cfg": when it is
// written, when it goes, when it becomes the record to restore, and that it
// never puts an older record in the place of a newer one. Real files in a
// temporary directory, faults from a wrapper of the file interface, and real
// processes for "still runs" and "has ended".
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "AufnehmenderSimulator.h"
#include "GestoertesDateisystem.h"
#include "MemoryTestzugang.h"
#include "TempVerzeichnis.h"
#include "files/Fahrerakteablage.h"
#include "files/Sicherungsablage.h"
#include "platform/Prozess.h"
#include "simulator/Memory.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using plattform::Prozesskennung;
using Stoerung = GestoertesDateisystem::Stoerung;
using Uhr = Sicherungsablage::Uhr;

namespace {

constexpr char kAkte[] = "savePlugin.cfg";
constexpr char kPunkt[] = "savePlugin.cfg.laufend";

FahrerakteWerte akte(double haltestellen, double strecke = 100) {
  FahrerakteWerte w{};
  w[0] = haltestellen;
  w[3] = strecke;
  w[9] = 12.5;
  return w;
}

// This test's own process: it runs.
Prozesskennung laufend() {
  return plattform::kennungVon(*plattform::prozessOeffnen(static_cast<std::uint32_t>(::getpid())));
}

std::uint32_t hoechsteId() {
  std::ifstream datei("/proc/sys/kernel/pid_max");
  std::uint32_t hoechste = 0;
  datei >> hoechste;
  return hoechste;
}

// Processes that have gone, as a server started after a crash finds them.
struct Ende {
  const char* name;
  Prozesskennung kennung;
};
std::vector<Ende> beendete() {
  const Prozesskennung k = laufend();
  return {{"its id given to another process", {k.id, k.startmarke + 1, k.systemlauf}},
          {"a reboot: same id and tick, another boot", {k.id, k.startmarke, "after-reboot"}},
          {"no process with its id", {hoechsteId() + 1, k.startmarke, k.systemlauf}}};
}

void punktLegen(const Prozesskennung& simulator, const FahrerakteWerte& werte) {
  dateiSchreiben(kPunkt, sicherungspunktText({simulator, werte}));
}

// A loop's two files, in a fresh directory, through the fault wrapper.
struct Schleife : ::testing::Test {
  TempVerzeichnis verzeichnis;
  GestoertesDateisystem dateien;
  Fahrerakteablage ablage;
  Sicherungsablage sicherung;
  AufnehmenderSimulator simulator;
  const Uhr::time_point t0 = Uhr::now();

  // The first attached pass: the check at start-up, then the restore, which
  // looks at "savePlugin.cfg".
  void anbinden() {
    sicherung.pruefen(dateien, ablage);
    ablage.laden(dateien, {::getpid() + 0u, 1}, simulator.schreiber());
  }
  void sichern(const FahrerakteWerte& werte, std::chrono::milliseconds nach,
               const Prozesskennung& sim = laufend()) {
    sicherung.sichern(dateien, ablage, sim, werte, t0 + nach);
  }
};

TEST_F(Schleife, WrittenWhenTheRecordChangedAtMostOnceEveryFiveSeconds) {
  anbinden();
  sichern(akte(1, 100), 0ms);
  EXPECT_EQ(dateiInhalt(kPunkt), sicherungspunktText({laufend(), akte(1, 100)}));
  sichern(akte(1, 100), 1000ms);
  sichern(akte(1, 150), 4900ms);  // changed, but too soon
  EXPECT_EQ(dateien.ersetzungen(), 1);
  sichern(akte(1, 160), 5000ms);
  EXPECT_EQ(dateien.ersetzungen(), 2);
  EXPECT_EQ(dateiInhalt(kPunkt), sicherungspunktText({laufend(), akte(1, 160)}));
  sichern(akte(1, 160), 60000ms);  // standing still: nothing to write
  EXPECT_EQ(dateien.ersetzungen(), 2);
  // Another simulator process with the same counters is a change too.
  Prozesskennung anderer = laufend();
  anderer.startmarke += 1;
  sichern(akte(1, 160), 60000ms, anderer);
  EXPECT_EQ(dateien.ersetzungen(), 3);
  EXPECT_EQ(dateiInhalt(kPunkt), sicherungspunktText({anderer, akte(1, 160)}));
  // A refused write is not tried again on every pass either.
  dateien.stoeren(Stoerung::platteVoll);
  sichern(akte(1, 170), 65000ms);
  sichern(akte(1, 180), 66000ms);
  EXPECT_EQ(dateien.ersetzungen(), 4);
  EXPECT_EQ(dateiInhalt(kPunkt), sicherungspunktText({anderer, akte(1, 160)}));
  dateien.stoeren(Stoerung::keine);
  sichern(akte(1, 190), 70000ms);
  EXPECT_EQ(dateiInhalt(kPunkt), sicherungspunktText({laufend(), akte(1, 190)}));
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST_F(Schleife, ARecordWithoutAStopServedRemovesTheCheckpoint) {
  anbinden();
  sichern(akte(0), 0ms);
  EXPECT_FALSE(fs::exists(kPunkt));
  sichern(akte(4), 0ms);
  ASSERT_TRUE(fs::exists(kPunkt));
  sichern(akte(0), 5000ms);  // a new drive in the same simulator
  EXPECT_FALSE(fs::exists(kPunkt));
  EXPECT_FALSE(fs::exists(kAkte));
}

TEST_F(Schleife, NoCheckpointWhileSavePluginCfgIsThere) {
  dateiSchreiben(kAkte, fahrerakteText(akte(9)));
  simulator.nimmt = false;  // the counter block is not there yet: the file stays
  anbinden();
  sichern(akte(2), 0ms);
  EXPECT_FALSE(fs::exists(kPunkt)) << "it would be newer than the file to restore";
  simulator.nimmt = true;
  ablage.laden(dateien, {::getpid() + 0u, 1}, simulator.schreiber());
  EXPECT_EQ(simulator.erhalten, std::vector<std::int32_t>{9});
  sichern(akte(9, 140), 5000ms);
  EXPECT_EQ(dateiInhalt(kPunkt), sicherungspunktText({laufend(), akte(9, 140)}));
}

TEST_F(Schleife, ASeenCloseRemovesTheCheckpointOnceTheRecordIsOnTheDisk) {
  anbinden();
  sichern(akte(3), 0ms);
  ablage.speichern(dateien, akte(4));
  sicherung.abloesen(dateien, ablage);
  EXPECT_EQ(dateiInhalt(kAkte), fahrerakteText(akte(4)));
  EXPECT_FALSE(fs::exists(kPunkt));

  // A save that has to wait: the checkpoint is all a crash would leave.
  ablage.laden(dateien, {::getpid() + 0u, 1}, simulator.schreiber());
  sichern(akte(5), 10000ms);
  ASSERT_TRUE(fs::exists(kPunkt));
  dateien.stoeren(Stoerung::platteVoll);
  ablage.speichern(dateien, akte(6));
  ASSERT_TRUE(ablage.ausstehend());
  sicherung.abloesen(dateien, ablage);
  sicherung.aufraeumen(dateien, ablage);
  EXPECT_EQ(dateiInhalt(kPunkt), sicherungspunktText({laufend(), akte(5)}));
  dateien.stoeren(Stoerung::keine);
  ablage.nachholen(dateien);
  sicherung.aufraeumen(dateien, ablage);
  EXPECT_EQ(dateiInhalt(kAkte), fahrerakteText(akte(6)));
  EXPECT_FALSE(fs::exists(kPunkt));
}

TEST_F(Schleife, TheCheckpointOfAProcessThatHasGoneIsRestored) {
  for (const Ende& ende : beendete()) {
    SCOPED_TRACE(ende.name);
    TempVerzeichnis eigenes;
    Fahrerakteablage frischeAblage;
    Sicherungsablage frischeSicherung;
    punktLegen(ende.kennung, akte(7, 4200));
    frischeSicherung.pruefen(dateien, frischeAblage);
    EXPECT_EQ(dateiInhalt(kAkte), fahrerakteText(akte(7, 4200)));
    EXPECT_FALSE(fs::exists(kPunkt));
    AufnehmenderSimulator neuer;
    frischeAblage.laden(dateien, {::getpid() + 0u, 1}, neuer.schreiber());
    EXPECT_EQ(neuer.erhalten, std::vector<std::int32_t>{7});
    EXPECT_FALSE(fs::exists(kAkte));
  }
}

TEST_F(Schleife, TheCheckpointOfAProcessThatRunsOrMayIsNeverRestored) {
  Prozesskennung ohneMarke = laufend();
  ohneMarke.startmarke = 0;  // the system could not say when it started
  for (const Prozesskennung& kennung : {laufend(), ohneMarke}) {
    TempVerzeichnis eigenes;
    Fahrerakteablage frischeAblage;
    Sicherungsablage frischeSicherung;
    punktLegen(kennung, akte(7));
    const std::string vorher = dateiInhalt(kPunkt);
    for (int durchgang = 0; durchgang < 3; ++durchgang)
      frischeSicherung.pruefen(dateien, frischeAblage);
    EXPECT_FALSE(fs::exists(kAkte));
    EXPECT_EQ(dateiInhalt(kPunkt), vorher);
    // Attached to it, the next checkpoint simply takes its place.
    AufnehmenderSimulator derselbe;
    frischeAblage.laden(dateien, {::getpid() + 0u, 1}, derselbe.schreiber());
    EXPECT_TRUE(derselbe.erhalten.empty());
    frischeSicherung.sichern(dateien, frischeAblage, laufend(), akte(8), t0);
    EXPECT_EQ(dateiInhalt(kPunkt), sicherungspunktText({laufend(), akte(8)}));
  }
}

TEST_F(Schleife, ANewerSavePluginCfgOrPendingRecordWinsOverTheCheckpoint) {
  const Prozesskennung gegangen = beendete().front().kennung;
  punktLegen(gegangen, akte(7));
  dateiSchreiben(kAkte, fahrerakteText(akte(9)));
  sicherung.pruefen(dateien, ablage);
  EXPECT_EQ(dateiInhalt(kAkte), fahrerakteText(akte(9)));
  EXPECT_FALSE(fs::exists(kPunkt));

  // A record pending in the server: the checkpoint waits until it is saved.
  TempVerzeichnis eigenes;
  Fahrerakteablage zweite;
  Sicherungsablage zweiteSicherung;
  dateien.stoeren(Stoerung::nurLesen);
  zweite.speichern(dateien, akte(11));
  ASSERT_TRUE(zweite.ausstehend());
  dateien.stoeren(Stoerung::keine);
  punktLegen(gegangen, akte(7));
  zweiteSicherung.pruefen(dateien, zweite);
  EXPECT_FALSE(fs::exists(kAkte));
  EXPECT_TRUE(fs::exists(kPunkt));
  zweite.nachholen(dateien);
  zweiteSicherung.aufraeumen(dateien, zweite);
  EXPECT_EQ(dateiInhalt(kAkte), fahrerakteText(akte(11)));
  EXPECT_FALSE(fs::exists(kPunkt));
}

TEST_F(Schleife, ARefusingDirectoryLeavesTheCheckpointAsItIsUntilItCanBeRestored) {
  for (const Stoerung stoerung : {Stoerung::nurLesen, Stoerung::platteVoll}) {
    TempVerzeichnis eigenes;
    Fahrerakteablage frischeAblage;
    Sicherungsablage frischeSicherung;
    punktLegen(beendete().front().kennung, akte(7));
    const std::string vorher = dateiInhalt(kPunkt);
    dateien.stoeren(stoerung);
    frischeSicherung.pruefen(dateien, frischeAblage);
    frischeSicherung.pruefen(dateien, frischeAblage);
    EXPECT_FALSE(fs::exists(kAkte));
    EXPECT_EQ(dateiInhalt(kPunkt), vorher);
    EXPECT_FALSE(frischeAblage.ausstehend()) << "a record only in memory would be restored "
                                                "again after every restart";
    AufnehmenderSimulator neuer;
    frischeAblage.laden(dateien, {::getpid() + 0u, 1}, neuer.schreiber());
    EXPECT_TRUE(neuer.erhalten.empty());
    dateien.stoeren(Stoerung::keine);
    frischeSicherung.pruefen(dateien, frischeAblage);
    EXPECT_EQ(dateiInhalt(kAkte), fahrerakteText(akte(7)));
    EXPECT_FALSE(fs::exists(kPunkt));
  }
}

TEST_F(Schleife, ADamagedCheckpointIsKeptAsideNeverRestoredNeverWrittenOver) {
  const std::string kaputt = sicherungspunktText({laufend(), akte(7)}).substr(0, 60);
  dateiSchreiben(kPunkt, kaputt);
  dateiSchreiben("savePlugin.cfg.laufend.defekt", "an earlier one");
  dateien.stoeren(Stoerung::nurLesen);
  anbinden();
  sichern(akte(3), 0ms);
  EXPECT_EQ(dateiInhalt(kPunkt), kaputt) << "written over while it could not be kept aside";
  dateien.stoeren(Stoerung::keine);
  sichern(akte(3), 5000ms);
  EXPECT_EQ(dateiInhalt("savePlugin.cfg.laufend.defekt"), "an earlier one");
  EXPECT_EQ(dateiInhalt("savePlugin.cfg.laufend.defekt.2"), kaputt);
  EXPECT_EQ(dateiInhalt(kPunkt), sicherungspunktText({laufend(), akte(3)}));
  EXPECT_TRUE(simulator.erhalten.empty());
  EXPECT_FALSE(fs::exists(kAkte));
}

// The polling loop with no simulator (the display is taken away): at
// start-up it turns the checkpoint of a process that has gone into the
// record to restore.
TEST(SicherungImDurchgang, AtStartUpTheLoopTurnsTheCheckpointOfAGoneSimulatorIntoTheRecord) {
  TempVerzeichnis verzeichnis;
  punktLegen(beendete().front().kennung, akte(7));
  Memory schleife = Memory::getInstance();
  schleife.SpeicherLesenDurchgang();
  EXPECT_FALSE(schleife.angebunden());
  EXPECT_EQ(dateiInhalt(kAkte), fahrerakteText(akte(7)));
  EXPECT_FALSE(fs::exists(kPunkt));
  // A copy with checkpoints switched off leaves one alone.
  punktLegen(beendete().front().kennung, akte(8));
  Memory ohne = Memory::getInstance();
  MemoryTestzugang::sicherungAbschalten(ohne);
  ohne.SpeicherLesenDurchgang();
  EXPECT_EQ(dateiInhalt(kAkte), fahrerakteText(akte(7)));
  EXPECT_TRUE(fs::exists(kPunkt));
}

}  // namespace
