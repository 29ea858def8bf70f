// Faults around the whole program on port 4041: a simulator that dies at any
// moment, a counter block that goes and comes back, clients that misbehave,
// and a working directory that refuses files. After each the program must
// still run, serve the next client, keep its driver record and print nothing
// but its own console lines.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

#include "GesperrterOrt.h"
#include "Kindprozess.h"
#include "Klient.h"
#include "Programm.h"
#include "Sanitizer.h"
#include "TempVerzeichnis.h"
#include "support/Standin.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr char kDatei[] = "savePlugin.cfg";
constexpr char kTrip[] = "62#4#7#1";  // the stand-in's line, block, trip and timetable flag

// ---- the driver record as the test sees it ---------------------------------

using Akte = FahrerakteWerte;

bool istKomma(int zeile) { return kFahrerakte[zeile].art != Zaehlerart::Int; }

// A saved file read back: exactly fifteen numbers, or nothing.
std::optional<Akte> ausDatei(const fs::path& pfad) {
  const std::string inhalt = dateiInhalt(pfad);
  if (inhalt == "<missing>") return std::nullopt;
  std::istringstream zeilen(inhalt);
  Akte a{};
  std::string zeile;
  int n = 0;
  while (std::getline(zeilen, zeile)) {
    if (n == kFahrerakteZeilen) return std::nullopt;
    char* ende = nullptr;
    a[n++] = std::strtod(zeile.c_str(), &ende);
    if (ende == zeile.c_str()) return std::nullopt;
  }
  if (n != kFahrerakteZeilen) return std::nullopt;
  return a;
}

// A record whose lines all differ; every value is exact in a float and in
// "%g", so it survives the store and the file unchanged.
Akte muster(int n) {
  Akte a{};
  for (int i = 0; i < kFahrerakteZeilen; ++i) a[i] = 10 * n + i + 1;
  a[9] = 12.5 + n;
  a[14] = 90.25 - n;
  return a;
}

// ---- the program from outside ----------------------------------------------

// Fails the test when the program has died or printed a line of its own.
void nurEigeneZeilen(Programm& p) {
  p.konsole().sammeln();
  EXPECT_TRUE(p.prozess().laeuft()) << "the program has ended";
  EXPECT_EQ(p.konsole().fremde(), "") << "console lines of an unknown kind";
}

unsigned saatAusUmgebung() {
  if (const char* s = std::getenv("OMSI_STOERUNG_SAAT"))
    return static_cast<unsigned>(std::atoll(s));
  return std::random_device{}();
}

// ---- the simulator dies --------------------------------------------------

// The values written into one line during a cycle, oldest first.
using Verlauf = std::array<std::vector<double>, kFahrerakteZeilen>;

// Lets the counters grow one line at a time, as a drive does, until `ende`.
void wachsen(Standin& s, Verlauf& verlauf, std::mt19937& zufall,
             std::chrono::steady_clock::time_point ende) {
  for (int zeile = 0; std::chrono::steady_clock::now() < ende;
       zeile = (zeile + 1) % kFahrerakteZeilen) {
    const double schritt = istKomma(zeile) ? 0.25 : 1 + zufall() % 3;
    const double neu = verlauf[zeile].back() + schritt;
    s.setze(kFahrerakte[zeile].name, neu);
    verlauf[zeile].push_back(neu);
    std::this_thread::sleep_for(1ms);
  }
}

bool darin(const std::vector<double>& werte, double w) {
  return std::find(werte.begin(), werte.end(), w) != werte.end();
}

TEST(SimulatorCrash, TheRecordSurvivesFiftyKillsAtRandomMomentsOfAPass) {
  const unsigned saat = saatAusUmgebung();
  SCOPED_TRACE("OMSI_STOERUNG_SAAT=" + std::to_string(saat));
  std::mt19937 zufall(saat);
  // A guard against a hang, not a goal: the cycles took 25 s in the g++ build and 54 s
  // under ASan on a loaded machine.
  const auto frist = std::chrono::steady_clock::now() + 150s;
  const std::uint32_t basen[] = {0x400000, 0x10000000, 0x1000000, 0x20000000, 0x5000000};
  TempVerzeichnis verzeichnis;
  const fs::path datei = verzeichnis.pfad() / kDatei;
  Programm programm(verzeichnis.pfad());

  const Akte anfang = muster(1);
  auto standin = std::make_unique<Standin>(Standin::Optionen{.basis = basen[0]});
  standin->setzeAkte(anfang);
  ASSERT_TRUE(programm.dient(antwortText(anfang)));
  Akte bekannt = anfang;
  for (int zyklus = 0; zyklus < 50; ++zyklus) {
    SCOPED_TRACE("cycle " + std::to_string(zyklus));
    ASSERT_LT(std::chrono::steady_clock::now(), frist) << "the scenario took too long";
    Verlauf verlauf;
    for (int i = 0; i < kFahrerakteZeilen; ++i) verlauf[i] = {bekannt[i]};
    const auto pause = std::chrono::milliseconds(zufall() % 251);
    wachsen(*standin, verlauf, zufall, std::chrono::steady_clock::now() + pause);
    standin->toeten();

    std::optional<Akte> gesichert;
    ASSERT_TRUE(bis([&] { return (gesichert = ausDatei(datei)).has_value(); }, 3s))
        << "no whole record saved after the kill: " << dateiInhalt(datei);
    for (int i = 0; i < kFahrerakteZeilen; ++i) {
      EXPECT_TRUE(darin(verlauf[i], (*gesichert)[i]))
          << kFahrerakte[i].name << " saved as " << (*gesichert)[i]
          << ", never a value of this line; was " << bekannt[i]
          << " before the cycle, last written " << verlauf[i].back();
    }

    standin = std::make_unique<Standin>(Standin::Optionen{.basis = basen[(zyklus + 1) % 5]});
    ASSERT_TRUE(bis([&] { return !fs::exists(datei); }, 5s)) << "the record was not restored";
    const Akte wieder = standin->liesAkte();
    for (int i = 0; i < kFahrerakteZeilen; ++i) {
      ASSERT_EQ(wieder[i], (*gesichert)[i]) << kFahrerakte[i].name << " restored wrongly";
      ASSERT_GE(wieder[i], bekannt[i]) << kFahrerakte[i].name << " smaller than before the cycle";
    }
    bekannt = wieder;
  }
  EXPECT_EQ(programm.frage("fahrerakte"), antwortText(bekannt));
  for (int i = 0; i < kFahrerakteZeilen; ++i)
    EXPECT_GT(bekannt[i], anfang[i]) << kFahrerakte[i].name << " never grew";
  nurEigeneZeilen(programm);
}

// A probe of the stop count that cannot be read leaves the last integer the
// loop read in its slot, the previous pass's early-stop count; taken as the
// probe, a 0 there would end the counter step as if no drive had begun, and
// the record would never be saved before a restart of the simulator.
TEST(SimulatorCrash, TheRecordIsSavedAlsoWhenNoStopWasEarly) {
  for (const char* stoerung : {"kill", "zaehler unlesbar"}) {
    SCOPED_TRACE(stoerung);
    TempVerzeichnis verzeichnis;
    auto standin = std::make_unique<Standin>();
    Programm programm(verzeichnis.pfad());
    Akte a = muster(2);
    a[2] = 0;  // haltestellenzuFrueh, read last in every pass
    standin->setzeAkte(a);
    ASSERT_TRUE(programm.dient(antwortText(a)));
    if (std::string(stoerung) == "kill")
      standin->toeten();
    else
      ASSERT_EQ(standin->befehl(stoerung), "ok");
    EXPECT_TRUE(bis([&] { return dateiInhalt(verzeichnis.pfad() / kDatei) == dateiText(a); }, 3s))
        << "not saved: " << dateiInhalt(verzeichnis.pfad() / kDatei);
  }
}

// Integer lines are saved exactly over the whole 32-bit range; the restore
// keeps its rule that a line of 1000000 or more is skipped and its place
// keeps the new simulator's value.
TEST(SimulatorCrash, LargeCountersAreSavedExactlyAndSkippedOnRestore) {
  struct Zeile {
    int nummer;  // 0-based line
    double wert;
    bool zurueck;  // written back into the new simulator
  };
  const Zeile zeilen[] = {
      {3, 16777217, false},    // distance: the first integer a float cannot hold
      {8, 2147483647, false},  // tickets: the largest 32-bit integer
      {4, -2147483647 - 1.0, true}, {5, 1000000, false},   {6, 999999, true},
      {11, 16777219, false},        {12, -16777217, true},
  };
  TempVerzeichnis verzeichnis;
  const fs::path datei = verzeichnis.pfad() / kDatei;
  auto standin = std::make_unique<Standin>();
  Programm programm(verzeichnis.pfad());
  Akte a = muster(1);  // the small lines
  for (const Zeile& z : zeilen) a[z.nummer] = z.wert;
  standin->setzeAkte(a);
  ASSERT_TRUE(programm.dient(antwortText(a))) << programm.frage("fahrerakte");

  standin->toeten();
  ASSERT_TRUE(bis([&] { return fs::exists(datei); }, 3s)) << "no record saved";
  EXPECT_EQ(dateiInhalt(datei), dateiText(a));
  EXPECT_NE(dateiInhalt(datei).find("\r\n16777217\r\n"), std::string::npos);
  EXPECT_NE(dateiInhalt(datei).find("\r\n2147483647\r\n"), std::string::npos);

  // The new simulator's own values are in place before the program can see
  // the record (held back meanwhile): they would go over the restored ones.
  const fs::path zurueck = verzeichnis.pfad() / "zurueckgehalten";
  fs::rename(datei, zurueck);
  standin = std::make_unique<Standin>(Standin::Optionen{.basis = 0x10000000});
  Akte neu = muster(5);
  standin->setzeAkte(neu);
  fs::rename(zurueck, datei);
  ASSERT_TRUE(bis([&] { return !fs::exists(datei); }, 5s)) << "the record was not restored";
  Akte erwartet = a;
  for (const Zeile& z : zeilen) {
    if (!z.zurueck) erwartet[z.nummer] = neu[z.nummer];
  }
  const Akte wieder = standin->liesAkte();
  for (int i = 0; i < kFahrerakteZeilen; ++i) {
    EXPECT_EQ(wieder[i], erwartet[i]) << kFahrerakte[i].name << ": " << std::to_string(wieder[i])
                                      << ", not " << std::to_string(erwartet[i]);
  }
  EXPECT_TRUE(programm.dient(antwortText(erwartet)));
  // What was skipped is not lost without a word: the file is kept aside,
  // and one console line names the lines.
  EXPECT_EQ(dateiInhalt(verzeichnis.pfad() / "savePlugin.cfg.uebersprungen"), dateiText(a));
  Konsole& konsole = programm.konsole();
  EXPECT_TRUE(konsole.bis([&] { return !konsole.uebersprungen().empty(); }, 2s));
  EXPECT_EQ(konsole.uebersprungen(),
            std::vector<std::string>{
                "savePlugin.cfg: skipped on restore (1000000 or more, or out of range): line 4 "
                "\"16777217\", line 6 \"1000000\", line 9 \"2147483647\", line 12 \"16777219\"; "
                "kept as savePlugin.cfg.uebersprungen"});
  nurEigeneZeilen(programm);
}

// ---- control requests flood the polling loop ------------------------------

// Four clients send pause and resume as fast as they can (the console is
// read all the while, or its pipe would stop the program). The polling loop
// still stores every change of the counters within three passes and still
// sees the simulator close: the record is on the disk within a second.
TEST(ControlFlood, CountersAndARecordOfAClosedSimulatorStillArriveWhileFourClientsFlood) {
  TempVerzeichnis verzeichnis;
  const fs::path datei = verzeichnis.pfad() / kDatei;
  auto standin = std::make_unique<Standin>();
  Programm programm(verzeichnis.pfad());
  Akte a = muster(1);
  a[3] = 1000;  // the distance, which grows below without changing the reply's length
  standin->setzeAkte(a);
  ASSERT_TRUE(programm.dient(antwortText(a)));

  std::atomic<bool> ende = false;
  std::atomic<long> anfragen = 0;
  std::vector<std::thread> flut;
  for (int k = 0; k < 4; ++k) {
    flut.emplace_back([&, k] {
      Klient klient(kPort);
      for (long i = k; !ende; ++i) {
        if (klient.frage(i % 2 == 0 ? "pauseMachen" : "entpausieren", 11, 5s) != "Erfolgreich")
          return;
        ++anfragen;
      }
    });
  }
  std::thread konsole([&] {
    while (!ende) programm.konsole().sammeln();
  });
  Klient leser(kPort);
  for (int runde = 1; runde <= 5; ++runde) {
    a[3] += 100;  // the distance
    standin->setze(kFahrerakte[3].name, a[3]);
    const std::string erwartet = antwortText(a);
    EXPECT_TRUE(
        bis([&] { return leser.frage("fahrerakte", erwartet.size(), 1s) == erwartet; }, 600ms, 5ms))
        << "round " << runde << ": the change did not reach the store within three passes";
  }
  standin->toeten();
  EXPECT_TRUE(bis([&] { return dateiInhalt(datei) == dateiText(a); }, 1s, 5ms))
      << "not saved within a second: " << dateiInhalt(datei);
  const long geflutet = anfragen;
  ende = true;
  for (std::thread& t : flut) t.join();
  konsole.join();
  EXPECT_GT(geflutet, 1000) << "no flood";
  nurEigeneZeilen(programm);
}

// ---- the counter block goes and comes back -------------------------------

struct Unlesbar {
  const char* wie;
  const char* befehl;
  bool blockBleibtBeschreibbar;  // the stand-in still takes "set" for it
};

const Unlesbar kUnlesbar[] = {
    {"root pointer leads to an unmapped page", "zaehler unlesbar", true},
    {"block protected against every access", "zaehler gesperrt", false},
    {"block unmapped", "zaehler weg", false},
    {"root pointer 0", "zaehlerwurzel 0", true},
    {"root pointer into the unmapped first pages", "zaehlerwurzel 0x1000", true},
};

TEST(CounterBlock, UnreadableSavesTheRecordAndReadableRestoresIt) {
  TempVerzeichnis verzeichnis;
  const fs::path datei = verzeichnis.pfad() / kDatei;
  Standin standin;
  Programm programm(verzeichnis.pfad());
  ASSERT_EQ(programm.frage("getTrip"), kTrip);
  const int deskriptoren = programm.deskriptorenInRuhe();
  ASSERT_GE(deskriptoren, 0) << "connections not closed";
  int fall = 0;
  for (const Unlesbar& u : kUnlesbar) {
    SCOPED_TRACE(u.wie);
    const Akte a = muster(++fall);
    standin.setzeAkte(a);
    ASSERT_TRUE(programm.dient(antwortText(a)));

    ASSERT_EQ(standin.befehl(u.befehl), "ok");
    EXPECT_TRUE(bis([&] { return dateiInhalt(datei) == dateiText(a); }, 3s))
        << "not saved: " << dateiInhalt(datei);
    // While it cannot read, the last good record is served and the rest works.
    EXPECT_EQ(programm.frage("fahrerakte"), antwortText(a));
    EXPECT_EQ(programm.frage("getTrip"), kTrip);
    if (u.blockBleibtBeschreibbar) standin.setzeAkte(muster(50));

    ASSERT_EQ(standin.befehl("zaehler lesbar"), "ok");
    // A pass that failed just before may still save once, and the next one
    // restores that save: only after both is the file gone for good.
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(bis([&] { return !fs::exists(datei) && standin.liesAkte() == a; }, 3s))
        << "not restored; file: " << dateiInhalt(datei);
    EXPECT_EQ(programm.frage("fahrerakte"), antwortText(a));
    // Readable again: the program follows the simulator, and saves nothing.
    const Akte weiter = muster(fall + 20);
    standin.setzeAkte(weiter);
    EXPECT_TRUE(programm.dient(antwortText(weiter)));
    EXPECT_FALSE(fs::exists(datei));
    EXPECT_TRUE(bis([&] { return offeneDeskriptoren(programm.pid()) == deskriptoren; }, 2s))
        << offeneDeskriptoren(programm.pid()) << " descriptors open, " << deskriptoren << " before";
  }
  nurEigeneZeilen(programm);
}

// ---- clients that misbehave ----------------------------------------------

// How much the server has not read yet of what the client sent: the unread
// bytes on its side of port 4041 plus the client's unacknowledged bytes, from
// the kernel's table of this network namespace's TCP sockets.
long nochUnterwegs() {
  std::ifstream tabelle("/proc/net/tcp");
  std::string zeile;
  std::getline(tabelle, zeile);
  long summe = 0;
  while (std::getline(tabelle, zeile)) {
    std::istringstream felder(zeile);
    std::string nr, lokal, fern, zustand, warteschlangen;
    felder >> nr >> lokal >> fern >> zustand >> warteschlangen;
    if (zustand != "01") continue;  // established
    const auto doppelpunkt = warteschlangen.find(':');
    const long senden = std::stol(warteschlangen.substr(0, doppelpunkt), nullptr, 16);
    const long empfangen = std::stol(warteschlangen.substr(doppelpunkt + 1), nullptr, 16);
    if (lokal.ends_with(":0FC9")) summe += empfangen;
    if (fern.ends_with(":0FC9")) summe += senden;
  }
  return summe;
}

class MisbehavingClients : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every path the scenarios take once, so that what they allocate for good
    // (the shared X connection, stdio buffers, the first failure line) is
    // counted in the baseline.
    ASSERT_EQ(programm.frage("getTrip"), kTrip);
    ASSERT_FALSE(programm.frage("koordinaten").empty());
    Klient k(kPort);
    k.senden("koordinaten");
    k.zuruecksetzen();
    // Served on a thread of its own, beside the next client: its line may
    // come after the next reply.
    ASSERT_TRUE(programm.konsole().bis([&] { return !programm.konsole().fehler().empty(); }, 5s))
        << "the reset was not reported";
    ASSERT_EQ(programm.frage("getTrip"), kTrip);
    deskriptoren = programm.deskriptorenInRuhe();
    ASSERT_GE(deskriptoren, 0) << "connections not closed";
    rss = residentKiB(programm.pid());
  }

  // The next client is served, and descriptors and memory are back.
  void nachbarn() {
    EXPECT_EQ(programm.frage("getTrip"), kTrip) << "the next client is not served";
    EXPECT_TRUE(programm.konsole().bis(
        [&] { return offeneDeskriptoren(programm.pid()) == deskriptoren; }, 3s))
        << offeneDeskriptoren(programm.pid()) << " descriptors open, " << deskriptoren << " before";
    // Memory is counted in whole pages, and the allocator keeps freed blocks
    // for reuse instead of returning them, so a path taken for the first time
    // may leave a few pages resident. 256 KiB still shows any leak of more
    // than 26 bytes per connection over the 10,000 connections. ASan holds
    // every freed block back in its quarantine, so there it would only
    // measure the quarantine.
    if (!kAdressSanitizer) {
      EXPECT_LE(residentKiB(programm.pid()), rss + 256) << "resident memory grew";
    }
    nurEigeneZeilen(programm);
  }

  TempVerzeichnis verzeichnis;
  Standin standin;
  Programm programm{verzeichnis.pfad()};
  int deskriptoren = -1;
  long rss = -1;
};

TEST_F(MisbehavingClients, TenThousandConnectionsThatCloseAtOnce) {
  const int vorher = programm.konsole().geschlossen();
  const std::size_t fehlerVorher = programm.konsole().fehler().size();
  for (int i = 1; i <= 10000; ++i) {
    Klient k(kPort);
    k.schliessen();
    // In steps, so that the backlog never overflows and the pipe never fills.
    if (i % 100 == 0) {
      ASSERT_TRUE(programm.konsole().bis(
          [&] { return programm.konsole().geschlossen() - vorher == i; }, 5s))
          << "served " << programm.konsole().geschlossen() - vorher << " of " << i;
    }
  }
  nachbarn();
  EXPECT_EQ(programm.konsole().fehler().size(), fehlerVorher) << "a failure without a reason";
}

TEST_F(MisbehavingClients, ResetWhileFahrerakteWaitsForItsFirstRecord) {
  // The stand-in's stop count is 0, so no record is ever taken and
  // "fahrerakte" waits its full 4 s before it answers.
  const std::size_t vorher = programm.konsole().fehler().size();
  Klient k(kPort);
  k.senden("fahrerakte");
  std::this_thread::sleep_for(200ms);
  k.zuruecksetzen();
  EXPECT_TRUE(
      programm.konsole().bis([&] { return programm.konsole().fehler().size() > vorher; }, 6s))
      << "the failed reply was not reported";
  nachbarn();
}

TEST_F(MisbehavingClients, ResetAmidManyRepliesNotRead) {
  std::string viele;
  for (int i = 0; i < 20000; ++i) viele += "koordinaten";
  for (int runde = 0; runde < 5; ++runde) {
    Klient k(kPort);
    k.senden(viele);
    std::this_thread::sleep_for(20ms);
    k.zuruecksetzen();
  }
  nachbarn();
}

TEST_F(MisbehavingClients, OneMebibyteOfGarbageThenARealCommand) {
  std::mt19937 zufall(4041);
  std::string muell(1 << 20, '\0');
  for (char& c : muell) c = static_cast<char>(zufall());
  for (const char* wort : {"koordinaten", "fahrerakte", "omsiFokusieren", "pauseMachen",
                           "entpausieren", "kollisionaus", "FreiesSpiel", "getTrip"})
    ASSERT_EQ(muell.find(wort), std::string::npos);
  const int gesendet = programm.konsole().gesendet();
  Klient k(kPort);
  k.senden(muell);
  // Only once all of it is read can the command arrive in a receive of its own.
  ASSERT_TRUE(bis([] { return nochUnterwegs() == 0; }, 10s));
  EXPECT_EQ(k.frage("getTrip", 8, 5s), kTrip);
  EXPECT_EQ(k.alles(200ms), "");
  programm.konsole().sammeln();
  EXPECT_EQ(programm.konsole().gesendet() - gesendet, 1);
  k.schliessen();
  nachbarn();
}

TEST_F(MisbehavingClients, AClientThatNeverSendsHoldsUpNobody) {
  auto stumm = std::make_unique<Klient>(kPort);
  Klient naechster(kPort);
  EXPECT_EQ(naechster.frage("getTrip", 8, 1s), kTrip) << "not served beside a silent client";
  naechster.schliessen();
  stumm.reset();
  nachbarn();
}

// ---- a working directory that refuses files -------------------------------

// The names in `ordner`, the logbook's files aside: what a refusing
// directory does to them is the logbook's own tests' (test_fahrtenbuch_*).
std::vector<std::string> inhalt(const fs::path& ordner) {
  std::vector<std::string> namen;
  for (const auto& e : fs::directory_iterator(ordner)) {
    std::string name = e.path().filename().string();
    if (!name.starts_with("fahrtenbuch.sqlite")) namen.push_back(std::move(name));
  }
  std::sort(namen.begin(), namen.end());
  return namen;
}

// The directory holds exactly these names. A save that fails still shows
// its temporary file for a moment, so one that stays is what counts.
::testing::AssertionResult haeltNur(const fs::path& ordner, std::vector<std::string> namen) {
  std::sort(namen.begin(), namen.end());
  if (bis([&] { return inhalt(ordner) == namen; }, 1s)) return ::testing::AssertionSuccess();
  std::string text;
  for (const std::string& n : inhalt(ordner)) text += " " + n;
  return ::testing::AssertionFailure() << ordner << " holds" << text;
}

// Writes until the file system has no byte left.
void fuellen(const fs::path& datei) {
  std::FILE* f = std::fopen(datei.c_str(), "w");
  ASSERT_NE(f, nullptr);
  const std::string block(4096, 'x');
  while (std::fwrite(block.data(), 1, block.size(), f) == block.size() && std::fflush(f) == 0) {
  }
  std::fclose(f);
}

class RefusingDirectory : public ::testing::Test {
 protected:
  TempVerzeichnis verzeichnis;
  Standin standin;
};

TEST_F(RefusingDirectory, AMarkerThatIsADirectoryIsLeftAlone) {
  fs::create_directories(verzeichnis.pfad() / "nc" / "inhalt");
  Programm programm(verzeichnis.pfad());
  ASSERT_EQ(programm.frage("getTrip"), kTrip);
  // One whole period of the file thread, and a little.
  std::this_thread::sleep_for(3500ms);
  EXPECT_TRUE(fs::is_directory(verzeichnis.pfad() / "nc" / "inhalt"));
  EXPECT_EQ(programm.frage("getTrip"), kTrip);
  nurEigeneZeilen(programm);
}

TEST_F(RefusingDirectory, AnAcknowledgementPathThatIsADirectoryStillSwitchesCollisionsOff) {
  fs::create_directory(verzeichnis.pfad() / "ncc");
  Programm programm(verzeichnis.pfad());
  ASSERT_EQ(programm.frage("getTrip"), kTrip);
  ASSERT_EQ(standin.liesInt("kollision1"), 1);
  dateiSchreiben(verzeichnis.pfad() / "nc", "");
  EXPECT_TRUE(bis([&] { return !fs::exists(verzeichnis.pfad() / "nc"); }, 4s));
  EXPECT_TRUE(bis([&] { return standin.liesInt("kollision1") == 0; }, 1s));
  EXPECT_TRUE(fs::is_directory(verzeichnis.pfad() / "ncc"));
  nurEigeneZeilen(programm);
}

TEST_F(RefusingDirectory, AReadOnlyDirectoryKeepsThePreviousRecordWhole) {
  EigenesDateisystem platte(verzeichnis.pfad() / "platte", "size=64k");
  if (!platte.gemountet()) GTEST_SKIP() << "mounting a tmpfs needs root";
  fahrtenbuchDaneben(verzeichnis.pfad() / "platte");
  const fs::path datei = verzeichnis.pfad() / "platte" / kDatei;
  Programm programm(verzeichnis.pfad() / "platte");
  const Akte a = muster(3);
  standin.setzeAkte(a);
  ASSERT_TRUE(programm.dient(antwortText(a)));
  ASSERT_EQ(standin.befehl("zaehler unlesbar"), "ok");
  ASSERT_TRUE(bis([&] { return dateiInhalt(datei) == dateiText(a); }, 3s));

  ASSERT_TRUE(platte.nurLesen(true));
  standin.setzeAkte(muster(7));     // lost to the program while it cannot read
  std::this_thread::sleep_for(1s);  // five passes, each failing to save
  EXPECT_EQ(dateiInhalt(datei), dateiText(a));
  EXPECT_TRUE(haeltNur(datei.parent_path(), {kDatei}));
  EXPECT_EQ(programm.frage("fahrerakte"), antwortText(a));

  // Readable again: the record goes back although the file cannot go.
  ASSERT_EQ(standin.befehl("zaehler lesbar"), "ok");
  EXPECT_TRUE(bis([&] { return standin.liesAkte() == a; }, 2s));
  EXPECT_EQ(dateiInhalt(datei), dateiText(a));
  EXPECT_EQ(programm.frage("fahrerakte"), antwortText(a));
  ASSERT_TRUE(platte.nurLesen(false));
  nurEigeneZeilen(programm);
}

// A record that went back into the simulator while its file could not be
// deleted: the file goes once the directory lets it, so that no later start
// of the program writes that old record over the driver's newer counters.
TEST_F(RefusingDirectory, ARestoredRecordFileGoesOnceItCanBeDeleted) {
  EigenesDateisystem platte(verzeichnis.pfad() / "platte", "size=64k");
  if (!platte.gemountet()) GTEST_SKIP() << "mounting a tmpfs needs root";
  fahrtenbuchDaneben(verzeichnis.pfad() / "platte");
  const fs::path datei = verzeichnis.pfad() / "platte" / kDatei;
  auto programm = std::make_unique<Programm>(verzeichnis.pfad() / "platte");
  Akte a = muster(6);
  standin.setzeAkte(a);
  ASSERT_TRUE(programm->dient(antwortText(a)));
  ASSERT_EQ(standin.befehl("zaehler unlesbar"), "ok");
  ASSERT_TRUE(bis([&] { return dateiInhalt(datei) == dateiText(a); }, 3s));
  ASSERT_TRUE(platte.nurLesen(true));
  standin.setzeAkte(muster(7));
  ASSERT_EQ(standin.befehl("zaehler lesbar"), "ok");
  ASSERT_TRUE(bis([&] { return standin.liesAkte() == a; }, 2s));
  ASSERT_TRUE(platte.nurLesen(false));
  EXPECT_TRUE(bis([&] { return !fs::exists(datei); }, 2s)) << "the restored record stays";

  a[0] += 2;  // two more stops
  standin.setze(kFahrerakte[0].name, a[0]);
  ASSERT_TRUE(programm->dient(antwortText(a)));
  programm = std::make_unique<Programm>(verzeichnis.pfad() / "platte");
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(standin.liesInt(kFahrerakte[0].name), a[0])
      << "an old record went over the live counters";
}

// A record file that cannot be deleted is written back once: written on
// every pass, it would hold the simulator's counters at the saved values
// whatever the driver does.
TEST_F(RefusingDirectory, ARecordThatCannotBeDeletedIsWrittenBackOnlyOnce) {
  EigenesDateisystem platte(verzeichnis.pfad() / "platte", "size=64k");
  if (!platte.gemountet()) GTEST_SKIP() << "mounting a tmpfs needs root";
  fahrtenbuchDaneben(verzeichnis.pfad() / "platte");
  Programm programm(verzeichnis.pfad() / "platte");
  Akte a = muster(5);
  standin.setzeAkte(a);
  ASSERT_TRUE(programm.dient(antwortText(a)));
  ASSERT_EQ(standin.befehl("zaehler unlesbar"), "ok");
  ASSERT_TRUE(bis([&] { return fs::exists(verzeichnis.pfad() / "platte" / kDatei); }, 3s));
  ASSERT_TRUE(platte.nurLesen(true));
  // Other values in the block, so that the record showing up again is the
  // program's doing and not the stand-in's.
  standin.setzeAkte(muster(7));
  ASSERT_EQ(standin.befehl("zaehler lesbar"), "ok");
  ASSERT_TRUE(bis([&] { return standin.liesAkte() == a; }, 2s));
  a[0] += 2;  // two more stops
  standin.setze(kFahrerakte[0].name, a[0]);
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(standin.liesInt(kFahrerakte[0].name), a[0]);
  EXPECT_EQ(programm.frage("fahrerakte"), antwortText(a));
  ASSERT_TRUE(platte.nurLesen(false));
}

// The simulator closes while its record cannot be saved: the record waits in
// the program and reaches the disk once the directory takes it, although no
// simulator is attached any more.
TEST(PendingSave, ARecordThatCannotBeSavedWhenTheSimulatorClosesReachesTheDiskLater) {
  for (const auto art : {GesperrterOrt::Art::verzeichnisStattDatei, GesperrterOrt::Art::nurLesen}) {
    TempVerzeichnis verzeichnis;
    const fs::path ordner = verzeichnis.pfad() / "ort";
    GesperrterOrt ort(ordner, art);
    if (!ort.moeglich()) GTEST_SKIP() << "mounting a tmpfs needs root";
    fahrtenbuchDaneben(ordner);
    SCOPED_TRACE(ort.name());
    auto standin = std::make_unique<Standin>();
    Programm programm(ordner);
    const Akte a = muster(8);
    standin->setzeAkte(a);
    ASSERT_TRUE(programm.dient(antwortText(a)));

    ASSERT_TRUE(ort.sperren());
    standin->toeten();
    std::this_thread::sleep_for(3s);  // past the save's own retries
    EXPECT_FALSE(fs::is_regular_file(ordner / kDatei));
    ASSERT_TRUE(ort.freigeben());
    EXPECT_TRUE(bis([&] { return dateiInhalt(ordner / kDatei) == dateiText(a); }, 2s))
        << "not saved: " << dateiInhalt(ordner / kDatei);
    EXPECT_TRUE(haeltNur(ordner, {kDatei}));
    nurEigeneZeilen(programm);
  }
}

TEST_F(RefusingDirectory, AFullDiskLosesNoRecord) {
  // Room for the logbook's file, its log and its shared index (32 KiB)
  // before the disk is filled.
  EigenesDateisystem platte(verzeichnis.pfad() / "platte", "size=256k");
  if (!platte.gemountet()) GTEST_SKIP() << "mounting a tmpfs needs root";
  const fs::path ordner = verzeichnis.pfad() / "platte";
  const fs::path datei = ordner / kDatei;
  Programm programm(ordner);
  const Akte a = muster(4);
  standin.setzeAkte(a);
  ASSERT_TRUE(programm.dient(antwortText(a)));

  // The first save meets a full disk: no file, nothing left behind, and the
  // record is saved once there is room.
  fuellen(ordner / "fueller");
  ASSERT_EQ(standin.befehl("zaehler weg"), "ok");
  // The checkpoint written while attached stays until the record is saved:
  // it is all that a crash of the program would leave.
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(haeltNur(ordner, {"fueller", "savePlugin.cfg.laufend"}));
  EXPECT_EQ(programm.frage("fahrerakte"), antwortText(a));
  fs::remove(ordner / "fueller");
  EXPECT_TRUE(bis([&] { return dateiInhalt(datei) == dateiText(a); }, 2s));
  EXPECT_TRUE(haeltNur(ordner, {kDatei}));

  // A saved record and a full disk: every further save fails and the file
  // stays whole.
  fuellen(ordner / "fueller");
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(dateiInhalt(datei), dateiText(a));
  EXPECT_TRUE(haeltNur(ordner, {"fueller", kDatei}));
  fs::remove(ordner / "fueller");

  ASSERT_EQ(standin.befehl("zaehler lesbar"), "ok");
  EXPECT_TRUE(bis([&] { return !fs::exists(datei); }, 2s));
  EXPECT_EQ(standin.liesAkte(), a);
  EXPECT_EQ(programm.frage("fahrerakte"), antwortText(a));
  nurEigeneZeilen(programm);
}

}  // namespace
