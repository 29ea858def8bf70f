#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <locale>
#include <string>

#include "FremdesLocale.h"
#include "core/Datenmanager.h"
#include "server/ServerOmsi.h"

using namespace std::string_literals;
using D = Datenmanager;

// Counts the one-second sleeps of "fahrerakte" instead of sleeping.
struct ServerOmsiTestzugang {
  static inline int schlaefe = 0;
  static inline void (*beimSchlafen)(int) = nullptr;
  ServerOmsiTestzugang() {
    schlaefe = 0;
    beimSchlafen = nullptr;
    ServerOmsi::schlafen = [](std::chrono::seconds dauer) {
      EXPECT_EQ(dauer, std::chrono::seconds(1));
      ++schlaefe;
      if (beimSchlafen != nullptr) beimSchlafen(schlaefe);
    };
  }
};

namespace {

class Anfrage : public ::testing::Test {
 protected:
  void TearDown() override {
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
  }
  ServerOmsiTestzugang zugang;
};

TEST_F(Anfrage, KoordinatenReplyWithoutSimulatorShowsTheStore) {
  D::setX(12.5f);
  D::setY(-3.25f);
  D::setKachel(7);
  D::setZeile45(0.0f);
  D::setZeile47(1.0f);
  const std::string antwort = ServerOmsi::AnfrageBearbeiten("koordinaten");
  EXPECT_EQ(antwort, "12.500000#-3.250000#7#0.000000#1.000000");
  EXPECT_EQ(antwort.size(), 39u);
}

TEST_F(Anfrage, FahrerakteReplyOfAnAllZeroRecord) {
  EXPECT_EQ(
      ServerOmsi::AnfrageBearbeiten("fahrerakte"),
      "0####0####0####0####0####0####0####0####0####0.000000####0####0####0####0####0.000000");
  EXPECT_EQ(zugang.schlaefe, 0);
}

TEST_F(Anfrage, FahrerakteReplyInRecordOrderWithNegativeAndLargeNumbers) {
  D::setHaltestellen(3);
  D::setHaltestellenzuSpaet(-1);
  D::setHaltestellenzuFrueh(std::numeric_limits<std::int32_t>::min());
  D::setGefahreneStrecke(std::numeric_limits<std::int32_t>::max());
  D::setTicketsVerkauft(9);
  D::setEinnahmen(1e10f);
  D::setFahrgastkomfort1(11);
  D::setFahrgastkomfort2(12);
  D::setFahrscheinverkaufBewertung1(13);
  D::setFahrscheinverkaufBewertung2(14);
  D::setFahrstil(-0.1f);
  EXPECT_EQ(ServerOmsi::AnfrageBearbeiten("fahrerakte"),
            "3####-1####-2147483648####2147483647####0####0####0####0####9####10000000000.000000"
            "####11####12####13####14####-0.100000");
}

TEST_F(Anfrage, FahrerakteWaitsFourSecondsAtMostForTheStopCount) {
  D::setHaltestellen(-1);
  const std::string antwort = ServerOmsi::AnfrageBearbeiten("fahrerakte");
  EXPECT_EQ(zugang.schlaefe, 4);
  EXPECT_EQ(antwort.rfind("-1####", 0), 0u) << antwort;
}

TEST_F(Anfrage, FahrerakteStopsWaitingOnceTheCountIsKnown) {
  D::setHaltestellen(-1);
  ServerOmsiTestzugang::beimSchlafen = [](int n) {
    if (n == 2) D::setHaltestellen(7);
  };
  const std::string antwort = ServerOmsi::AnfrageBearbeiten("fahrerakte");
  EXPECT_EQ(zugang.schlaefe, 2);
  EXPECT_EQ(antwort.rfind("7####", 0), 0u) << antwort;
}

TEST_F(Anfrage, GetTripWithoutSimulatorStoresTheFreshSlotZero) {
  D::setLinie(5);
  D::setUmlauf(2);
  EXPECT_EQ(ServerOmsi::AnfrageBearbeiten("getTrip"), "0#0#0#0");
}

TEST_F(Anfrage, RepliesStayClassicInAGermanProcessLocale) {
  ASSERT_NE(fremdesLocaleSetzen(), nullptr) << "./test generates de_DE.UTF-8";
  // Where the C++ library knows named locales, a grouping one is made global
  // too: an output stream that took it would write "1.234.567".
  try {
    std::locale::global(std::locale(""));
  } catch (const std::runtime_error&) {
  }
  D::setX(12.5f);
  D::setY(0.0f);
  D::setKachel(1234567);
  D::setZeile45(0.0f);
  D::setZeile47(0.0f);
  EXPECT_EQ(ServerOmsi::AnfrageBearbeiten("koordinaten"),
            "12.500000#0.000000#1234567#0.000000#0.000000");
  EXPECT_EQ(ServerOmsi::ConvertInt(1234567), "1234567");
  EXPECT_EQ(ServerOmsi::ConvertInt(-42), "-42");
}

TEST_F(Anfrage, ConvertIntIsTheDecimalText) {
  const int werte[] = {
      0, -1, 5, 1000000, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
  for (int wert : werte) EXPECT_EQ(ServerOmsi::ConvertInt(wert), std::to_string(wert));
}

// What a request did, seen from the store and the reply.
struct Wirkung {
  std::string antwort;
  std::int32_t sollPausieren;
  bool kollisionAus;
  bool freiesSpiel;
};

Wirkung ausfuehren(const std::string& anfrage) {
  D::setSollPausieren(-1);
  D::setKollisionAus(false);
  D::setFreiesSpiel(false);
  D::setX(1.0f);
  D::setY(0.0f);
  D::setKachel(0);
  D::setZeile45(0.0f);
  D::setZeile47(0.0f);
  std::string antwort = ServerOmsi::AnfrageBearbeiten(anfrage);
  return {antwort, D::isSollPausieren(), D::isKollisionAus(), D::isFreiesSpiel()};
}

TEST_F(Anfrage, CommandRecognition) {
  const std::string koordinaten = "1.000000#0.000000#0#0.000000#0.000000";
  struct Fall {
    std::string anfrage;
    Wirkung erwartet;
  };
  const Fall faelle[] = {
      {"pauseMachen", {"Erfolgreich", 1, false, false}},
      {"xx pauseMachen\r\n", {"Erfolgreich", 1, false, false}},
      {"entpausieren", {"Erfolgreich", 0, false, false}},
      {"entpausieren pauseMachen", {"Erfolgreich", 1, false, false}},
      {"kollisionaus", {"Erfolgreich", -1, true, false}},
      {"FreiesSpiel", {"Erfolgreich", -1, false, true}},
      {"freiesSpiel", {"", -1, false, false}},
      {"Koordinaten", {"", -1, false, false}},
      {"getTrip koordinaten", {koordinaten, -1, false, false}},
      {"kollisionaus FreiesSpiel pauseMachen", {"Erfolgreich", 1, false, false}},
      {"omsiFokusieren pauseMachen", {"Erfolgreich", -1, false, false}},
      {"\0\0pauseMachen"s, {"Erfolgreich", 1, false, false}},
      {"pause\0Machen"s, {"", -1, false, false}},
      {"pauseMach", {"", -1, false, false}},
      {"en", {"", -1, false, false}},
      {"", {"", -1, false, false}},
      {"PAUSEMACHEN kollisionAus", {"", -1, false, false}},
  };
  for (const Fall& f : faelle) {
    const Wirkung w = ausfuehren(f.anfrage);
    EXPECT_EQ(w.antwort, f.erwartet.antwort) << "request: " << f.anfrage;
    EXPECT_EQ(w.sollPausieren, f.erwartet.sollPausieren) << "request: " << f.anfrage;
    EXPECT_EQ(w.kollisionAus, f.erwartet.kollisionAus) << "request: " << f.anfrage;
    EXPECT_EQ(w.freiesSpiel, f.erwartet.freiesSpiel) << "request: " << f.anfrage;
  }
}

TEST_F(Anfrage, ControlFlagsStaySetWhenRequestedTwice) {
  EXPECT_EQ(ServerOmsi::AnfrageBearbeiten("kollisionaus"), "Erfolgreich");
  EXPECT_EQ(ServerOmsi::AnfrageBearbeiten("kollisionaus"), "Erfolgreich");
  EXPECT_TRUE(D::isKollisionAus());
  ServerOmsi::AnfrageBearbeiten("pauseMachen");
  ServerOmsi::AnfrageBearbeiten("entpausieren");
  EXPECT_EQ(D::isSollPausieren(), 0);
}

}  // namespace
