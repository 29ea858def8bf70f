// The whole program under an ordinary mixed load for a long time: does its
// resident memory level off? Four raw clients on 4041, two loops reading
// the live state, the logbook's page, its JSON and its CSV every 0.3 s,
// pause and resume posted every 0.2 s, four event streams that reconnect,
// and the simulator (the stand-in) started anew every 20 s; the logbook
// holds 2,000 trips. The resident memory after the whole run
// (OMSI_BENCH_DAUER_SEKUNDEN, 600 by default) against that after its first
// minute (or half the run, when it is shorter than two), each the median of
// the ten seconds up to it. Uses the real ports 4041 and 4042: never run
// beside the tests.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Kindprozess.h"
#include "Klient.h"
#include "Prozesszeit.h"
#include "TempVerzeichnis.h"
#include "VolleDatei.h"
#include "Warten.h"
#include "WebKlient.h"
#include "support/Standin.h"

using namespace std::chrono_literals;

namespace {

constexpr int kWebPort = 4042;

// The program measured: this build's, or OMSI_BENCH_PROGRAMM (another
// build's, for a figure before and after a change on the same machine).
std::string programmPfad() {
  const char* anderes = std::getenv("OMSI_BENCH_PROGRAMM");
  return anderes != nullptr && *anderes != '\0' ? anderes : OMSI_PROGRAMM;
}

// Runs `schritt` again and again until `halt`, counting what failed
// (a refused connection, a reply that did not come) instead of ending.
struct Last {
  std::atomic<bool> halt{false};
  std::atomic<long> schritte{0};
  std::atomic<long> fehler{0};
  std::vector<std::thread> faeden;

  void dazu(std::function<void()> schritt) {
    faeden.emplace_back([this, schritt = std::move(schritt)] {
      while (!halt) {
        try {
          schritt();
          ++schritte;
        } catch (const std::exception&) {
          ++fehler;
          std::this_thread::sleep_for(100ms);
        }
      }
    });
  }
  ~Last() {
    halt = true;
    for (std::thread& f : faeden) f.join();
  }
};

void roherKlient(Last& last) {
  Klient k(4041);
  while (!last.halt) {
    k.senden("fahrerakte");
    k.empfangen(1, 2s);
    k.alles(5ms);
    std::this_thread::sleep_for(50ms);
  }
}

void seitenLesen() {
  for (const char* pfad :
       {"/api/state", "/logbook", "/api/logbook/trips", "/api/logbook/trips?line=3&from=2020-01-01",
        "/api/logbook/lines", "/api/logbook/days", "/api/logbook/sessions", "/api/logbook/current",
        "/api/logbook/trips.csv"})
    http(kWebPort, "GET", pfad);
  std::this_thread::sleep_for(300ms);
}

void befehleSenden() {
  for (const char* pfad : {"/api/pause", "/api/resume"}) {
    http(kWebPort, "POST", pfad);
    std::this_thread::sleep_for(200ms);
  }
}

void stromLesen(Last& last) {
  Ereignisstrom strom(kWebPort);
  const auto ende = std::chrono::steady_clock::now() + 5s;
  while (!last.halt && std::chrono::steady_clock::now() < ende) strom.naechstes(500ms);
}

// The resident memory at second `bis`: the median of the ten samples up to
// it, so that one large answer being built at that moment does not decide.
double median(std::vector<long> proben, int bis) {
  const auto ende = proben.begin() + bis;
  const auto anfang = ende - std::min(10, bis);
  std::vector<long> fenster(anfang, ende);
  std::nth_element(fenster.begin(), fenster.begin() + fenster.size() / 2, fenster.end());
  return static_cast<double>(fenster[fenster.size() / 2]);
}

void BM_Dauerlast(benchmark::State& state) {
  const int dauer = std::max(20, zahlAusUmgebung("OMSI_BENCH_DAUER_SEKUNDEN", 600));
  const int bezug = std::min(60, dauer / 2);
  TempVerzeichnis verzeichnis;
  volleDateiSchreiben((verzeichnis.pfad() / "fahrtenbuch.sqlite").string(), 2000);
  auto standin = std::make_unique<Standin>(Standin::Optionen{.fahren = true});
  Kindprozess programm({programmPfad()}, verzeichnis.pfad().string(), false);
  {
    Klient k(4041);
    if (!bis([&] { return k.frage("fahrerakte", 2, 5s).rfind("-1", 0) != 0; }, 15s, 100ms))
      return state.SkipWithError("not attached");
  }
  for (auto _ : state) {
    long spitze = 0;
    Last last;
    for (int i = 0; i < 4; ++i) last.dazu([&] { roherKlient(last); });
    for (int i = 0; i < 2; ++i) last.dazu(seitenLesen);
    last.dazu(befehleSenden);
    for (int i = 0; i < 4; ++i) last.dazu([&] { stromLesen(last); });
    const auto anfang = std::chrono::steady_clock::now();
    std::vector<long> proben;  // one a second
    for (int sekunde = 1; sekunde <= dauer; ++sekunde) {
      std::this_thread::sleep_until(anfang + std::chrono::seconds(sekunde));
      if (sekunde % 20 == 0) {
        standin.reset();
        try {
          standin = std::make_unique<Standin>(Standin::Optionen{.fahren = true});
        } catch (const std::exception&) {
          ++last.fehler;  // tried again at the next restart
        }
      }
      proben.push_back(residentKiB(programm.pid()));
      spitze = std::max(spitze, proben.back());
    }
    state.counters["rss_bezug_kib"] = median(proben, bezug);
    state.counters["rss_ende_kib"] = median(proben, dauer);
    state.counters["rss_spitze_kib"] = static_cast<double>(spitze);
    state.counters["bezug_s"] = bezug;
    state.counters["dauer_s"] = dauer;
    last.halt = true;
    state.counters["schritte"] = static_cast<double>(last.schritte);
    state.counters["fehler"] = static_cast<double>(last.fehler);
  }
}

}  // namespace

BENCHMARK(BM_Dauerlast)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
