// The driver record survives a crash: the whole program on port 4041 in its
// working directory, beside the stand-in simulator, both killed with
// SIGKILL (nothing of either can clean up), then started again; a reboot
// made by a checkpoint that names a process of another boot or a process
// that is not there; damaged and conflicting files; a read-only directory.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "GesperrterOrt.h"
#include "Programm.h"
#include "TempVerzeichnis.h"
#include "Warten.h"
#include "files/Sicherungspunkt.h"
#include "platform/Prozess.h"
#include "support/Standin.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using plattform::Prozesskennung;

namespace {

constexpr char kAkte[] = "savePlugin.cfg";
constexpr char kPunkt[] = "savePlugin.cfg.laufend";
// The stand-in drives 1.2 m every 100 ms.
constexpr double kMeterJeSekunde = 12;
// A record every value of which differs from the stand-in's start values.
const FahrerakteWerte kGespeichert = {17, 3, 2, 4200, 1, 6, 1, 2, 55, 123.5, 4, 5, 6, 7, 0.5};

Prozesskennung kennung(const Standin& standin) {
  const auto prozess = plattform::prozessOeffnen(static_cast<std::uint32_t>(standin.pid()));
  return prozess ? plattform::kennungVon(*prozess) : Prozesskennung{};
}

// The record the simulator holds, in the text form of "savePlugin.cfg" and
// the checkpoint: a restore writes exactly what that text reads as.
std::string akteIn(Standin& standin) { return fahrerakteText(standin.liesAkte()); }

bool immer(const Sicherungspunkt&) { return true; }

// A working directory with the program's files.
struct Ort {
  TempVerzeichnis verzeichnis;

  fs::path pfad(const char* name) const { return verzeichnis.pfad() / name; }
  std::unique_ptr<Programm> programmStarten() const {
    return std::make_unique<Programm>(verzeichnis.pfad());
  }
  std::optional<Sicherungspunkt> punkt() const {
    return sicherungspunktLesen(dateiInhalt(pfad(kPunkt)));
  }
  // Waits for a checkpoint of `standin` for which `passt` holds.
  std::optional<Sicherungspunkt> punktVon(const Standin& standin,
                                          const std::function<bool(const Sicherungspunkt&)>& passt,
                                          std::chrono::milliseconds frist = 10s) const {
    std::optional<Sicherungspunkt> p;
    const auto gefunden = [&] {
      return (p = punkt()) && p->simulator == kennung(standin) && passt(*p);
    };
    return bis(gefunden, frist) ? p : std::nullopt;
  }
  void punktLegen(const Prozesskennung& simulator, const FahrerakteWerte& werte) const {
    dateiSchreiben(pfad(kPunkt), sicherungspunktText({simulator, werte}));
  }
};

class Absturz : public ::testing::Test, public Ort {};

TEST_F(Absturz, ServerAndSimulatorKilledTheNextSimulatorGetsTheLastCheckpoint) {
  auto standin = std::make_unique<Standin>(Standin::Optionen{.fahren = true});
  standin->setze("haltestellen", 3);
  auto programm = programmStarten();
  const auto erster = punktVon(*standin, immer);
  ASSERT_TRUE(erster.has_value()) << "no checkpoint while attached";
  // It follows the drive: a later one, about 5 s on.
  const auto spaeter = punktVon(
      *standin, [&](const Sicherungspunkt& p) { return p.werte[3] > erster->werte[3]; }, 12s);
  ASSERT_TRUE(spaeter.has_value()) << "the checkpoint does not follow the drive";
  EXPECT_GE(spaeter->werte[3] - erster->werte[3], 4.5 * kMeterJeSekunde) << "more often than 5 s";

  programm->prozess().beenden(SIGKILL);
  const int streckeBeimEnde = standin->liesInt("gefahreneStrecke");
  const auto letzter = punkt();
  ASSERT_TRUE(letzter.has_value());
  // At most 5 s (and the pass under way) of driving lost.
  EXPECT_LE(streckeBeimEnde - letzter->werte[3], 6 * kMeterJeSekunde);
  standin->toeten();
  EXPECT_FALSE(fs::exists(pfad(kAkte)));

  programm = programmStarten();
  ASSERT_TRUE(bis([&] { return fs::exists(pfad(kAkte)); })) << "the checkpoint was not taken up";
  EXPECT_EQ(dateiInhalt(pfad(kAkte)), fahrerakteText(letzter->werte));
  // The checkpoint goes once its record is on the disk: a moment later.
  EXPECT_TRUE(bis([&] { return !fs::exists(pfad(kPunkt)); })) << "the checkpoint stayed";

  standin = std::make_unique<Standin>(Standin::Optionen{.basis = 0x10000000});
  ASSERT_TRUE(bis([&] { return !fs::exists(pfad(kAkte)); })) << "the record was not restored";
  EXPECT_EQ(akteIn(*standin), fahrerakteText(letzter->werte));
  // The new simulator's checkpoint carries the restored record on.
  const auto neuer = punktVon(*standin, immer);
  ASSERT_TRUE(neuer.has_value());
  EXPECT_EQ(fahrerakteText(neuer->werte), fahrerakteText(letzter->werte));
}

TEST_F(Absturz, TheServerKilledAloneNeverSetsTheRunningSimulatorBack) {
  Standin standin(Standin::Optionen{.fahren = true});
  standin.setze("haltestellen", 3);
  auto programm = programmStarten();
  const auto alter = punktVon(standin, immer);
  ASSERT_TRUE(alter.has_value());
  programm->prozess().beenden(SIGKILL);
  // The bus drives on, and has an accident, which no checkpoint knows.
  std::this_thread::sleep_for(1500ms);
  standin.setze("unfaelle", 2);

  const int strecke = standin.liesInt("gefahreneStrecke");
  ASSERT_GT(strecke, alter->werte[3]);
  programm = programmStarten();
  // The drive sets the distance anew every 100 ms; the accidents stay as
  // they are written.
  int zuletzt = strecke;
  bool zurueck = false;
  const auto beobachten = [&] {
    const int jetzt = standin.liesInt("gefahreneStrecke");
    zurueck = zurueck || jetzt < zuletzt || standin.liesInt("unfaelle") != 2;
    zuletzt = jetzt;
  };
  const auto neuer = punktVon(standin, [&](const Sicherungspunkt& p) {
    beobachten();
    return p.werte[3] >= strecke;
  });
  bis([&] { return beobachten(), false; }, 1s);
  EXPECT_FALSE(zurueck) << "the simulator's counters went back";
  ASSERT_TRUE(neuer.has_value()) << "the next checkpoint does not follow the simulator";
  EXPECT_EQ(neuer->werte[4], 2);
  EXPECT_FALSE(fs::exists(pfad(kAkte)));
  EXPECT_TRUE(programm->prozess().laeuft());
}

// A server started after a reboot, or after the simulator's id was given to
// another process, restores the checkpoint; one whose simulator is the one
// running now does not.
TEST(Neustart, TheCheckpointIsRestoredOnlyWhenItsSimulatorHasGone) {
  struct Fall {
    const char* name;
    std::function<Prozesskennung(Prozesskennung)> kennung;
    bool wiederhergestellt;
  };
  const Fall faelle[] = {
      {"no process has its id", [](Prozesskennung k) { return k.id = 0x7FFFFFF0u, k; }, true},
      {"its id has another start mark", [](Prozesskennung k) { return ++k.startmarke, k; }, true},
      {"a reboot: same id and tick, another boot id",
       [](Prozesskennung k) { return k.systemlauf = "6f1c2a9e-0000-4000-8000-000000000000", k; },
       true},
      {"it still runs", [](Prozesskennung k) { return k; }, false},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    Ort ort;
    Standin standin;
    standin.setze("haltestellen", 5);
    ort.punktLegen(f.kennung(kennung(standin)), kGespeichert);
    auto programm = ort.programmStarten();
    if (f.wiederhergestellt) {
      ASSERT_TRUE(bis([&] { return standin.liesInt("haltestellen") == 17; }));
      ASSERT_TRUE(bis([&] { return !fs::exists(ort.pfad(kAkte)); }));
      EXPECT_EQ(akteIn(standin), fahrerakteText(kGespeichert));
    }
    // Either way the checkpoint follows the running simulator from now on.
    const int haltestellen = f.wiederhergestellt ? 17 : 5;
    const auto neuer =
        ort.punktVon(standin, [&](const Sicherungspunkt& p) { return p.werte[0] == haltestellen; });
    EXPECT_TRUE(neuer.has_value());
    EXPECT_EQ(standin.liesInt("haltestellen"), haltestellen);
  }
}

TEST_F(Absturz, ADamagedCheckpointIsKeptAsideAndTheServerGoesOn) {
  const std::string kaputt = sicherungspunktText({{4242, 1, "x"}, kGespeichert}).substr(0, 90);
  dateiSchreiben(pfad(kPunkt), kaputt);
  Standin standin;
  standin.setze("haltestellen", 5);
  auto programm = programmStarten();
  const auto neuer = punktVon(standin, immer);
  ASSERT_TRUE(neuer.has_value()) << "no checkpoint after the damaged one";
  EXPECT_EQ(neuer->werte[0], 5);
  EXPECT_EQ(dateiInhalt(pfad("savePlugin.cfg.laufend.defekt")), kaputt);
  EXPECT_EQ(standin.liesInt("haltestellen"), 5);
  EXPECT_FALSE(fs::exists(pfad(kAkte)));
  EXPECT_EQ(programm->frage("fahrerakte").substr(0, 5), "5####");
}

TEST_F(Absturz, ANewerSavePluginCfgIsRestoredInsteadOfTheCheckpoint) {
  Standin standin;
  FahrerakteWerte alt = kGespeichert;
  alt[0] = 9;
  punktLegen({0x7FFFFFF0u, 1, plattform::systemlauf()}, alt);
  dateiSchreiben(pfad(kAkte), fahrerakteText(kGespeichert));
  auto programm = programmStarten();
  ASSERT_TRUE(bis([&] { return !fs::exists(pfad(kAkte)); })) << "the record was not restored";
  EXPECT_EQ(akteIn(standin), fahrerakteText(kGespeichert));
  const auto neuer = punktVon(standin, immer);
  ASSERT_TRUE(neuer.has_value());
  EXPECT_EQ(fahrerakteText(neuer->werte), fahrerakteText(kGespeichert));
  std::this_thread::sleep_for(600ms);
  EXPECT_EQ(standin.liesInt("haltestellen"), 17);
}

// A read-only directory (its own tmpfs, which needs root): the checkpoint
// of a gone simulator can become no "savePlugin.cfg" there, so it stays as
// it is and nothing is restored that a later server would restore again;
// the server serves the running simulator, and survives its close.
TEST_F(Absturz, InAReadOnlyDirectoryEverythingStaysAsItWas) {
  const fs::path ort = pfad("nurlesen");
  EigenesDateisystem platte(ort, "size=64k");
  if (!platte.gemountet()) GTEST_SKIP() << "mounting a tmpfs needs root";
  const std::string punktText =
      sicherungspunktText({{0x7FFFFFF0u, 1, plattform::systemlauf()}, kGespeichert});
  dateiSchreiben(ort / kPunkt, punktText);
  ASSERT_TRUE(platte.nurLesen(true));
  Standin standin(Standin::Optionen{.fahren = true});
  standin.setze("haltestellen", 5);
  Programm programm(ort);
  EXPECT_TRUE(bis([&] { return programm.frage("fahrerakte").substr(0, 5) == "5####"; }));
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(standin.liesInt("haltestellen"), 5);
  standin.toeten();
  std::this_thread::sleep_for(2500ms);  // the save is tried for about two seconds
  EXPECT_TRUE(programm.prozess().laeuft());
  EXPECT_EQ(dateiInhalt(ort / kPunkt), punktText);
  EXPECT_EQ(std::distance(fs::directory_iterator(ort), fs::directory_iterator()), 1);
}

}  // namespace
