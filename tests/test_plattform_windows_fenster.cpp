// Top-level windows and the Alt key on Windows (under Wine): the stand-in
// simulator's window, its keyboard hook counting the Alt events it sees.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "MitStandin.h"
#include "Warten.h"
#include "WinStandin.h"
#include "platform/Fenster.h"
#include "simulator/Orte.h"

namespace {

using namespace std::chrono_literals;

class FensterMitStandin : public MitStandin {};

TEST_F(FensterMitStandin, FindsTheWindowOnlyByExactlyItsTitle) {
  const plattform::Fenster f = plattform::fensterFinden(orte::kFensterTitel);
  ASSERT_NE(f, 0u);
  EXPECT_EQ(plattform::fensterProzessId(f), standin.pid());
  for (const char* titel : {"omsi 2", "OMSI 2", "Omsi", "Omsi 2 ", " Omsi 2", "Omsi 22"}) {
    EXPECT_EQ(plattform::fensterFinden(titel), 0u) << '"' << titel << '"';
  }
  EXPECT_EQ(plattform::fensterProzessId(0), 0u);
  EXPECT_FALSE(plattform::fensterNachVorne(0));
}

// Several programs may name a window alike: all are listed, the one
// fensterFinden takes first, each with its owner.
TEST_F(FensterMitStandin, ListsEveryWindowWithTheTitleEachWithItsOwner) {
  WinStandin zweiter;
  const std::vector<plattform::Fensterfund> alle =
      plattform::fensterAlleFinden(orte::kFensterTitel);
  ASSERT_EQ(alle.size(), 2u);
  EXPECT_EQ(alle.front().fenster, plattform::fensterFinden(orte::kFensterTitel));
  std::vector<DWORD> besitzer;
  for (const plattform::Fensterfund& f : alle) besitzer.push_back(f.prozessId);
  EXPECT_TRUE(std::is_permutation(besitzer.begin(), besitzer.end(),
                                  std::vector<DWORD>{standin.pid(), zweiter.pid()}.begin()));
  EXPECT_TRUE(plattform::fensterAlleFinden("Omsi 22").empty());
  EXPECT_TRUE(plattform::fensterGilt(alle[1], orte::kFensterTitel));
  EXPECT_FALSE(plattform::fensterGilt(alle[1], "Omsi 22"));
  EXPECT_FALSE(
      plattform::fensterGilt({alle[1].fenster, alle[1].prozessId + 4}, orte::kFensterTitel));
  const plattform::Fensterfund zweitesFenster =
      alle[0].prozessId == zweiter.pid() ? alle[0] : alle[1];
  zweiter.toeten();
  EXPECT_FALSE(plattform::fensterGilt(zweitesFenster, orte::kFensterTitel));
}

TEST_F(FensterMitStandin, AltKeyAndWindowToTheFront) {
  WinStandin anderes(WinStandin::Optionen{.titel = "Anderes Fenster"});
  ASSERT_TRUE(bis([&] { return anderes.fokus()["fokus"] == 1; }, 5s));
  EXPECT_EQ(standin.fokus()["fokus"], 0u);
  const auto vorher = standin.fokus();
  ASSERT_EQ(vorher.at("tasten"), 1u) << "the stand-in's keyboard hook is missing";

  EXPECT_EQ(plattform::altTasteSenden(plattform::AltTaste::druecken), 1u);
  EXPECT_TRUE(plattform::fensterNachVorne(plattform::fensterFinden(orte::kFensterTitel)));
  EXPECT_EQ(plattform::altTasteSenden(plattform::AltTaste::loslassen), 1u);
  EXPECT_TRUE(bis([&] { return standin.fokus()["fokus"] == 1; }, 5s));
  EXPECT_TRUE(bis([&] { return standin.fokus()["altlos"] > vorher.at("altlos"); }, 5s));
  const auto nachher = standin.fokus();
  EXPECT_GT(nachher.at("altdruck"), vorher.at("altdruck"));
  EXPECT_GT(nachher.at("aktiviert"), vorher.at("aktiviert"));
  EXPECT_EQ(anderes.fokus()["fokus"], 0u);
}

// The Alt presses and releases the stand-in's keyboard hook has counted,
// without the taps this sends as markers: events arrive in order, so once a
// marker sent now has arrived, everything sent before it has been counted.
class AltZaehler {
 public:
  explicit AltZaehler(WinStandin& standin) : standin_(standin) {}

  // {presses, releases}
  std::pair<unsigned, unsigned> stand() {
    const unsigned vorher = standin_.fokus()["altlos"];
    EXPECT_EQ(plattform::altTasteSenden(plattform::AltTaste::tippen), 2u);
    ++marken_;
    EXPECT_TRUE(bis([&] { return standin_.fokus()["altlos"] > vorher; }, 5s));
    auto werte = standin_.fokus();
    return {werte["altdruck"] - marken_, werte["altlos"] - marken_};
  }

 private:
  WinStandin& standin_;
  unsigned marken_ = 0;
};

TEST_F(FensterMitStandin, MinimisedWindowIsRestoredAndBroughtToTheFrontWithOneAltTap) {
  WinStandin anderes(WinStandin::Optionen{.titel = "Anderes Fenster"});
  ASSERT_TRUE(bis([&] { return anderes.fokus()["fokus"] == 1; }, 5s));
  const plattform::Fenster f = plattform::fensterFinden(orte::kFensterTitel);
  HWND h = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(f));
  ::ShowWindow(h, SW_MINIMIZE);
  ASSERT_TRUE(bis([&] { return ::IsIconic(h) != 0; }, 5s));
  AltZaehler alt(standin);
  const auto [druckVorher, losVorher] = alt.stand();

  // One press and one release, the tap.
  EXPECT_EQ(plattform::fensterNachVorneHolen(f), 2u);
  EXPECT_TRUE(bis([&] { return ::IsIconic(h) == 0; }, 5s));
  EXPECT_TRUE(bis([&] { return standin.fokus()["fokus"] == 1; }, 5s));
  EXPECT_EQ(anderes.fokus()["fokus"], 0u);
  const auto [druckNachher, losNachher] = alt.stand();
  EXPECT_EQ(druckNachher - druckVorher, 1u);
  EXPECT_EQ(losNachher - losVorher, 1u);
}

// A bare Alt would open the window menu of the simulator in front.
TEST_F(FensterMitStandin, WindowAlreadyInFrontGetsNoAlt) {
  const plattform::Fenster f = plattform::fensterFinden(orte::kFensterTitel);
  ASSERT_TRUE(plattform::fensterNachVorne(f));
  ASSERT_TRUE(bis([&] { return standin.fokus()["fokus"] == 1; }, 5s));
  ASSERT_EQ(::GetForegroundWindow(), reinterpret_cast<HWND>(static_cast<std::uintptr_t>(f)));
  AltZaehler alt(standin);
  const auto [druckVorher, losVorher] = alt.stand();

  EXPECT_EQ(plattform::fensterNachVorneHolen(f), 0u);
  const auto [druckNachher, losNachher] = alt.stand();
  EXPECT_EQ(druckNachher, druckVorher);
  EXPECT_EQ(losNachher, losVorher);
  EXPECT_EQ(standin.fokus()["fokus"], 1u);
}

// With no simulator window the keys are still sent.
TEST_F(FensterMitStandin, NoWindowStillTapsAlt) {
  AltZaehler alt(standin);
  const auto [druckVorher, losVorher] = alt.stand();
  EXPECT_EQ(plattform::fensterNachVorneHolen(0), 2u);
  const auto [druckNachher, losNachher] = alt.stand();
  EXPECT_EQ(druckNachher - druckVorher, 1u);
  EXPECT_EQ(losNachher - losVorher, 1u);
}

}  // namespace
