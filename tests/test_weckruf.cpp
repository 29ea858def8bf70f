// Control at once: a control request wakes the polling thread between its
// passes, which carries it into the simulator without waiting for the next
// pass. Against a running stand-in, in a temporary working directory.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "TempVerzeichnis.h"
#include "Warten.h"
#include "WeckrufTestzugang.h"
#include "XAnzeige.h"
#include "core/Datenmanager.h"
#include "platform/Fenster.h"
#include "simulator/Memory.h"
#include "simulator/Steuerbefehle.h"
#include "simulator/Weckruf.h"
#include "support/Standin.h"

using D = Datenmanager;
using namespace std::chrono_literals;

namespace {

// Wakes that come faster than the control step runs: every look finds one
// waiting. Counts the looks made once the pause had ended, and stops waking
// after a thousand of them, so that a wait that would never end does.
class Wachflut {
 public:
  Wachflut() : vorher_(WeckrufTestzugang::ersetzen(&wecken)) { gNachDemEnde = 0; }
  ~Wachflut() { WeckrufTestzugang::ersetzen(vorher_); }
  static int nachDemEnde() { return gNachDemEnde; }

 private:
  static bool wecken(Weckruf::Uhr::time_point bis) {
    if (Weckruf::Uhr::now() < bis) return true;
    return ++gNachDemEnde <= 1000;
  }
  static inline std::atomic<int> gNachDemEnde{0};
  WeckrufTestzugang::Warter vorher_;
};

class ControlAtOnce : public ::testing::Test {
 protected:
  void SetUp() override {
    D::setSollPausieren(0);
    schleife.SpeicherLesenDurchgang();
    ASSERT_TRUE(schleife.angebunden());
    // No wake left over from an earlier test.
    Weckruf::warten(Weckruf::Uhr::now());
  }
  void TearDown() override {
    D::setKollisionAus(false);
    D::setFreiesSpiel(false);
  }
  // The pause after a pass, when its end has already come: only what woke
  // it runs.
  void pauseOhneWarten() { schleife.SpeicherLesenWarten(Weckruf::Uhr::now()); }

  TempVerzeichnis verzeichnis;
  Standin standin;
  Memory schleife = Memory::getInstance();
};

// A request that comes while the pass is busy, when nobody waits yet, is
// not lost: the pause after the pass carries it out.
TEST_F(ControlAtOnce, ARequestMadeDuringAPassIsCarriedOutInThePauseAfterIt) {
  steuerbefehlAusfuehren(Steuerbefehl::Pausieren, Herkunft::Port4041);
  pauseOhneWarten();
  EXPECT_EQ(standin.liesInt("pause"), 1);
  EXPECT_EQ(D::isSollPausieren(), -1);
}

TEST_F(ControlAtOnce, OfTwoRequestsInOnePassTheLastWinsAndPauseStaysOneShot) {
  steuerbefehlAusfuehren(Steuerbefehl::Pausieren, Herkunft::Port4041);
  steuerbefehlAusfuehren(Steuerbefehl::Fortsetzen, Herkunft::Port4041);
  standin.setze("pause", 1);
  pauseOhneWarten();
  EXPECT_EQ(standin.liesInt("pause"), 0);
  EXPECT_EQ(D::isSollPausieren(), -1);
  // Neither a second wake nor the next pass writes it again.
  standin.setze("pause", 1);
  pauseOhneWarten();
  schleife.SpeicherLesenDurchgang();
  EXPECT_EQ(standin.liesInt("pause"), 1) << "the request was carried out twice";
}

TEST_F(ControlAtOnce, TheLevelHeldRequestsTakeEffectAtOnce) {
  standin.setze("freiesSpiel", 0);
  steuerbefehlAusfuehren(Steuerbefehl::KollisionenAus, Herkunft::Port4041);
  steuerbefehlAusfuehren(Steuerbefehl::FreiesSpiel, Herkunft::Port4041);
  pauseOhneWarten();
  for (const char* k : {"kollision1", "kollision3", "kollision4"})
    EXPECT_EQ(standin.liesInt(k), 0) << k;
  EXPECT_EQ(standin.liesInt("freiesSpiel"), 1);
}

// The file thread's request through "nc" wakes the polling thread too.
TEST_F(ControlAtOnce, TheFileThreadsCollisionRequestWakesThePollingThread) {
  dateiSchreiben("nc", "");
  Memory datei = Memory::getInstance();
  datei.DateiLesenDurchgang();
  pauseOhneWarten();
  EXPECT_EQ(standin.liesInt("kollision1"), 0);
}

// A request that arrives while the polling thread waits ends the wait for
// the control step at once, long before the pass would come.
TEST_F(ControlAtOnce, ARequestWakesAWaitingPollingThread) {
  std::atomic<bool> ausgewartet = false;
  std::thread polling([&] {
    schleife.SpeicherLesenWarten(Weckruf::Uhr::now() + 3s);
    ausgewartet = true;
  });
  std::this_thread::sleep_for(50ms);
  steuerbefehlAusfuehren(Steuerbefehl::Pausieren, Herkunft::Port4041);
  const bool geaendert = bis([&] { return standin.liesInt("pause") == 1; }, 2500ms, 1ms);
  const bool vorDemEnde = !ausgewartet;
  polling.join();
  EXPECT_TRUE(geaendert);
  EXPECT_TRUE(vorDemEnde) << "the request waited for the end of the pause";
}

// However fast the wakes come, the pause ends at its end: the polling thread
// goes on to its next pass, which stores the counters and sees a simulator
// that has closed. A request that came meanwhile is carried out by that pass.
TEST_F(ControlAtOnce, WakesFasterThanTheControlStepDoNotHoldThePauseBeyondItsEnd) {
  Wachflut flut;
  steuerbefehlAusfuehren(Steuerbefehl::Pausieren, Herkunft::Port4041);
  schleife.SpeicherLesenWarten(Weckruf::Uhr::now() + 20ms);
  EXPECT_LE(Wachflut::nachDemEnde(), 1) << "control steps went on after the pause had ended";
  EXPECT_EQ(standin.liesInt("pause"), 1);
}

// With the simulator gone, the request is not used up on it: it waits for
// the next attached pass.
TEST_F(ControlAtOnce, ARequestForASimulatorThatHasGoneWaitsForTheNextOne) {
  standin.toeten();
  steuerbefehlAusfuehren(Steuerbefehl::Pausieren, Herkunft::Port4041);
  pauseOhneWarten();
  EXPECT_EQ(D::isSollPausieren(), 1);
  Standin neuer;
  schleife.SpeicherLesenDurchgang();
  schleife.SpeicherLesenDurchgang();
  EXPECT_EQ(neuer.liesInt("pause"), 1);
  EXPECT_EQ(D::isSollPausieren(), -1);
}

// Without a simulator, where the window search follows the window system,
// the loop rests up to a second between passes instead of 200 ms, and a
// window that appears or changes ends the rest.
class WithoutASimulator : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!displayDa()) GTEST_SKIP() << "DISPLAY is not set";
    schleife.SpeicherLesenDurchgang();  // its first search starts following
    ASSERT_FALSE(schleife.angebunden());
    ASSERT_TRUE(schleife.ohneSimulatorInRuhe());
    Weckruf::warten(Weckruf::Uhr::now());
  }
  // How long the rest lasts after a pass that ends now, `stand` being the
  // count taken before that pass.
  std::chrono::milliseconds ruhe(std::uint64_t stand) {
    const auto start = Weckruf::Uhr::now();
    schleife.OhneSimulatorWarten(stand, start);
    return std::chrono::duration_cast<std::chrono::milliseconds>(Weckruf::Uhr::now() - start);
  }
  // A top-level window on the test's own connection, with a title and the
  // id of its owner where given.
  static void fensterAnlegen(const char* titel = nullptr, std::uint32_t pid = 0) {
    xcb_connection_t* c = pruefer();
    xcb_screen_t* schirm = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t f = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, f, schirm->root, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, schirm->root_visual, 0, nullptr);
    if (titel != nullptr)
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, f, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                          static_cast<std::uint32_t>(std::strlen(titel)), titel);
    if (pid != 0)
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, f, atomVon(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL,
                          32, 1, &pid);
    xcb_flush(c);
  }

  TempVerzeichnis verzeichnis;
  Memory schleife = Memory::getInstance();
};

TEST_F(WithoutASimulator, WhileNoWindowChangesTheLoopRestsASecond) {
  EXPECT_GE(ruhe(plattform::fensterStand()), 1000ms);
}

TEST_F(WithoutASimulator, ASimulatorThatAppearsEndsTheRestAndIsAttachedByTheNextPass) {
  // Its process runs already; its window, made by the test and naming it,
  // appears during the rest at once, however long a busy machine takes to
  // start a program.
  Standin standin(Standin::Optionen{.fenster = false});
  const std::uint64_t stand = plattform::fensterStand();
  std::thread erscheinen([&standin] {
    std::this_thread::sleep_for(250ms);
    fensterAnlegen("Omsi 2", static_cast<std::uint32_t>(standin.pid()));
  });
  const auto dauer = ruhe(stand);
  erscheinen.join();
  EXPECT_LT(dauer, 950ms) << "its window did not end the rest";
  // Its name and owner may be told a moment after the window itself.
  EXPECT_TRUE(bis(
      [&] {
        schleife.SpeicherLesenDurchgang();
        return schleife.angebunden();
      },
      2s, 10ms));
  EXPECT_EQ(schleife.prozessId, static_cast<std::uint32_t>(standin.pid()));
}

// However often windows change, passes stay the usual pause apart: a
// change seen during the pass shortens the rest to it, and no further.
TEST_F(WithoutASimulator, AWindowThatChangedDuringThePassShortensTheRestToTheUsualPause) {
  const std::uint64_t vorher = plattform::fensterStand();
  fensterAnlegen();
  ASSERT_TRUE(bis([&] { return plattform::fensterStand() != vorher; }, 5s, 5ms));
  const auto dauer = ruhe(vorher);
  EXPECT_GE(dauer, 200ms);
  EXPECT_LT(dauer, 950ms);
}

// A flood of requests while no simulator runs: the rest still ends, so the
// next pass looks for the simulator.
TEST_F(WithoutASimulator, WakesFasterThanTheLoopDoNotHoldTheRestBeyondItsEnd) {
  Wachflut flut;
  schleife.OhneSimulatorWarten(plattform::fensterStand(), Weckruf::Uhr::now() - 2s);
  EXPECT_LE(Wachflut::nachDemEnde(), 1) << "the rest went on after its end";
}

// A record that waits to be saved keeps the usual rhythm, as does an
// attached loop.
TEST_F(WithoutASimulator, AnAttachedLoopDoesNotRest) {
  Standin standin;
  // The loop's search may lag behind the window's events by a moment, and
  // looks again 200 ms later.
  ASSERT_TRUE(bis(
      [&] {
        schleife.SpeicherLesenDurchgang();
        return schleife.angebunden();
      },
      2s, 10ms));
  EXPECT_FALSE(schleife.ohneSimulatorInRuhe());
}

}  // namespace
