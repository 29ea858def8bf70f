// The Windows program omsi-server.exe as a user runs it: port 4041, its
// working directory, its console output redirected into a file, beside the
// Windows stand-in Omsi.exe that is stopped and started again (under Wine).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TempVerzeichnis.h"
#include "Warten.h"
#include "WinKlient.h"
#include "WinProzess.h"
#include "WinStandin.h"
#include "files/Fahrerakte.h"
#include "platform/Netz.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr char kPort[] = "4041";
constexpr char kKonsole[] = "konsole.txt";

// One request on a connection of its own; the reply, or "" when none came.
std::string frage(const std::string& anfrage) { return frage4041(anfrage); }

// The fields of a "fahrerakte" reply: stops, late, early, distance,
// accidents, ..., comfort 1 (index 10), ...
std::vector<std::string> felder(const std::string& akte) {
  std::vector<std::string> teile;
  std::size_t anfang = 0;
  for (std::size_t trenner; (trenner = akte.find("####", anfang)) != std::string::npos;
       anfang = trenner + 4) {
    teile.push_back(akte.substr(anfang, trenner - anfang));
  }
  teile.push_back(akte.substr(anfang));
  return teile;
}

class WindowsProgramm : public ::testing::Test {
 protected:
  void SetUp() override {
    netz = std::make_unique<plattform::Netzbibliothek>();
    ASSERT_EQ(netz->ergebnis(), 0);
  }
  void serverStarten() {
    server = std::make_unique<WinProzess>(WinProzess::server(verzeichnis.pfad(), kKonsole));
  }
  std::string konsole() const { return dateiInhalt(verzeichnis.pfad() / kKonsole); }

  TempVerzeichnis verzeichnis;
  std::unique_ptr<plattform::Netzbibliothek> netz;
  std::unique_ptr<WinProzess> server;
};

TEST_F(WindowsProgramm, CoordinatesAndTripFromTheMemory) {
  WinStandin standin;
  for (const auto& [name, wert] : {std::pair{"x", "12.5"},
                                   {"y", "-3.25"},
                                   {"kachel", "7"},
                                   {"zeile45", "0"},
                                   {"zeile47", "1"},
                                   {"linie", "5"},
                                   {"umlauf", "2"},
                                   {"trip", "14"}}) {
    standin.setze(name, wert);
  }
  serverStarten();
  EXPECT_EQ(frage("koordinaten"), "12.500000#-3.250000#7#0.000000#1.000000");
  EXPECT_EQ(frage("getTrip"), "5#2#14#1");
  standin.setze("x", "100.125");
  EXPECT_EQ(frage("xx koordinaten xx").substr(0, 11), "100.125000#");
}

// Requests on one connection that stays open: each reply, or "" when none
// came within a few seconds.
class Verbindung {
 public:
  Verbindung() {
    bis([&] { return (s_ = plattform::verbinden("127.0.0.1", kPort)).gueltig(); }, 20s);
  }
  bool offen() const { return s_.gueltig(); }
  std::string frage(const std::string& anfrage, std::size_t laenge) {
    if (plattform::senden(s_, anfrage.data(), anfrage.size()) != static_cast<long>(anfrage.size()))
      return "<send failed>";
    std::string antwort;
    char puffer[1024];
    while (antwort.size() < laenge && plattform::lesbarWarten(s_, 5000) == 1) {
      const long n = plattform::empfangen(s_, puffer, sizeof puffer);
      if (n <= 0) break;
      antwort.append(puffer, static_cast<std::size_t>(n));
    }
    return antwort;
  }

 private:
  plattform::Socket s_;
};

TEST_F(WindowsProgramm, SeveralClientsAreServedAtOnceBesideOneThatStaysSilent) {
  WinStandin standin;
  for (const auto& [name, wert] : {std::pair{"x", "12.5"},
                                   {"y", "-3.25"},
                                   {"kachel", "7"},
                                   {"zeile45", "0"},
                                   {"zeile47", "1"}}) {
    standin.setze(name, wert);
  }
  serverStarten();
  const std::string erwartet = "12.500000#-3.250000#7#0.000000#1.000000";
  Verbindung stumm;  // connected, and never sends a word
  ASSERT_TRUE(stumm.offen());
  constexpr int kKlienten = 8;
  constexpr int kAnfragen = 50;
  std::vector<Verbindung> klienten(kKlienten);
  std::vector<int> richtig(kKlienten, 0);
  std::vector<std::thread> faeden;
  for (int k = 0; k < kKlienten; ++k) {
    faeden.emplace_back([&, k] {
      for (int i = 0; i < kAnfragen; ++i)
        richtig[k] += klienten[k].frage("koordinaten", erwartet.size()) == erwartet;
    });
  }
  for (std::thread& faden : faeden) faden.join();
  for (int k = 0; k < kKlienten; ++k) EXPECT_EQ(richtig[k], kAnfragen) << "client " << k;
  EXPECT_EQ(stumm.frage("getTrip", 8), "62#4#7#1");
}

TEST_F(WindowsProgramm, FahrerakteFollowsTheRunningCounters) {
  WinStandin standin({.fahren = true});
  standin.setze("haltestellen", "4");
  standin.setze("unfaelle", "2");
  standin.setze("fahrgastkomfort1", "81");
  serverStarten();
  std::vector<std::string> erste;
  ASSERT_TRUE(bis(
      [&] {
        erste = felder(frage("fahrerakte"));
        return erste.size() == 15 && erste[4] == "2";
      },
      15s))
      << frage("fahrerakte");
  EXPECT_GE(std::stoi(erste[0]), 4);
  EXPECT_EQ(erste[10], "81");
  // The bus drives 12 m/s; the record follows.
  std::vector<std::string> spaeter;
  EXPECT_TRUE(bis(
      [&] {
        spaeter = felder(frage("fahrerakte"));
        return spaeter.size() == 15 && std::stoi(spaeter[3]) >= std::stoi(erste[3]) + 5;
      },
      10s))
      << erste[3] << " then " << (spaeter.size() > 3 ? spaeter[3] : "?");
}

TEST_F(WindowsProgramm, CommandsReachTheSimulator) {
  WinStandin standin;
  serverStarten();
  ASSERT_EQ(frage("getTrip"), "62#4#7#1");  // attached
  EXPECT_EQ(frage("pauseMachen"), "Erfolgreich");
  EXPECT_TRUE(bis([&] { return standin.liesInt("pause") == 1; }, 3s));
  EXPECT_EQ(frage("entpausieren"), "Erfolgreich");
  EXPECT_TRUE(bis([&] { return standin.liesInt("pause") == 0; }, 3s));

  EXPECT_EQ(standin.liesInt("kollision1"), 1);
  EXPECT_EQ(frage("kollisionaus"), "Erfolgreich");
  EXPECT_TRUE(bis(
      [&] {
        return standin.liesInt("kollision1") == 0 && standin.liesInt("kollision3") == 0 &&
               standin.liesInt("kollision4") == 0;
      },
      3s));
  EXPECT_EQ(standin.liesInt("kollision2"), 1);  // read, never written
  standin.setze("kollision1", "1");             // the simulator switching them on again
  EXPECT_TRUE(bis([&] { return standin.liesInt("kollision1") == 0; }, 3s));

  EXPECT_EQ(frage("FreiesSpiel"), "Erfolgreich");
  EXPECT_TRUE(bis([&] { return standin.liesInt("freiesSpiel") == 1; }, 3s));

  // Standard output redirected into a file gets every line at once (with
  // the CR LF line ends of a Windows program's text output).
  EXPECT_TRUE(bis([&] { return konsole().find("Bytes sent: 11\r\n") != std::string::npos; }, 3s))
      << konsole();
  EXPECT_NE(konsole().find("Connection closing...\r\n"), std::string::npos) << konsole();
}

TEST_F(WindowsProgramm, CollisionsOffThroughTheMarkerFile) {
  WinStandin standin;
  serverStarten();
  ASSERT_EQ(frage("getTrip"), "62#4#7#1");
  dateiSchreiben(verzeichnis.pfad() / "nc", "");
  EXPECT_TRUE(bis([&] { return standin.liesInt("kollision1") == 0; }, 8s));
  EXPECT_FALSE(fs::exists(verzeichnis.pfad() / "nc"));
  EXPECT_TRUE(fs::exists(verzeichnis.pfad() / "ncc"));
}

TEST_F(WindowsProgramm, TheDriverRecordSurvivesARestartOfTheSimulator) {
  auto standin = std::make_unique<WinStandin>();
  // Every counter differs from the stand-in's starting values.
  const FahrerakteWerte werte = {17, 3, 2, 4200, 1, 6, 1, 2, 55, 123.5, 4, 5, 6, 7, 0.5};
  standin->setzeAkte(werte);
  serverStarten();
  const std::string akte =
      "17####3####2####4200####1####6####1####2####55####123.500000####4####5####6####7####0."
      "500000";
  std::string geliefert;
  ASSERT_TRUE(bis([&] { return (geliefert = frage("fahrerakte")) == akte; }, 10s)) << geliefert;

  standin->toeten();
  const fs::path datei = verzeichnis.pfad() / "savePlugin.cfg";
  ASSERT_TRUE(bis([&] { return fs::exists(datei); }, 5s)) << "no record saved";
  EXPECT_EQ(dateiInhalt(datei),
            "17\r\n3\r\n2\r\n4200\r\n1\r\n6\r\n1\r\n2\r\n55\r\n123.5\r\n4\r\n5\r\n6\r\n7\r\n0.5");

  standin = std::make_unique<WinStandin>();
  ASSERT_TRUE(bis([&] { return !fs::exists(datei); }, 8s)) << "the record was not restored";
  EXPECT_EQ(standin->liesAkte(), werte);
  EXPECT_EQ(frage("fahrerakte"), akte);
}

TEST_F(WindowsProgramm, OmsiFokusierenBringsTheWindowToTheFront) {
  WinStandin standin;
  serverStarten();
  ASSERT_EQ(frage("getTrip"), "62#4#7#1");
  WinStandin anderes({.titel = "Anderes Fenster"});
  ASSERT_TRUE(bis([&] { return standin.fokus()["fokus"] == 0; }, 5s));
  const auto vorher = standin.fokus();
  EXPECT_EQ(frage("omsiFokusieren"), "Erfolgreich");
  EXPECT_TRUE(bis([&] { return standin.fokus()["fokus"] == 1; }, 5s));
  EXPECT_TRUE(bis([&] { return standin.fokus()["altlos"] > vorher.at("altlos"); }, 5s));
  EXPECT_GT(standin.fokus()["altdruck"], vorher.at("altdruck"));
  EXPECT_EQ(anderes.fokus()["fokus"], 0u);
}

// The record the tests below hand to a server in its folder.
constexpr char kAkte[] =
    "17\r\n3\r\n2\r\n4200\r\n1\r\n6\r\n1\r\n2\r\n55\r\n123.5\r\n4\r\n5\r\n6\r\n7\r\n0.5";

TEST_F(WindowsProgramm, ASecondCopyLeavesAtOnceAndLeavesTheSimulatorAndItsFilesAlone) {
  WinStandin standin;
  standin.setze("haltestellen", "5");
  serverStarten();
  ASSERT_EQ(frage("kollisionaus"), "Erfolgreich");
  ASSERT_EQ(frage("FreiesSpiel"), "Erfolgreich");
  ASSERT_TRUE(
      bis([&] { return standin.liesInt("kollision1") == 0 && standin.liesInt("freiesSpiel") == 1; },
          5s));
  // In a folder of its own with a collision request and a record that it
  // would act on if it ran.
  const fs::path zweites = verzeichnis.pfad() / "zweites";
  fs::create_directory(zweites);
  dateiSchreiben(zweites / "savePlugin.cfg", kAkte);
  dateiSchreiben(zweites / "nc", "");
  WinProzess::Start s;
  s.programm = OMSI_SERVER_WINDOWS_PFAD;
  s.verzeichnis = zweites.string();
  s.ausgabeDatei = (verzeichnis.pfad() / "zweite-konsole.txt").string();
  WinProzess kopie(s);

  // A copy that attached would switch collisions on and free play off on
  // every pass of its own, between the passes of the first copy.
  bool gestoert = false;
  bis(
      [&] {
        gestoert = standin.liesInt("kollision1") != 0 || standin.liesInt("freiesSpiel") != 1;
        return gestoert;
      },
      1500ms, 10ms);
  EXPECT_EQ(kopie.ende(5s), std::optional<DWORD>(1));
  EXPECT_EQ(dateiInhalt(verzeichnis.pfad() / "zweite-konsole.txt"),
            "omsi-server is already running in this session.\r\n");
  EXPECT_FALSE(gestoert);
  EXPECT_EQ(dateiInhalt(zweites / "savePlugin.cfg"), kAkte);
  EXPECT_TRUE(fs::exists(zweites / "nc"));
  EXPECT_FALSE(fs::exists(zweites / "ncc"));
  EXPECT_EQ(standin.liesInt("haltestellen"), 5) << "the record was restored";
  EXPECT_TRUE(server->laeuft());
}

TEST_F(WindowsProgramm, ANewCopyStartsAtOnceWhenTheFirstWasKilled) {
  WinStandin standin;
  serverStarten();
  ASSERT_EQ(frage("kollisionaus"), "Erfolgreich");
  server->toeten();
  standin.setze("kollision1", "1");
  serverStarten();
  EXPECT_EQ(frage("kollisionaus"), "Erfolgreich");
  EXPECT_TRUE(bis([&] { return standin.liesInt("kollision1") == 0; }, 3s));
  EXPECT_FALSE(server->ende(0ms).has_value()) << konsole();
}

// Started by an autostart entry or a task without "Start in", the program
// finds itself in the system folder; its files belong beside the .exe.
TEST_F(WindowsProgramm, StartedInTheSystemFolderItWorksInTheFolderOfItsExe) {
  const fs::path ordner = verzeichnis.pfad() / "programm";
  fs::create_directory(ordner);
  fs::copy_file(windowsPfad(OMSI_SERVER_WINDOWS_PFAD), ordner / "omsi-server.exe");
  dateiSchreiben(ordner / "savePlugin.cfg", kAkte);
  char system[MAX_PATH];
  ASSERT_NE(::GetSystemDirectoryA(system, MAX_PATH), 0u);

  WinStandin standin;
  WinProzess::Start s;
  s.programm = (ordner / "omsi-server.exe").string();
  s.verzeichnis = system;
  s.ausgabeDatei = (verzeichnis.pfad() / kKonsole).string();
  server = std::make_unique<WinProzess>(s);
  EXPECT_TRUE(bis([&] { return !fs::exists(ordner / "savePlugin.cfg"); }, 8s))
      << "the record was not restored";
  EXPECT_EQ(standin.liesInt("haltestellen"), 17);
  EXPECT_EQ(standin.liesInt("fahrerflucht"), 6);

  dateiSchreiben(ordner / "nc", "");
  EXPECT_TRUE(bis([&] { return fs::exists(ordner / "ncc"); }, 8s));
  EXPECT_FALSE(fs::exists(ordner / "nc"));
  EXPECT_TRUE(bis([&] { return standin.liesInt("kollision1") == 0; }, 3s));
  EXPECT_FALSE(fs::exists(fs::path(system) / "ncc"));
}

// The subsystem a Windows program was built for, from its PE header
// (IMAGE_SUBSYSTEM_WINDOWS_GUI or _CUI), or 0 when the file is no program.
int subsystem(const std::string& programm) {
  const std::string bytes = dateiInhalt(windowsPfad(programm));
  IMAGE_DOS_HEADER dos;
  if (bytes.size() < sizeof dos) return 0;
  std::memcpy(&dos, bytes.data(), sizeof dos);
  IMAGE_NT_HEADERS64 nt;
  const auto anfang = static_cast<std::size_t>(dos.e_lfanew);
  if (dos.e_magic != IMAGE_DOS_SIGNATURE || bytes.size() < anfang + sizeof nt) return 0;
  std::memcpy(&nt, bytes.data() + anfang, sizeof nt);
  return nt.Signature == IMAGE_NT_SIGNATURE ? nt.OptionalHeader.Subsystem : 0;
}

TEST(WindowsKonsole, TheConsoleBuildIsTheSameProgramForTheConsoleSubsystem) {
  EXPECT_EQ(subsystem(OMSI_SERVER_WINDOWS_PFAD), IMAGE_SUBSYSTEM_WINDOWS_GUI);
  EXPECT_EQ(subsystem(OMSI_SERVER_KONSOLE_WINDOWS_PFAD), IMAGE_SUBSYSTEM_WINDOWS_CUI);
}

TEST_F(WindowsProgramm, TheConsoleBuildPrintsItsLinesAsTheyHappen) {
  WinStandin standin;
  WinProzess::Start s;
  s.programm = OMSI_SERVER_KONSOLE_WINDOWS_PFAD;
  s.verzeichnis = verzeichnis.pfad().string();
  server = std::make_unique<WinProzess>(s);
  EXPECT_EQ(frage("getTrip"), "62#4#7#1");
  // The line with the reason the simulator is read comes when it changes,
  // before, between or after the reply's lines.
  const auto naechste = [&] {
    std::optional<std::string> zeile = server->zeile(3s);
    while (zeile && zeile->starts_with("simulator: ")) zeile = server->zeile(3s);
    return zeile.value_or("<none>");
  };
  EXPECT_EQ(naechste(), "Bytes sent: 8");
  EXPECT_EQ(naechste(), "Connection closing...");
}

}  // namespace
