// The logbook's bookkeeping on its own: trips cut where line, block or trip
// change, a new drive (the record back at zero) as a new trip, accidents
// and commands as events, sessions and how they end, and what waits to be
// written.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "fahrtenbuch/Buchfuehrung.h"

namespace {

using namespace std::chrono_literals;

constexpr int kStops = 0;
constexpr int kDistance = 3;
constexpr int kAccidents = 4;
constexpr int kTakings = 9;
constexpr int kComfort = 10;

Zeitpunkt um(int sekunde) { return Zeitpunkt(std::chrono::seconds(1'700'000'000 + sekunde)); }

FahrerakteWerte akte(int stops, int distance, int accidents = 0, double takings = 0) {
  FahrerakteWerte a{};
  a[kStops] = stops;
  a[kDistance] = distance;
  a[kAccidents] = accidents;
  a[kTakings] = takings;
  a[kComfort] = 100;
  return a;
}

Fahrtstelle stelle(int linie, int umlauf, int trip, float x = 1) {
  Fahrtstelle s;
  s.linie = linie;
  s.umlauf = umlauf;
  s.trip = trip;
  s.fahrplan = 1;
  s.x = x;
  s.kachel = 3;
  return s;
}

Durchgangsbericht pass(int sekunde, std::optional<FahrerakteWerte> a, std::optional<Fahrtstelle> s,
                       std::uint32_t pid = 100) {
  Durchgangsbericht b;
  b.zeit = um(sekunde);
  b.angebunden = true;
  b.prozessId = pid;
  b.startmarke = 7;
  b.akte = a;
  b.stelle = s;
  return b;
}

Durchgangsbericht weg(int sekunde) {
  Durchgangsbericht b;
  b.zeit = um(sekunde);
  return b;
}

struct Buch : ::testing::Test {
  Buchfuehrung buch{"lauf", "k"};
  // Everything written so far, as a writer would have written it.
  Aenderungen alles() {
    Aenderungen a = buch.ausstehend(true);
    buch.geschrieben(true);
    return a;
  }
};

TEST_F(Buch, TripsAreCutWhereLineBlockOrTripChangeAndAddUpToTheDrive) {
  const std::vector<Fahrtstelle> stellen = {stelle(62, 4, 7), stelle(62, 4, 7), stelle(62, 4, 8),
                                            stelle(62, 4, 8), stelle(62, 5, 8), stelle(5, 5, 8),
                                            stelle(5, 5, 8)};
  for (std::size_t i = 0; i < stellen.size(); ++i)
    buch.aufnehmen(pass(static_cast<int>(i), akte(static_cast<int>(i), 100 * static_cast<int>(i)),
                        stellen[i]));
  buch.aufnehmen(weg(20));
  const Aenderungen a = alles();
  ASSERT_EQ(a.fahrten.size(), 4u);
  const int erwartet[][3] = {{62, 4, 7}, {62, 4, 8}, {62, 5, 8}, {5, 5, 8}};
  for (std::size_t i = 0; i < 4; ++i) {
    const Fahrt& f = a.fahrten[i];
    EXPECT_EQ(f.anfangsstelle.linie, erwartet[i][0]) << i;
    EXPECT_EQ(f.anfangsstelle.umlauf, erwartet[i][1]) << i;
    EXPECT_EQ(f.anfangsstelle.trip, erwartet[i][2]) << i;
    // Each trip begins where the one before ended: nothing counted twice,
    // nothing lost.
    if (i > 0) {
      EXPECT_EQ(f.beginn, a.fahrten[i - 1].stand) << i;
      EXPECT_EQ(*f.anfang, *a.fahrten[i - 1].jetzt) << i;
    }
    EXPECT_EQ(*f.ende, i < 3 ? Fahrtende::gewechselt : Fahrtende::sitzungEnde) << i;
  }
  EXPECT_EQ(a.fahrten[0].zuwachs()[kDistance], 200);
  EXPECT_EQ(a.fahrten[3].zuwachs()[kDistance], 100);
  EXPECT_EQ((*a.fahrten[3].jetzt)[kDistance], 600);
  ASSERT_EQ(a.sitzungen.size(), 1u);
  EXPECT_EQ(*a.sitzungen[0].ende, Sitzungsende::geschlossen);
  EXPECT_EQ(a.sitzungen[0].letztesMal, um(6));
}

TEST_F(Buch, ARecordThatGoesBackStartsANewTripAndNoCountGoesBackWithinOne) {
  const std::vector<FahrerakteWerte> folge = {akte(10, 1000, 1, 30.5), akte(11, 1100, 1, 34.1),
                                              akte(0, 0), akte(1, 50, 0, 3.6), akte(2, 80, 0, 7.2)};
  for (std::size_t i = 0; i < folge.size(); ++i)
    buch.aufnehmen(pass(static_cast<int>(i), folge[i], stelle(62, 4, 7)));
  buch.aufnehmen(weg(9));
  const Aenderungen a = alles();
  ASSERT_EQ(a.fahrten.size(), 2u);
  EXPECT_EQ(*a.fahrten[0].ende, Fahrtende::neueFahrt);
  EXPECT_EQ((*a.fahrten[0].jetzt)[kStops], 11);
  EXPECT_EQ((*a.fahrten[1].anfang)[kStops], 0);
  EXPECT_EQ((*a.fahrten[1].jetzt)[kStops], 2);
  for (const Fahrt& f : a.fahrten) {
    const FahrerakteWerte mehr = f.zuwachs();
    for (int zeile = 0; zeile < kFahrerakteZeilen; ++zeile) EXPECT_GE(mehr[zeile], 0) << zeile;
  }
  EXPECT_EQ(a.fahrten[0].zuwachs()[kStops], 1);
  EXPECT_DOUBLE_EQ(a.fahrten[0].zuwachs()[kTakings], 34.1 - 30.5);
  // The accident counter went from 1 to 0 with the new drive: no event.
  EXPECT_TRUE(a.ereignisse.empty());
}

TEST_F(Buch, EachIncreaseOfAnAccidentCounterIsAnEventWithItsPlace) {
  const int unfaelle[] = {0, 0, 2, 2, 3};
  for (int i = 0; i < 5; ++i)
    buch.aufnehmen(pass(i, akte(i, 10 * i, unfaelle[i]), stelle(62, 4, 7, 10.0f * i)));
  const Aenderungen a = alles();
  ASSERT_EQ(a.ereignisse.size(), 2u);
  EXPECT_EQ(a.ereignisse[0].art, Ereignisart::unfall);
  EXPECT_EQ(a.ereignisse[0].zeit, um(2));
  EXPECT_EQ(*a.ereignisse[0].stand, 2);
  EXPECT_EQ(*a.ereignisse[0].zuwachs, 2);
  EXPECT_EQ(*a.ereignisse[1].stand, 3);
  EXPECT_EQ(*a.ereignisse[1].zuwachs, 1);
  // Where the bus was: the position read in the accident's pass.
  EXPECT_EQ(a.ereignisse[0].ort->x, 20.0f);
  EXPECT_EQ(*a.ereignisse[0].fahrtBeginn, um(0));
  EXPECT_EQ(a.ereignisse[0].sitzung->prozessId, 100u);
  EXPECT_NE(a.ereignisse[0].schluessel, a.ereignisse[1].schluessel);
}

TEST_F(Buch, ATripOnWhichNothingWasCountedIsNotKept) {
  buch.aufnehmen(pass(0, akte(5, 500), stelle(62, 4, 7)));
  buch.aufnehmen(pass(1, akte(6, 600), stelle(62, 4, 7)));
  // On the way to the next trip the simulator shows another one for a pass.
  buch.aufnehmen(pass(2, akte(6, 600), stelle(0, 0, 0)));
  buch.aufnehmen(pass(3, akte(6, 600), stelle(62, 4, 8)));
  buch.aufnehmen(pass(4, akte(7, 700), stelle(62, 4, 8)));
  buch.aufnehmen(weg(5));
  const Aenderungen a = alles();
  ASSERT_EQ(a.fahrten.size(), 2u);
  EXPECT_EQ(a.fahrten[0].anfangsstelle.trip, 7);
  EXPECT_EQ(a.fahrten[1].anfangsstelle.trip, 8);
}

TEST_F(Buch, ATripBegunWithoutARecordStartsFromTheFirstOneReadInIt) {
  buch.aufnehmen(pass(0, std::nullopt, stelle(62, 4, 7)));
  buch.aufnehmen(pass(1, std::nullopt, stelle(62, 4, 7)));
  EXPECT_FALSE(buch.laufendeGeaendert());
  buch.aufnehmen(pass(2, akte(40, 4000), stelle(62, 4, 7)));
  buch.aufnehmen(pass(3, akte(42, 4100), stelle(62, 4, 7)));
  EXPECT_TRUE(buch.laufendeGeaendert());
  const Aenderungen a = buch.ausstehend(true);
  ASSERT_EQ(a.fahrten.size(), 1u);
  EXPECT_EQ(a.fahrten[0].beginn, um(0));
  EXPECT_EQ((*a.fahrten[0].anfang)[kStops], 40);
  EXPECT_EQ(a.fahrten[0].zuwachs()[kStops], 2);
}

// The simulator counts on between the restore of its saved record and the
// read a moment later: the trip counts from the record restored.
TEST_F(Buch, ATripBegunAtARestoreCountsFromTheRestoredRecord) {
  Durchgangsbericht b = pass(0, akte(45, 4500), stelle(62, 4, 7));
  b.wiederhergestellt = akte(42, 4200);
  buch.aufnehmen(b);
  buch.aufnehmen(pass(1, akte(45, 4500), stelle(62, 4, 7)));
  buch.aufnehmen(weg(2));
  const Aenderungen a = alles();
  ASSERT_EQ(a.fahrten.size(), 1u);
  EXPECT_EQ((*a.fahrten[0].anfang)[kStops], 42);
  EXPECT_EQ(a.fahrten[0].zuwachs()[kStops], 3);
  EXPECT_EQ(a.fahrten[0].zuwachs()[kDistance], 300);
}

// Every pass in which the stop counter grows is a stop of the trip driven
// until then, with what the late and early counters grew by in it.
TEST_F(Buch, EachPassThatServesStopsIsAStopWithItsLateAndEarlyGrowth) {
  const int kLate = 1;
  const int kEarly = 2;
  auto mit = [](int stops, int late, int early) {
    FahrerakteWerte a = akte(stops, 100 * stops);
    a[kLate] = late;
    a[kEarly] = early;
    return a;
  };
  buch.aufnehmen(pass(0, mit(5, 1, 0), stelle(62, 4, 7, 10)));
  buch.aufnehmen(pass(1, mit(6, 2, 0), stelle(62, 4, 7, 20)));
  buch.aufnehmen(pass(2, mit(6, 2, 0), stelle(62, 4, 7, 30)));
  // Two stops in one pass, one of them early: which one is not known.
  buch.aufnehmen(pass(3, mit(8, 2, 1), stelle(62, 4, 7, 40)));
  // Served as the trip changes: the trip driven until then had it.
  buch.aufnehmen(pass(4, mit(9, 2, 1), stelle(62, 4, 8, 50)));
  buch.aufnehmen(pass(5, mit(0, 0, 0), stelle(62, 4, 8, 60)));
  const Aenderungen a = alles();
  ASSERT_EQ(a.halte.size(), 3u);
  const Zeitpunkt beginn = a.fahrten[0].beginn;
  struct Fall {
    int sekunde, bedient, spaet, frueh;
    float x;
  };
  const Fall faelle[] = {{1, 1, 1, 0, 20}, {3, 2, 0, 1, 40}, {4, 1, 0, 0, 50}};
  for (std::size_t i = 0; i < 3; ++i) {
    const Halt& h = a.halte[i];
    EXPECT_EQ(h.fahrt.beginn, beginn) << i;
    EXPECT_EQ(h.zeit, um(faelle[i].sekunde)) << i;
    EXPECT_EQ(h.bedient, faelle[i].bedient) << i;
    EXPECT_EQ(h.spaet, faelle[i].spaet) << i;
    EXPECT_EQ(h.frueh, faelle[i].frueh) << i;
    ASSERT_TRUE(h.ort) << i;
    EXPECT_EQ(h.ort->x, faelle[i].x) << i;
  }
}

// The track: the start, then at most every 5 s while moving, once where the
// bus stands, and the next trip starts one of its own.
TEST_F(Buch, TheTrackTakesAPointEveryFiveSecondsWhileMovingAndOneWhereItStands) {
  for (int s = 0; s <= 12; ++s)
    buch.aufnehmen(pass(s, akte(s, 10 * s), stelle(62, 4, 7, static_cast<float>(10 * s))));
  for (int s = 13; s <= 30; ++s) buch.aufnehmen(pass(s, akte(13, 130), stelle(62, 4, 7, 120)));
  buch.aufnehmen(pass(31, akte(14, 140), stelle(62, 4, 8, 130)));
  buch.aufnehmen(pass(32, akte(15, 150), stelle(62, 4, 8, 140)));
  const Aenderungen a = alles();
  std::vector<std::pair<int, float>> punkte;
  for (const Spurpunkt& p : a.spur)
    punkte.emplace_back(
        static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(p.zeit - um(0)).count()),
        p.x);
  const std::vector<std::pair<int, float>> erwartet = {
      {0, 0}, {5, 50}, {10, 100}, {13, 120}, {31, 130}};
  EXPECT_EQ(punkte, erwartet);
}

TEST_F(Buch, SessionsEndAsTheirSimulatorGoesOrTheServerEnds) {
  struct Fall {
    const char* name;
    std::vector<Durchgangsbericht> danach;
    Sitzungsende sitzung;
    Fahrtende fahrt;
  };
  Durchgangsbericht schluss = pass(3, akte(3, 300), stelle(62, 4, 7));
  schluss.schluss = true;
  const std::vector<Fall> faelle = {
      {"not attached", {weg(3)}, Sitzungsende::geschlossen, Fahrtende::sitzungEnde},
      {"another simulator",
       {pass(3, akte(0, 0), stelle(62, 4, 7), 200)},
       Sitzungsende::geschlossen,
       Fahrtende::sitzungEnde},
      {"the server's last pass", {schluss}, Sitzungsende::serverEnde, Fahrtende::serverEnde},
  };
  for (const Fall& f : faelle) {
    Buchfuehrung b("lauf", "k");
    b.aufnehmen(pass(0, akte(1, 100), stelle(62, 4, 7)));
    b.aufnehmen(pass(1, akte(2, 200), stelle(62, 4, 7)));
    for (const Durchgangsbericht& d : f.danach) b.aufnehmen(d);
    const Aenderungen a = b.ausstehend(true);
    ASSERT_FALSE(a.sitzungen.empty()) << f.name;
    EXPECT_EQ(a.sitzungen[0].ende, f.sitzung) << f.name;
    EXPECT_EQ(a.sitzungen[0].kennung.prozessId, 100u) << f.name;
    EXPECT_EQ(a.sitzungen[0].kennung.systemlauf, "lauf") << f.name;
    ASSERT_FALSE(a.fahrten.empty()) << f.name;
    EXPECT_EQ(a.fahrten[0].ende, f.fahrt) << f.name;
    EXPECT_TRUE(b.dringend()) << f.name;
  }
}

TEST_F(Buch, CommandsAreEventsWithTheirSourceSessionAndTrip) {
  buch.befehl(Steuerbefehl::Pausieren, Herkunft::Web, um(0));
  buch.aufnehmen(pass(1, akte(1, 100), stelle(62, 4, 7)));
  buch.befehl(Steuerbefehl::KollisionenAus, Herkunft::NcDatei, um(2));
  buch.befehl(Steuerbefehl::Fokussieren, Herkunft::Port4041, um(3));
  const Aenderungen a = alles();
  ASSERT_EQ(a.ereignisse.size(), 3u);
  EXPECT_EQ(a.ereignisse[0].art, Ereignisart::pause);
  EXPECT_EQ(*a.ereignisse[0].herkunft, Herkunft::Web);
  EXPECT_FALSE(a.ereignisse[0].sitzung.has_value()) << "no simulator was attached";
  EXPECT_EQ(a.ereignisse[1].art, Ereignisart::kollisionenAus);
  EXPECT_EQ(*a.ereignisse[1].herkunft, Herkunft::NcDatei);
  EXPECT_EQ(*a.ereignisse[1].fahrtBeginn, um(1));
  EXPECT_EQ(a.ereignisse[2].art, Ereignisart::fokus);
  EXPECT_STREQ(herkunftText(*a.ereignisse[2].herkunft), "port_4041");
}

// Repeats of a command from one source are counted in one row a second,
// also when that row was written already (it is written again with the
// newer count under its key); another source, or another command, has rows
// of its own.
TEST_F(Buch, RepeatsOfACommandAreCountedInOneRowPerSourceAndSecond) {
  buch.aufnehmen(pass(0, akte(1, 100), stelle(62, 4, 7)));
  std::map<std::string, Ereignis> zeilen;  // by key: the newest written
  auto schreiben = [&] {
    for (const Ereignis& e : alles().ereignisse) zeilen[e.schluessel] = e;
  };
  for (int i = 0; i < 20000; ++i) {
    buch.befehl(Steuerbefehl::Pausieren, Herkunft::Web, um(1) + i * 150us);
    if (i % 7 == 0) buch.befehl(Steuerbefehl::Fortsetzen, Herkunft::Web, um(1) + i * 150us);
    if (i % 1000 == 0) schreiben();
  }
  buch.befehl(Steuerbefehl::Pausieren, Herkunft::Port4041, um(2));
  schreiben();
  std::map<std::pair<Ereignisart, Herkunft>, std::pair<int, std::int64_t>> je;  // rows, count
  for (const auto& [schluessel, e] : zeilen) {
    ++je[{e.art, *e.herkunft}].first;
    je[{e.art, *e.herkunft}].second += *e.stand;
  }
  const auto pause = je[{Ereignisart::pause, Herkunft::Web}];
  EXPECT_EQ(pause.first, 3) << "20,000 in 3 s";
  EXPECT_EQ(pause.second, 20000);
  const auto fortsetzen = je[{Ereignisart::fortsetzen, Herkunft::Web}];
  EXPECT_EQ(fortsetzen.first, 3);
  EXPECT_EQ(fortsetzen.second, 2858);
  const auto anderer = je[{Ereignisart::pause, Herkunft::Port4041}];
  EXPECT_EQ(anderer.first, 1);
  EXPECT_EQ(anderer.second, 1);
  const std::vector<std::string> hinweise = buch.hinweiseNehmen();
  ASSERT_EQ(hinweise.size(), 1u) << "at most one line a minute";
  EXPECT_EQ(hinweise[0].rfind("pause from web repeated within a second", 0), 0u) << hinweise[0];
}

// While nothing can be written, what waits stays bounded: commands and
// accidents beyond the bound are counted in the newest waiting row of their
// kind, the oldest trips are dropped, and a note says so once.
TEST_F(Buch, WhatWaitsWhileNothingIsWrittenStaysBounded) {
  const std::size_t n = Buchfuehrung::kHoechstensWartend;
  for (std::size_t i = 0; i < 3 * n; ++i)
    buch.befehl(Steuerbefehl::Pausieren, Herkunft::Web, um(2 * static_cast<int>(i)));
  for (std::size_t i = 0; i <= n + 100; ++i) {
    const int t = static_cast<int>(i);
    buch.aufnehmen(pass(10000 + t, akte(t, 10 * t, t), stelle(62, 4, t)));
  }
  const Aenderungen a = buch.ausstehend(false);
  EXPECT_LE(a.ereignisse.size(), n + 2);
  EXPECT_EQ(a.fahrten.size(), n);
  EXPECT_EQ(a.fahrten.back().anfangsstelle.trip, static_cast<int>(n + 99)) << "the newest kept";
  std::int64_t befehle = 0, unfaelle = 0;
  for (const Ereignis& e : a.ereignisse)
    (e.herkunft ? befehle : unfaelle) += e.herkunft ? *e.stand : *e.zuwachs;
  EXPECT_EQ(befehle, static_cast<std::int64_t>(3 * n));
  EXPECT_EQ(unfaelle, static_cast<std::int64_t>(n + 100));
  const std::vector<std::string> hinweise = buch.hinweiseNehmen();
  ASSERT_EQ(hinweise.size(), 2u);
  EXPECT_NE(hinweise[0].find("events wait to be written"), std::string::npos) << hinweise[0];
  EXPECT_NE(hinweise[1].find("ended trips wait to be written"), std::string::npos) << hinweise[1];
}

// A value that is no finite number is taken as its line's last finite
// value (0 before there was one), said once per line and session.
TEST_F(Buch, ValuesThatAreNotFiniteKeepTheLastFiniteValueOfTheirLine) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  buch.aufnehmen(pass(0, akte(1, 100, 0, nan), stelle(62, 4, 7, std::nanf(""))));
  buch.aufnehmen(pass(1, akte(2, 200, 0, 5), stelle(62, 4, 7, 3)));
  for (const double wert : {nan, inf, -inf})
    buch.aufnehmen(pass(2, akte(3, 300, 0, wert), stelle(62, 4, 7, static_cast<float>(wert))));
  const Fahrt& f = *buch.laufende();
  EXPECT_EQ((*f.anfang)[kTakings], 0);
  EXPECT_EQ((*f.jetzt)[kTakings], 5);
  EXPECT_EQ((*f.jetzt)[kStops], 3);
  EXPECT_EQ(f.anfangsstelle.x, 0);
  EXPECT_EQ(f.endstelle.x, 3);
  buch.aufnehmen(pass(3, akte(4, 400, 0, 7.5), stelle(62, 4, 8, 4)));
  const Aenderungen a = alles();
  ASSERT_EQ(a.fahrten.size(), 1u);
  EXPECT_EQ(a.fahrten[0].zuwachs()[kTakings], 7.5);
  const std::vector<std::string> hinweise = buch.hinweiseNehmen();
  ASSERT_EQ(hinweise.size(), 2u);
  EXPECT_EQ(hinweise[0].rfind("position x read as nan", 0), 0u) << hinweise[0];
  EXPECT_EQ(hinweise[1].rfind("takings read as nan", 0), 0u) << hinweise[1];
}

TEST_F(Buch, TheTripBeingDrivenWaitsForItsTurnWhatEndedIsWrittenAtOnce) {
  buch.aufnehmen(pass(0, akte(1, 100), stelle(62, 4, 7)));
  EXPECT_TRUE(buch.dringend()) << "a new session";
  buch.geschrieben(false);
  buch.aufnehmen(pass(1, akte(1, 100), stelle(62, 4, 7)));
  EXPECT_FALSE(buch.dringend());
  EXPECT_FALSE(buch.laufendeGeaendert()) << "nothing counted yet";
  buch.aufnehmen(pass(2, akte(1, 150), stelle(62, 4, 7)));
  EXPECT_FALSE(buch.dringend());
  EXPECT_TRUE(buch.laufendeGeaendert());
  EXPECT_TRUE(buch.ausstehend(false).fahrten.empty());
  EXPECT_EQ(buch.ausstehend(true).fahrten.size(), 1u);
  buch.geschrieben(true);
  EXPECT_FALSE(buch.laufendeGeaendert());
  buch.aufnehmen(pass(3, akte(2, 200), stelle(62, 4, 8)));
  EXPECT_TRUE(buch.dringend()) << "a trip ended";
  EXPECT_EQ(buch.ausstehend(false).fahrten.size(), 1u);
  buch.geschrieben(false);
  EXPECT_FALSE(buch.dringend());
}

}  // namespace
