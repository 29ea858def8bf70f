// The driver record survives a crash on Windows (run under Wine): whether
// the stand-in Omsi.exe still runs, by its id and creation time; and
// omsi-server.exe killed (TerminateProcess, nothing of it can clean up)
// beside it, with and without the simulator, then started again.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "TempVerzeichnis.h"
#include "Warten.h"
#include "WinProzess.h"
#include "WinStandin.h"
#include "files/Fahrerakte.h"
#include "files/Sicherungspunkt.h"
#include "platform/Netz.h"
#include "platform/Prozess.h"
#include "platform/Prozesskennung.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using plattform::Prozesskennung;
using plattform::Prozesslage;

namespace {

constexpr char kAkte[] = "savePlugin.cfg";
constexpr char kPunkt[] = "savePlugin.cfg.laufend";
constexpr double kMeterJeSekunde = 12;  // the stand-in's drive

Prozesskennung kennung(const WinStandin& standin) {
  const auto prozess = plattform::prozessOeffnen(standin.pid());
  return prozess ? plattform::kennungVon(*prozess) : Prozesskennung{};
}

TEST(ProzesskennungWindows, TheVeryProcessRunsAnyOtherHasEnded) {
  WinStandin standin({.fenster = false});
  const Prozesskennung echt = kennung(standin);
  ASSERT_EQ(echt.id, standin.pid());
  ASSERT_NE(echt.startmarke, 0u);
  EXPECT_TRUE(echt.systemlauf.empty()) << "the creation time is absolute";
  EXPECT_EQ(plattform::prozessLage(echt), Prozesslage::laeuft);
  EXPECT_EQ(plattform::prozessLage({echt.id, echt.startmarke + 1, ""}), Prozesslage::beendet);
  EXPECT_EQ(plattform::prozessLage({echt.id, 0, ""}), Prozesslage::unbekannt);
  EXPECT_EQ(plattform::prozessLage({0x7FFFFFF0u, echt.startmarke, ""}), Prozesslage::beendet);
  // Killed, while this test still holds a handle to it.
  const auto griff = plattform::prozessOeffnen(standin.pid());
  standin.toeten();
  EXPECT_EQ(plattform::prozessLage(echt), Prozesslage::beendet);
}

class WindowsSicherung : public ::testing::Test {
 protected:
  void SetUp() override {
    netz = std::make_unique<plattform::Netzbibliothek>();
    ASSERT_EQ(netz->ergebnis(), 0);
  }
  void serverStarten() {
    server = std::make_unique<WinProzess>(WinProzess::server(verzeichnis.pfad()));
  }
  fs::path pfad(const char* name) const { return verzeichnis.pfad() / name; }
  std::optional<Sicherungspunkt> punkt() const {
    return sicherungspunktLesen(dateiInhalt(pfad(kPunkt)));
  }
  // Waits for a checkpoint of `standin` that `passt`.
  template <typename F>
  std::optional<Sicherungspunkt> punktVon(const WinStandin& standin, F passt,
                                          std::chrono::milliseconds frist = 15s) {
    std::optional<Sicherungspunkt> p;
    const Prozesskennung sim = kennung(standin);
    const bool da = bis([&] { return (p = punkt()) && p->simulator == sim && passt(*p); }, frist);
    return da ? p : std::nullopt;
  }

  TempVerzeichnis verzeichnis;
  std::unique_ptr<plattform::Netzbibliothek> netz;
  std::unique_ptr<WinProzess> server;
};

TEST_F(WindowsSicherung, ServerAndSimulatorKilledTheNextSimulatorGetsTheLastCheckpoint) {
  auto standin = std::make_unique<WinStandin>(WinStandin::Optionen{.fahren = true});
  standin->setze("haltestellen", "3");
  serverStarten();
  const auto erster = punktVon(*standin, [](const Sicherungspunkt&) { return true; });
  ASSERT_TRUE(erster.has_value()) << "no checkpoint while attached";
  const auto spaeter =
      punktVon(*standin, [&](const Sicherungspunkt& p) { return p.werte[3] > erster->werte[3]; });
  ASSERT_TRUE(spaeter.has_value()) << "the checkpoint does not follow the drive";

  server->toeten();
  const int streckeBeimEnde = standin->liesInt("gefahreneStrecke");
  const auto letzter = punkt();
  ASSERT_TRUE(letzter.has_value());
  EXPECT_LE(streckeBeimEnde - letzter->werte[3], 6 * kMeterJeSekunde);
  standin->toeten();

  serverStarten();
  ASSERT_TRUE(bis([&] { return fs::exists(pfad(kAkte)); }, 10s))
      << "the checkpoint was not taken up";
  EXPECT_EQ(dateiInhalt(pfad(kAkte)), fahrerakteText(letzter->werte));
  // The checkpoint goes once its record is on the disk: a moment later.
  EXPECT_TRUE(bis([&] { return !fs::exists(pfad(kPunkt)); }, 10s)) << "the checkpoint stayed";
  standin = std::make_unique<WinStandin>();
  ASSERT_TRUE(bis([&] { return !fs::exists(pfad(kAkte)); }, 10s)) << "the record was not restored";
  for (int i = 0; i < kFahrerakteZeilen; ++i) {
    const double wert = standin->liesZahl(kFahrerakte[i].name);
    if (kFahrerakte[i].art == Zaehlerart::Float)
      EXPECT_EQ(static_cast<float>(wert), static_cast<float>(letzter->werte[i]))
          << kFahrerakte[i].name;
    else
      EXPECT_EQ(wert, letzter->werte[i]) << kFahrerakte[i].name;
  }
}

TEST_F(WindowsSicherung, TheServerKilledAloneNeverSetsTheRunningSimulatorBack) {
  WinStandin standin({.fahren = true});
  standin.setze("haltestellen", "3");
  serverStarten();
  const auto alter = punktVon(standin, [](const Sicherungspunkt&) { return true; });
  ASSERT_TRUE(alter.has_value());
  server->toeten();
  ::Sleep(1500);
  standin.setze("unfaelle", "2");  // an accident no checkpoint knows
  const int strecke = standin.liesInt("gefahreneStrecke");

  serverStarten();
  const auto neuer = punktVon(
      standin, [&](const Sicherungspunkt& p) { return p.werte[3] >= strecke && p.werte[4] == 2; });
  EXPECT_TRUE(neuer.has_value()) << "the next checkpoint does not follow the simulator";
  EXPECT_EQ(standin.liesInt("unfaelle"), 2);
  EXPECT_FALSE(fs::exists(pfad(kAkte)));
  EXPECT_TRUE(server->laeuft());
}

}  // namespace
