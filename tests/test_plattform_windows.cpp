// The platform layer's Windows backend against the Windows stand-in and
// real sockets and files (run under Wine).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "TempVerzeichnis.h"
#include "WinStandin.h"
#include "platform/Datei.h"
#include "platform/Fehler.h"
#include "platform/Fenster.h"
#include "platform/Netz.h"
#include "platform/Prozess.h"
#include "simulator/Orte.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A page between the stand-in's blocks that it never allocates.
constexpr std::uint64_t kLoch = 0x700A0040;
constexpr std::uint64_t kBasis = 0x400000;

std::uint32_t zeigerLesen(const plattform::Prozess* p, std::uint64_t adresse) {
  std::uint32_t wert = 0;
  EXPECT_TRUE(plattform::speicherLesen(p, adresse, &wert, sizeof wert));
  return wert;
}

class MitStandin : public ::testing::Test {
 protected:
  WinStandin standin;
};

TEST(ProzessWindows, KeinProzessFuerKeineId) {
  for (std::uint32_t pid : {0u, 0xFFFFFFFFu}) {
    plattform::letztenFehlerSetzen(0);
    EXPECT_EQ(plattform::prozessOeffnen(pid), nullptr) << pid;
    EXPECT_NE(plattform::letzterFehler(), 0u) << pid;
    EXPECT_EQ(plattform::modulBasis("Omsi.exe", pid), 0u) << pid;
  }
}

TEST_F(MitStandin, OeffnetDenProzessUndFindetNurDasModulMitGenauDemNamen) {
  auto p = plattform::prozessOeffnen(standin.pid());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->id(), standin.pid());
  EXPECT_NE(p->startmarke(), 0u);
  EXPECT_EQ(plattform::prozessOeffnen(standin.pid())->startmarke(), p->startmarke());
  EXPECT_EQ(plattform::modulBasis(orte::kModulName, standin.pid()), kBasis);
  for (const char* name : {"omsi.exe", "OMSI.EXE", "Omsi", "Omsi.ex", "Omsi.exe ", ""}) {
    EXPECT_EQ(plattform::modulBasis(name, standin.pid()), 0u) << '"' << name << '"';
  }
  // This test program has no module of that name.
  EXPECT_EQ(plattform::modulBasis(orte::kModulName, ::GetCurrentProcessId()), 0u);
}

TEST_F(MitStandin, LiestDieWerteUeberDieZeigerketten) {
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

TEST_F(MitStandin, GeschriebeneBytesKommenImStandinAn) {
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

TEST_F(MitStandin, SchreibtAuchEineSchreibgeschuetzteSeite) {
  auto p = plattform::prozessOeffnen(standin.pid());
  ASSERT_NE(p, nullptr);
  // The image header is read-only in the stand-in itself.
  const char neu[2] = {'Z', 'M'};
  char gelesen[2] = {};
  ASSERT_TRUE(plattform::speicherSchreiben(p.get(), kBasis, neu, 2));
  ASSERT_TRUE(plattform::speicherLesen(p.get(), kBasis, gelesen, 2));
  EXPECT_EQ(std::memcmp(gelesen, neu, 2), 0);
}

TEST_F(MitStandin, JederFehlschlagMeldet299UndErfolgLaesstDenCodeStehen) {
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
TEST_F(MitStandin, EinZaehlerblockDerFortIstGibt299) {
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

TEST_F(MitStandin, EinNeuerProzessTraegtEineAndereStartmarke) {
  auto erster = plattform::prozessOeffnen(standin.pid());
  ASSERT_NE(erster, nullptr);
  WinStandin zweiter({.fenster = false});
  auto p = plattform::prozessOeffnen(zweiter.pid());
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p->startmarke(), 0u);
  EXPECT_NE(p->startmarke(), erster->startmarke());
}

TEST_F(MitStandin, NachDemEndeDesProzessesScheitertJederZugriff) {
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

TEST(PrivilegWindows, UnbekannterNameUndNichtGehaltenesPrivileg) {
  const plattform::Zugriffstoken token = plattform::eigenesTokenOeffnen();
  ASSERT_TRUE(token.offen());
  EXPECT_EQ(plattform::privilegSetzen(token, "SeKeinSolchesPrivileg", 1), 0);
  EXPECT_EQ(plattform::privilegSetzen(token, nullptr, 1), 0);
  plattform::Zugriffstoken leer = plattform::eigenesTokenOeffnen();
  const plattform::Zugriffstoken genommen = std::move(leer);
  ASSERT_FALSE(leer.offen());
  EXPECT_EQ(plattform::privilegSetzen(leer, "SeDebugPrivilege", 1), 0);
  EXPECT_EQ(plattform::letzterFehler(), plattform::kUngueltigerGriff);
}

TEST(PrivilegWindows, EinNichtGehaltenesPrivilegGibt1300) {
  const plattform::Zugriffstoken token = plattform::eigenesTokenOeffnen();
  ASSERT_TRUE(token.offen());
  // No ordinary program, not even an administrator's, holds this one.
  plattform::letztenFehlerSetzen(0);
  EXPECT_EQ(plattform::privilegSetzen(token, "SeCreateTokenPrivilege", 1), 0);
  EXPECT_EQ(plattform::letzterFehler(), plattform::kNichtAlleZugewiesen);
}

TEST(PrivilegWindows, DebugPrivilegAnUndAus) {
  const plattform::Zugriffstoken token = plattform::eigenesTokenOeffnen();
  ASSERT_TRUE(token.offen());
  plattform::letztenFehlerSetzen(0);
  // Held by administrators (and under Wine); anyone else gets 0 and 1300.
  const int an = plattform::privilegSetzen(token, "SeDebugPrivilege", 1);
  if (an == 0) {
    EXPECT_EQ(plattform::letzterFehler(), plattform::kNichtAlleZugewiesen);
  } else {
    EXPECT_EQ(an, 1);
  }
  EXPECT_EQ(plattform::privilegSetzen(token, "SeDebugPrivilege", 0), an);
  EXPECT_EQ(plattform::privilegSetzen(token, "SeDebugPrivilege", 1), an);
}

TEST_F(MitStandin, FindetDasFensterNurMitGenauDiesemTitel) {
  const plattform::Fenster f = plattform::fensterFinden(orte::kFensterTitel);
  ASSERT_NE(f, 0u);
  EXPECT_EQ(plattform::fensterProzessId(f), standin.pid());
  for (const char* titel : {"omsi 2", "OMSI 2", "Omsi", "Omsi 2 ", " Omsi 2", "Omsi 22"}) {
    EXPECT_EQ(plattform::fensterFinden(titel), 0u) << '"' << titel << '"';
  }
  EXPECT_EQ(plattform::fensterProzessId(0), 0u);
  EXPECT_FALSE(plattform::fensterNachVorne(0));
}

TEST_F(MitStandin, AltTasteUndFensterNachVorne) {
  WinStandin anderes(WinStandin::Optionen{.titel = "Anderes Fenster"});
  ASSERT_TRUE(warteBis([&] { return anderes.fokus()["fokus"] == 1; }, 5s));
  EXPECT_EQ(standin.fokus()["fokus"], 0u);
  const auto vorher = standin.fokus();
  ASSERT_EQ(vorher.at("tasten"), 1u) << "the stand-in's keyboard hook is missing";

  EXPECT_EQ(plattform::altTasteSenden(plattform::AltTaste::druecken), 1u);
  EXPECT_TRUE(plattform::fensterNachVorne(plattform::fensterFinden(orte::kFensterTitel)));
  EXPECT_EQ(plattform::altTasteSenden(plattform::AltTaste::loslassen), 1u);
  EXPECT_TRUE(warteBis([&] { return standin.fokus()["fokus"] == 1; }, 5s));
  EXPECT_TRUE(warteBis([&] { return standin.fokus()["altlos"] > vorher.at("altlos"); }, 5s));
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
    EXPECT_TRUE(warteBis([&] { return standin_.fokus()["altlos"] > vorher; }, 5s));
    auto werte = standin_.fokus();
    return {werte["altdruck"] - marken_, werte["altlos"] - marken_};
  }

 private:
  WinStandin& standin_;
  unsigned marken_ = 0;
};

TEST_F(MitStandin, MinimisedWindowIsRestoredAndBroughtToTheFrontWithOneAltTap) {
  WinStandin anderes(WinStandin::Optionen{.titel = "Anderes Fenster"});
  ASSERT_TRUE(warteBis([&] { return anderes.fokus()["fokus"] == 1; }, 5s));
  const plattform::Fenster f = plattform::fensterFinden(orte::kFensterTitel);
  HWND h = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(f));
  ::ShowWindow(h, SW_MINIMIZE);
  ASSERT_TRUE(warteBis([&] { return ::IsIconic(h) != 0; }, 5s));
  AltZaehler alt(standin);
  const auto [druckVorher, losVorher] = alt.stand();

  // One press and one release, the tap.
  EXPECT_EQ(plattform::fensterNachVorneHolen(f), 2u);
  EXPECT_TRUE(warteBis([&] { return ::IsIconic(h) == 0; }, 5s));
  EXPECT_TRUE(warteBis([&] { return standin.fokus()["fokus"] == 1; }, 5s));
  EXPECT_EQ(anderes.fokus()["fokus"], 0u);
  const auto [druckNachher, losNachher] = alt.stand();
  EXPECT_EQ(druckNachher - druckVorher, 1u);
  EXPECT_EQ(losNachher - losVorher, 1u);
}

// A bare Alt would open the window menu of the simulator in front.
TEST_F(MitStandin, WindowAlreadyInFrontGetsNoAlt) {
  const plattform::Fenster f = plattform::fensterFinden(orte::kFensterTitel);
  ASSERT_TRUE(plattform::fensterNachVorne(f));
  ASSERT_TRUE(warteBis([&] { return standin.fokus()["fokus"] == 1; }, 5s));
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
TEST_F(MitStandin, NoWindowStillTapsAlt) {
  AltZaehler alt(standin);
  const auto [druckVorher, losVorher] = alt.stand();
  EXPECT_EQ(plattform::fensterNachVorneHolen(0), 2u);
  const auto [druckNachher, losNachher] = alt.stand();
  EXPECT_EQ(druckNachher - druckVorher, 1u);
  EXPECT_EQ(losNachher - losVorher, 1u);
}

TEST(DateiWindows, ErsetztDieDateiByteGenau) {
  TempVerzeichnis verzeichnis;
  const std::string inhalte[] = {"3\r\n1\r\n0.75", std::string("a\0b\n\r\n", 6), ""};
  dateiSchreiben("akte.cfg", "alt");
  for (const std::string& inhalt : inhalte) {
    ASSERT_TRUE(plattform::dateiErsetzen("akte.cfg", inhalt));
    EXPECT_EQ(dateiInhalt("akte.cfg"), inhalt);
    EXPECT_FALSE(fs::exists("akte.cfg.neu"));
  }
}

TEST(DateiWindows, ScheiternLaesstDasAlteStehenUndKeinenRest) {
  TempVerzeichnis verzeichnis;
  fs::create_directory("verzeichnis");
  dateiSchreiben("verzeichnis/drin", "bleibt");
  EXPECT_FALSE(plattform::dateiErsetzen("verzeichnis", "neu"));
  EXPECT_EQ(dateiInhalt("verzeichnis/drin"), "bleibt");
  EXPECT_FALSE(fs::exists("verzeichnis.neu"));
  EXPECT_FALSE(plattform::dateiErsetzen("fehlt/akte.cfg", "neu"));
  EXPECT_FALSE(fs::exists("fehlt"));
}

// A port of our own, away from 4041 and from other runs of this program.
std::string eigenerPort() { return std::to_string(20000 + ::GetCurrentProcessId() % 20000); }

plattform::Socket lauscher(const std::string& port) {
  plattform::Adressliste adressen;
  EXPECT_EQ(plattform::aufloesen(port.c_str(), adressen), 0);
  plattform::Socket s = plattform::socketOeffnen(adressen);
  EXPECT_TRUE(s.gueltig());
  if (plattform::binden(s, adressen) != 0 || plattform::lauschen(s) != 0) return {};
  return s;
}

TEST(NetzWindows, DerPortGehoertNurUnsUndIstNachDemEndeSofortWiederFrei) {
  plattform::Netzbibliothek netz;
  ASSERT_EQ(netz.ergebnis(), 0);
  const std::string port = eigenerPort();
  plattform::Socket erster = lauscher(port);
  ASSERT_TRUE(erster.gueltig());
  {
    plattform::Adressliste adressen;
    ASSERT_EQ(plattform::aufloesen(port.c_str(), adressen), 0);
    plattform::Socket zweiter = plattform::socketOeffnen(adressen);
    EXPECT_EQ(plattform::binden(zweiter, adressen), -1);
    // Which of the two depends on the options the first socket holds.
    EXPECT_TRUE(plattform::socketFehler() == WSAEADDRINUSE ||
                plattform::socketFehler() == WSAEACCES)
        << plattform::socketFehler();
  }
  // A served client whose connection the server closed first.
  plattform::Socket klient = plattform::verbinden("127.0.0.1", port.c_str());
  ASSERT_TRUE(klient.gueltig());
  plattform::Socket bedient = plattform::annehmen(erster);
  ASSERT_TRUE(bedient.gueltig());
  EXPECT_EQ(plattform::senden(bedient, "hallo", 5), 5);
  EXPECT_EQ(plattform::sendeseiteSchliessen(bedient), 0);
  bedient.schliessen();
  char puffer[16];
  EXPECT_EQ(plattform::lesbarWarten(klient, 5000), 1);
  EXPECT_EQ(plattform::empfangen(klient, puffer, sizeof puffer), 5);
  EXPECT_EQ(plattform::lesbarWarten(klient, 5000), 1);
  EXPECT_EQ(plattform::empfangen(klient, puffer, sizeof puffer), 0);
  klient.schliessen();
  erster.schliessen();
  EXPECT_TRUE(lauscher(port).gueltig()) << "rebinding failed with " << plattform::socketFehler();
}

TEST(NetzWindows, WartenEmpfangenUndEinGegangenerPartner) {
  plattform::Netzbibliothek netz;
  ASSERT_EQ(netz.ergebnis(), 0);
  const std::string port = eigenerPort();
  plattform::Socket l = lauscher(port);
  ASSERT_TRUE(l.gueltig());
  plattform::Socket klient = plattform::verbinden("localhost", port.c_str());
  ASSERT_TRUE(klient.gueltig());
  plattform::Socket bedient = plattform::annehmen(l);
  ASSERT_TRUE(bedient.gueltig());
  EXPECT_EQ(plattform::lesbarWarten(bedient, 0), 0);
  EXPECT_EQ(plattform::senden(klient, "koordinaten", 11), 11);
  EXPECT_EQ(plattform::lesbarWarten(bedient, 5000), 1);
  char puffer[64] = {};
  EXPECT_EQ(plattform::empfangen(bedient, puffer, sizeof puffer), 11);
  EXPECT_STREQ(puffer, "koordinaten");
  klient.schliessen();
  // Sending into a closed connection fails at the latest on a later send,
  // with an error code and never by ending the program.
  long n = 0;
  for (int i = 0; i < 50 && n >= 0; ++i, ::Sleep(20)) n = plattform::senden(bedient, "x", 1);
  EXPECT_EQ(n, -1);
  EXPECT_NE(plattform::socketFehler(), 0);
}

TEST(NetzWindows, VerbindenOhneGegenstelle) {
  plattform::Netzbibliothek netz;
  ASSERT_EQ(netz.ergebnis(), 0);
  plattform::Socket s = plattform::verbinden("127.0.0.1", eigenerPort().c_str());
  EXPECT_FALSE(s.gueltig());
  EXPECT_EQ(plattform::socketFehler(), WSAECONNREFUSED);
}

}  // namespace
