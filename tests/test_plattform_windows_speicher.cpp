// Reading and writing the stand-in simulator's memory on Windows (under
// Wine): through its pointer chains, into read-only pages, and the one code
// for every range that cannot be copied whole.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "MitStandin.h"
#include "platform/Fehler.h"
#include "platform/Prozess.h"
#include "simulator/Orte.h"

namespace {

// A page between the stand-in's blocks that it never allocates.
constexpr std::uint64_t kLoch = 0x700A0040;

class SpeicherMitStandin : public MitStandin {};

TEST_F(SpeicherMitStandin, ReadsTheValuesThroughThePointerChains) {
  standin.setze("haltestellen", "41");
  standin.setze("einnahmen", "12.5");
  standin.setze("kollision2", "7");
  auto p = plattform::prozessOeffnen(standin.pid());
  ASSERT_NE(p, nullptr);
  const std::uint32_t zaehler = zeigerLesen(p.get(), kBasis + orte::kZaehlerWurzel);
  std::int32_t haltestellen = 0;
  float einnahmen = 0;
  std::uint8_t kollision2 = 0;
  EXPECT_TRUE(
      plattform::speicherLesen(p.get(), zaehler + orte::zaehler::kHaltestellen, &haltestellen, 4));
  EXPECT_TRUE(
      plattform::speicherLesen(p.get(), zaehler + orte::zaehler::kEinnahmen, &einnahmen, 4));
  EXPECT_TRUE(plattform::speicherLesen(p.get(), kBasis + orte::kKollision2, &kollision2, 1));
  EXPECT_EQ(haltestellen, 41);
  EXPECT_EQ(einnahmen, 12.5f);
  EXPECT_EQ(kollision2, 7);
}

TEST_F(SpeicherMitStandin, WrittenBytesArriveInTheStandin) {
  auto p = plattform::prozessOeffnen(standin.pid());
  ASSERT_NE(p, nullptr);
  const std::uint8_t eins = 1, null = 0;
  const std::uint32_t pause = zeigerLesen(p.get(), kBasis + orte::kPauseWurzel);
  EXPECT_TRUE(plattform::speicherSchreiben(p.get(), pause, &eins, 1));
  EXPECT_TRUE(plattform::speicherSchreiben(p.get(), kBasis + orte::kRuecksetz, &eins, 1));
  EXPECT_TRUE(plattform::speicherSchreiben(p.get(), kBasis + orte::kKollision4, &null, 1));
  const double fahrstil = 87.25;
  const std::uint32_t zaehler = zeigerLesen(p.get(), kBasis + orte::kZaehlerWurzel);
  EXPECT_TRUE(
      plattform::speicherSchreiben(p.get(), zaehler + orte::zaehler::kFahrstil, &fahrstil, 8));
  EXPECT_EQ(standin.liesInt("pause"), 1);
  EXPECT_EQ(standin.liesInt("ruecksetz"), 1);
  EXPECT_EQ(standin.liesInt("kollision4"), 0);
  EXPECT_EQ(standin.liesZahl("fahrstil"), 87.25);
}

TEST_F(SpeicherMitStandin, WritesAReadOnlyPageToo) {
  auto p = plattform::prozessOeffnen(standin.pid());
  ASSERT_NE(p, nullptr);
  // The image header is read-only in the stand-in itself.
  const char neu[2] = {'Z', 'M'};
  char gelesen[2] = {};
  ASSERT_TRUE(plattform::speicherSchreiben(p.get(), kBasis, neu, 2));
  ASSERT_TRUE(plattform::speicherLesen(p.get(), kBasis, gelesen, 2));
  EXPECT_EQ(std::memcmp(gelesen, neu, 2), 0);
}

TEST_F(SpeicherMitStandin, EveryFailureReports299AndSuccessLeavesTheCodeAlone) {
  auto p = plattform::prozessOeffnen(standin.pid());
  ASSERT_NE(p, nullptr);
  const std::uint32_t zaehler = zeigerLesen(p.get(), kBasis + orte::kZaehlerWurzel);
  std::uint8_t puffer[8] = {};
  plattform::letztenFehlerSetzen(1234);
  EXPECT_TRUE(plattform::speicherLesen(p.get(), zaehler, puffer, 4));
  EXPECT_TRUE(plattform::speicherSchreiben(p.get(), zaehler + orte::zaehler::kUnfaelle, puffer, 4));
  EXPECT_EQ(plattform::letzterFehler(), 1234u);

  // Wholly unmapped, and a range that runs from a mapped page into one that is not.
  const std::uint64_t seitenEnde = (zaehler | 0xFFF) + 1;
  const std::pair<std::uint64_t, const char*> orte[] = {
      {kLoch, "hole"}, {seitenEnde - 4, "page end"}, {0x10, "page zero"}};
  for (const auto& [adresse, was] : orte) {
    plattform::letztenFehlerSetzen(0);
    EXPECT_FALSE(plattform::speicherLesen(p.get(), adresse, puffer, sizeof puffer)) << was;
    EXPECT_EQ(plattform::letzterFehler(), plattform::kTeilkopie) << was;
    plattform::letztenFehlerSetzen(0);
    EXPECT_FALSE(plattform::speicherSchreiben(p.get(), adresse, puffer, sizeof puffer)) << was;
    EXPECT_EQ(plattform::letzterFehler(), plattform::kTeilkopie) << was;
  }
  plattform::letztenFehlerSetzen(0);
  EXPECT_FALSE(plattform::speicherLesen(nullptr, zaehler, puffer, 4));
  EXPECT_EQ(plattform::letzterFehler(), plattform::kUngueltigerGriff);
  plattform::letztenFehlerSetzen(0);
  EXPECT_FALSE(plattform::speicherSchreiben(nullptr, zaehler, puffer, 4));
  EXPECT_EQ(plattform::letzterFehler(), plattform::kUngueltigerGriff);
}

// "gesperrt" (no access) is left out: Wine lets other processes read such
// pages, unlike Windows.
TEST_F(SpeicherMitStandin, ACounterBlockThatIsGoneGives299) {
  auto p = plattform::prozessOeffnen(standin.pid());
  ASSERT_NE(p, nullptr);
  for (const char* zustand : {"unlesbar", "weg"}) {
    ASSERT_EQ(standin.befehl(std::string("zaehler ") + zustand), "ok");
    const std::uint32_t zaehler = zeigerLesen(p.get(), kBasis + orte::kZaehlerWurzel);
    std::int32_t wert = 0;
    plattform::letztenFehlerSetzen(0);
    EXPECT_FALSE(
        plattform::speicherLesen(p.get(), zaehler + orte::zaehler::kHaltestellen, &wert, 4))
        << zustand;
    EXPECT_EQ(plattform::letzterFehler(), plattform::kTeilkopie) << zustand;
    ASSERT_EQ(standin.befehl("zaehler lesbar"), "ok");
    const std::uint32_t wieder = zeigerLesen(p.get(), kBasis + orte::kZaehlerWurzel);
    EXPECT_TRUE(plattform::speicherLesen(p.get(), wieder + orte::zaehler::kHaltestellen, &wert, 4))
        << zustand;
  }
}

TEST_F(SpeicherMitStandin, EveryAccessFailsAfterTheProcessEnded) {
  auto p = plattform::prozessOeffnen(standin.pid());
  ASSERT_NE(p, nullptr);
  const std::uint64_t wurzel = kBasis + orte::kZaehlerWurzel;
  std::uint32_t wert = 0;
  ASSERT_TRUE(plattform::speicherLesen(p.get(), wurzel, &wert, 4));
  standin.toeten();
  plattform::letztenFehlerSetzen(0);
  EXPECT_FALSE(plattform::speicherLesen(p.get(), wurzel, &wert, 4));
  EXPECT_EQ(plattform::letzterFehler(), plattform::kTeilkopie);
  plattform::letztenFehlerSetzen(0);
  EXPECT_FALSE(plattform::speicherSchreiben(p.get(), wurzel, &wert, 4));
  EXPECT_EQ(plattform::letzterFehler(), plattform::kTeilkopie);
  EXPECT_EQ(plattform::modulBasis(orte::kModulName, p->id()), 0u);
}

}  // namespace
