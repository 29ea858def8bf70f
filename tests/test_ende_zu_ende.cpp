// The server over real TCP beside a running stand-in simulator: replies carry
// the simulator's values, the window really gets the focus, nothing leaks.
#include <gtest/gtest.h>

#include "Kindprozess.h"
#include "Klient.h"
#include "support/Standin.h"

using namespace std::chrono_literals;

namespace {

constexpr auto kFrist = 5s;

// The frame alone, on a port of its own.
class EndToEnd : public ::testing::Test {
 protected:
  int port = freierPort();
  Kindprozess server{{OMSI_RAHMEN_HOST, std::to_string(port)}};

  std::string frage(Klient& k, const std::string& anfrage) {
    k.senden(anfrage);
    return k.alles(300ms);
  }
};

TEST_F(EndToEnd, KoordinatenAndGetTripCarryTheSimulatorsValues) {
  Standin s;
  s.setze("x", 12.5);
  s.setze("y", -3.25);
  s.setze("kachel", 7);
  s.setze("zeile45", 0);
  s.setze("zeile47", 1);
  s.setze("linie", 5);
  s.setze("umlauf", 2);
  s.setze("trip", 14);
  s.setze("fahrplanaktivInt", 1);
  Klient k(port);
  EXPECT_EQ(k.frage("koordinaten", 39, kFrist), "12.500000#-3.250000#7#0.000000#1.000000");
  EXPECT_EQ(k.frage("getTrip", 8, kFrist), "5#2#14#1");
  s.setze("x", -1234.5);
  s.setze("linie", -1);
  EXPECT_EQ(frage(k, "koordinaten"), "-1234.500000#-3.250000#7#0.000000#1.000000");
  EXPECT_EQ(frage(k, "getTrip"), "-1#2#14#1");
}

TEST_F(EndToEnd, WithoutSimulatorTheRepliesShowTheStore) {
  Klient k(port);
  EXPECT_EQ(frage(k, "getTrip"), "0#0#0#0");
  EXPECT_EQ(frage(k, "koordinaten"), "0.000000#0.000000#0#0.000000#0.000000");
}

TEST_F(EndToEnd, OmsiFokusierenGivesTheWindowTheFocusBetweenAltDownAndUp) {
  Standin s;
  Standin anderes(Standin::Optionen{.titel = "Anderes Fenster"});
  const auto vorher = s.fokus();
  ASSERT_EQ(vorher.at("tasten"), 1u) << "the display reports no keys";
  Klient k(port);
  EXPECT_EQ(k.frage("omsiFokusieren", 11, kFrist), "Erfolgreich");
  const auto nachher = s.fokus();
  EXPECT_EQ(nachher.at("fokus"), 1u);
  EXPECT_EQ(nachher.at("altdruck") - vorher.at("altdruck"), 1u);
  EXPECT_EQ(nachher.at("altlos") - vorher.at("altlos"), 1u);
  EXPECT_EQ(anderes.fokus().at("fokus"), 0u);
}

TEST_F(EndToEnd, OmsiFokusierenWithoutAWindowStillPressesAndReleasesAlt) {
  Standin zeuge(Standin::Optionen{.titel = "Zeuge"});
  const auto vorher = zeuge.fokus();
  Klient k(port);
  EXPECT_EQ(k.frage("omsiFokusieren", 11, kFrist), "Erfolgreich");
  const auto nachher = zeuge.fokus();
  EXPECT_EQ(nachher.at("altdruck") - vorher.at("altdruck"), 1u);
  EXPECT_EQ(nachher.at("altlos") - vorher.at("altlos"), 1u);
  EXPECT_TRUE(server.laeuft());
}

TEST_F(EndToEnd, ThousandKoordinatenRequestsLeaveNoDescriptorOpen) {
  Standin s;
  s.setze("kachel", 3);
  for (const char* name : {"x", "y", "zeile45", "zeile47"}) s.setze(name, 0);
  Klient k(port);
  const std::string erwartet = "0.000000#0.000000#3#0.000000#0.000000";
  ASSERT_EQ(k.frage("koordinaten", erwartet.size(), kFrist), erwartet);
  const int vorher = offeneDeskriptoren(server.pid());
  for (int i = 0; i < 1000; ++i)
    ASSERT_EQ(k.frage("koordinaten", erwartet.size(), kFrist), erwartet) << i;
  EXPECT_EQ(offeneDeskriptoren(server.pid()), vorher);
}

}  // namespace
