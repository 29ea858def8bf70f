// Load on the whole program: long runs of each command, one request after
// the other on one connection, while the polling loop follows a stand-in
// that drives (counters and position change all the time). Every reply must
// have its form, every reply its console line, and each command its effect
// in the simulator. Prints one line per command:
//
//   LAST <command> n=<requests> rps=<requests per second> p50_us=... p99_us=...
//
// OMSI_LAST_ANZAHL=N sets the run length of every command (100000 for the
// full run). Without it the run is short enough for the suite, and shorter
// still in a sanitizer build, whose program is many times slower.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Kindprozess.h"
#include "Klient.h"
#include "Programm.h"
#include "Sanitizer.h"
#include "TempVerzeichnis.h"
#include "support/Standin.h"

using namespace std::chrono_literals;
using Uhr = std::chrono::steady_clock;

namespace {

int anzahl() {
  if (const char* n = std::getenv("OMSI_LAST_ANZAHL")) return std::max(1, std::atoi(n));
  return kSaniert ? 5000 : 20000;
}

// ---- reply forms ------------------------------------------------------------

std::vector<std::string_view> teilen(std::string_view text, std::string_view trenner) {
  std::vector<std::string_view> teile;
  for (;;) {
    const std::size_t stelle = text.find(trenner);
    teile.push_back(text.substr(0, stelle));
    if (stelle == std::string_view::npos) return teile;
    text.remove_prefix(stelle + trenner.size());
  }
}

bool ziffern(std::string_view t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool ganzzahl(std::string_view t) {
  if (!t.empty() && t.front() == '-') t.remove_prefix(1);
  return ziffern(t);
}

// "%f": digits, a point and exactly six decimals. A reply cut anywhere before
// its end never has this form in its last field, so it also tells that a reply
// is complete.
bool festkomma(std::string_view t) {
  if (!t.empty() && t.front() == '-') t.remove_prefix(1);
  const std::size_t punkt = t.find('.');
  return punkt != std::string_view::npos && ziffern(t.substr(0, punkt)) &&
         t.size() - punkt - 1 == 6 && ziffern(t.substr(punkt + 1));
}

// Fields of the given kinds ('i' integer, 'f' six decimals) joined by `trenner`.
bool felder(std::string_view text, std::string_view trenner, std::string_view arten) {
  const auto teile = teilen(text, trenner);
  if (teile.size() != arten.size()) return false;
  for (std::size_t i = 0; i < teile.size(); ++i) {
    if (!(arten[i] == 'i' ? ganzzahl(teile[i]) : festkomma(teile[i]))) return false;
  }
  return true;
}

struct Befehl {
  const char* wort;
  // True once `antwort` is one whole, well-formed reply.
  std::function<bool(std::string_view antwort)> ganz;
  // The values of a whole reply are right, given the ones before.
  std::function<bool(std::string_view antwort)> stimmt;
  // The effect in the simulator after the run, if it has one to look at.
  std::function<bool(Standin&)> wirkung;
};

bool erfolgreich(std::string_view a) { return a == "Erfolgreich"; }

std::vector<Befehl> befehle(const std::string& trip) {
  const auto koordinaten = [](std::string_view a) { return felder(a, "#", "ffiff"); };
  const auto fahrerakte = [](std::string_view a) { return felder(a, "####", "iiiiiiiiifiiiif"); };
  const auto stand = [](const char* name, int wert) {
    return [name, wert](Standin& s) { return s.liesInt(name) == wert; };
  };
  // The bus stays on its 300 m tile; the stop count is known (not -1) and
  // never falls while the bus drives.
  const auto aufDerKachel = [](std::string_view a) {
    const auto teile = teilen(a, "#");
    const double x = std::stod(std::string(teile[0])), y = std::stod(std::string(teile[1]));
    return x >= 0 && x < 300 && y >= 0 && y < 300;
  };
  const auto haltestellen = [letzte = 1L](std::string_view a) mutable {
    const long jetzt = std::stol(std::string(teilen(a, "####")[0]));
    const bool gut = jetzt >= letzte;
    letzte = jetzt;
    return gut;
  };
  const auto immer = [](std::string_view) { return true; };
  return {
      {"koordinaten", koordinaten, aufDerKachel, nullptr},
      {"fahrerakte", fahrerakte, haltestellen, nullptr},
      {"getTrip", [trip](std::string_view a) { return a == trip; }, immer, nullptr},
      {"pauseMachen", erfolgreich, immer, stand("pause", 1)},
      {"entpausieren", erfolgreich, immer, stand("pause", 0)},
      {"kollisionaus", erfolgreich, immer, stand("kollision1", 0)},
      {"FreiesSpiel", erfolgreich, immer, stand("freiesSpiel", 1)},
      {"omsiFokusieren", erfolgreich, immer,
       [](Standin& s) { return s.befehl("fokus").find(" fokus=1 ") != std::string::npos; }},
  };
}

// ---- the program's console -----------------------------------------------

// Checks, in order, that every reply got its "Bytes sent: N" line with its
// length, and that no other line appears but the attachment's reasons.
class Antwortzeilen {
 public:
  explicit Antwortzeilen(Kindprozess& programm) : programm_(programm) {}

  void erwarten(std::size_t laenge) { ausstehend_.push_back(laenge); }

  // Takes the lines that have arrived; false at the first wrong line.
  bool sammeln() {
    while (auto zeile = programm_.zeile(2ms)) {
      // Why the simulator is or is not read, once per change.
      if (zeile->starts_with("simulator: ")) continue;
      if (ausstehend_.empty() || *zeile != "Bytes sent: " + std::to_string(ausstehend_.front())) {
        falsch_ = *zeile;
        return false;
      }
      ausstehend_.pop_front();
    }
    return true;
  }
  bool alleDa() {
    return bis([&] { return !sammeln() || ausstehend_.empty(); }, 5s) && falsch_.empty();
  }
  const std::string& falsch() const { return falsch_; }
  std::size_t offen() const { return ausstehend_.size(); }

 private:
  Kindprozess& programm_;
  std::deque<std::size_t> ausstehend_;
  std::string falsch_;
};

// ---- measuring ----------------------------------------------------------------

struct Messung {
  std::vector<double> mikros;
  double sekunden = 0;  // the requests alone, without reading the console

  double quantil(double q) const {
    std::vector<double> s = mikros;
    std::sort(s.begin(), s.end());
    return s[static_cast<std::size_t>(q * static_cast<double>(s.size() - 1))];
  }
};

// Sends `wort` and collects until the reply is whole; the reply, or what
// came before the time-out.
std::string rundreise(Klient& k, const Befehl& b) {
  k.senden(b.wort);
  std::string antwort;
  do {
    const std::string stueck = k.empfangen(1, 5s);
    if (stueck.empty()) break;
    antwort += stueck;
  } while (!b.ganz(antwort) && antwort.size() < 512);
  return antwort;
}

TEST(Load, EveryCommandManyTimesInARowWhileThePollingLoopDrives) {
  TempVerzeichnis verzeichnis;
  Standin standin(Standin::Optionen{.fahren = true});
  standin.setze("haltestellen", 1);
  const std::string trip = standin.lies("linie") + "#" + standin.lies("umlauf") + "#" +
                           standin.lies("trip") + "#" + standin.lies("fahrplanaktivInt");
  Programm programm(verzeichnis.pfad());
  Antwortzeilen konsole(programm.prozess());
  Klient k(kPort);
  const auto alle = befehle(trip);
  // The polling loop has taken its first record: "fahrerakte" answers at once.
  ASSERT_TRUE(bis(
      [&] {
        const std::string antwort = rundreise(k, alle[1]);
        if (!antwort.empty()) konsole.erwarten(antwort.size());
        return alle[1].ganz(antwort) && antwort.substr(0, 2) != "-1";
      },
      15s));

  const int n = anzahl();
  for (const Befehl& b : alle) {
    Messung m;
    m.mikros.reserve(static_cast<std::size_t>(n));
    Uhr::duration lesen{};
    const auto start = Uhr::now();
    for (int i = 0; i < n; ++i) {
      const auto vorher = Uhr::now();
      const std::string antwort = rundreise(k, b);
      m.mikros.push_back(std::chrono::duration<double, std::micro>(Uhr::now() - vorher).count());
      ASSERT_TRUE(b.ganz(antwort) && b.stimmt(antwort))
          << b.wort << " request " << i << " got [" << antwort << "]";
      konsole.erwarten(antwort.size());
      if (i % 500 == 499) {
        const auto anfang = Uhr::now();
        ASSERT_TRUE(konsole.sammeln()) << "console line [" << konsole.falsch() << "]";
        lesen += Uhr::now() - anfang;
      }
    }
    m.sekunden = std::chrono::duration<double>(Uhr::now() - start - lesen).count();
    ASSERT_TRUE(konsole.alleDa()) << b.wort << ": " << konsole.offen()
                                  << " console lines missing, wrong line [" << konsole.falsch()
                                  << "]";
    if (b.wirkung) {
      EXPECT_TRUE(bis([&] { return b.wirkung(standin); }, 2s)) << b.wort << " had no effect";
    }

    char zeile[200];
    std::snprintf(zeile, sizeof zeile, "LAST %s n=%d rps=%.0f p50_us=%.1f p99_us=%.1f", b.wort, n,
                  n / m.sekunden, m.quantil(0.50), m.quantil(0.99));
    std::printf("%s\n", zeile);
    std::fflush(stdout);
    ::testing::Test::RecordProperty(b.wort, zeile);
  }
  EXPECT_TRUE(programm.prozess().laeuft());
}

}  // namespace
