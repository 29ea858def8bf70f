// The whole program beside the stand-in simulator, measured from outside:
// CPU share while attached and idle, the time from a "pauseMachen" reply to
// the pause byte changing, and resident memory over many requests. Uses the
// real port 4041: never run beside the tests.
#include <benchmark/benchmark.h>
#include <sys/uio.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Echo.h"
#include "Kindprozess.h"
#include "Klient.h"
#include "Latenzen.h"
#include "Programm.h"
#include "Prozesszeit.h"
#include "TempVerzeichnis.h"
#include "simulator/Memory.h"
#include "simulator/Orte.h"
#include "support/Standin.h"

using namespace std::chrono_literals;

namespace {

// The program measured: this build's, or OMSI_BENCH_PROGRAMM (another
// build's, for a figure before and after a change on the same machine).
std::string programmPfad() {
  const char* anderes = std::getenv("OMSI_BENCH_PROGRAMM");
  return anderes != nullptr && *anderes != '\0' ? anderes : OMSI_PROGRAMM;
}

// The program in a working directory of its own.
struct StillesProgramm {
  TempVerzeichnis verzeichnis;
  Kindprozess prozess{{programmPfad()}, verzeichnis.pfad().string(), false};
};

// Waits until the polling loop has stored the stand-in's stop count.
bool angebunden(Klient& k) {
  return bis([&] { return k.frage("fahrerakte", 5, 5s).rfind("1####", 0) == 0; }, 10s, 1ms);
}

void cpuAnteil(benchmark::State& state, bool mitSimulator) {
  std::unique_ptr<Standin> standin;
  if (mitSimulator) {
    standin = std::make_unique<Standin>();
    standin->setze("haltestellen", 1);
  }
  StillesProgramm programm;
  const int dauer = zahlAusUmgebung("OMSI_BENCH_CPU_SEKUNDEN", 60);
  {
    Klient k(kPort);
    if (mitSimulator && !angebunden(k)) return state.SkipWithError("not attached");
  }
  for (auto _ : state) {
    const double vorher = cpuNanosekunden(programm.prozess.pid());
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(dauer));
    const double wand =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["cpu_prozent"] =
        100.0 * (cpuNanosekunden(programm.prozess.pid()) - vorher) / wand;
  }
}

void BM_CpuAngebundenLeerlauf(benchmark::State& state) { cpuAnteil(state, true); }
void BM_CpuOhneSimulator(benchmark::State& state) { cpuAnteil(state, false); }

void BM_PauseBisSimulator(benchmark::State& state) {
  Standin standin;
  standin.setze("haltestellen", 1);
  StillesProgramm programm;
  Klient k(kPort);
  if (!angebunden(k)) return state.SkipWithError("not attached");
  Latenzen latenzen;
  std::minstd_rand zufall(4041);
  for (auto _ : state) {
    for (int i = 0; i < 200; ++i) {
      // Requests arrive at any moment of a pass, not in step with the loop.
      std::this_thread::sleep_for(std::chrono::microseconds(zufall() % 200000));
      const bool pause = i % 2 == 0;
      if (k.frage(pause ? "pauseMachen" : "entpausieren", 11, 5s) != "Erfolgreich")
        return state.SkipWithError("no reply");
      const auto start = Latenzen::Uhr::now();
      if (!bis([&] { return standin.liesInt("pause") == (pause ? 1 : 0); }, 2s, 1ms))
        return state.SkipWithError("the pause byte did not change");
      latenzen.messen(start);
    }
  }
  latenzen.melden(state);
  // The baseline: one pause of the polling loop.
  state.counters["takt_us"] = 200000;
}

// Clients that send pause and resume as fast as they can, each on a
// connection of its own, until the object goes.
class Steuerflut {
 public:
  explicit Steuerflut(int klienten) {
    for (int k = 0; k < klienten; ++k) {
      faeden_.emplace_back([this, k] {
        Klient klient(kPort);
        for (long i = k; !ende_; ++i) {
          if (klient.frage(i % 2 == 0 ? "pauseMachen" : "entpausieren", 11, 5s) != "Erfolgreich")
            return;
          ++anfragen_;
        }
      });
    }
  }
  ~Steuerflut() {
    ende_ = true;
    for (std::thread& f : faeden_) f.join();
  }
  long anfragen() const { return anfragen_; }

 private:
  std::atomic<bool> ende_{false};
  std::atomic<long> anfragen_{0};
  std::vector<std::thread> faeden_;
};

// From a counter changing in the simulator, at any moment of a pass, to
// "fahrerakte" answering it, with `flut` clients flooding control requests
// meanwhile; the counter keeps its number of digits, so the reply its length.
void zaehlerBisStore(benchmark::State& state, int flut) {
  Standin standin;
  standin.setze("haltestellen", 1);
  standin.setze("gefahreneStrecke", 1000);
  StillesProgramm programm;
  Klient k(kPort);
  if (!angebunden(k)) return state.SkipWithError("not attached");
  const std::size_t laenge = k.frage("fahrerakte", 1, 5s).size() + k.alles(100ms).size();
  Steuerflut steuerflut(flut);
  Latenzen latenzen;
  std::minstd_rand zufall(4041);
  for (auto _ : state) {
    for (int i = 1; i <= 100; ++i) {
      std::this_thread::sleep_for(std::chrono::microseconds(zufall() % 200000));
      const std::string strecke = "####" + std::to_string(1000 + i) + "####";
      standin.setze("gefahreneStrecke", 1000 + i);
      const auto start = Latenzen::Uhr::now();
      if (!bis([&] { return k.frage("fahrerakte", laenge, 5s).find(strecke) != std::string::npos; },
               5s, 1ms))
        return state.SkipWithError("the change did not reach the store");
      latenzen.messen(start);
    }
  }
  latenzen.melden(state);
  state.counters["anfragen_flut"] = static_cast<double>(steuerflut.anfragen());
  state.counters["takt_us"] = 200000;
}

void BM_ZaehlerBisStore(benchmark::State& state) { zaehlerBisStore(state, 0); }
void BM_ZaehlerBisStoreBeiSteuerflut(benchmark::State& state) { zaehlerBisStore(state, 4); }

void BM_SpeicherNachAnfragen(benchmark::State& state) {
  Standin standin;
  standin.setze("haltestellen", 1);
  StillesProgramm programm;
  Klient k(kPort);
  if (!angebunden(k)) return state.SkipWithError("not attached");
  const int anzahl = zahlAusUmgebung("OMSI_BENCH_ANFRAGEN", 100000);
  const std::size_t laenge = k.frage("fahrerakte", 1, 5s).size() + k.alles(100ms).size();
  for (auto _ : state) {
    const double vorher = static_cast<double>(residentKiB(programm.prozess.pid()));
    for (int i = 0; i < anzahl; ++i) {
      if (k.frage("fahrerakte", laenge, 5s).size() != laenge)
        return state.SkipWithError("short reply");
    }
    state.counters["rss_vorher_kib"] = vorher;
    state.counters["rss_nachher_kib"] = static_cast<double>(residentKiB(programm.prozess.pid()));
  }
}

// "koordinaten": the attachment known to be valid, and one gathered read of
// the five values behind their root, through the real server; each round trip
// alternates with one to a bare loopback echo, so both see the same load.
void BM_KoordinatenRundreise(benchmark::State& state) {
  Standin standin;
  for (const char* name : {"x", "y", "zeile45", "zeile47", "kachel"}) standin.setze(name, 0);
  StillesProgramm programm;
  static EchoServer echo("47413");
  plattform::Socket server = verbindenMitGeduld("4041");
  plattform::Socket basis = verbindenMitGeduld("47413");
  const std::string koordinaten = "koordinaten";
  const std::size_t laenge = std::string("0.000000#0.000000#0#0.000000#0.000000").size();
  Latenzen latenzen;
  Latenzen echoLatenzen;
  for (auto _ : state) {
    auto start = Latenzen::Uhr::now();
    if (!rundreise(server, koordinaten, laenge)) return state.SkipWithError("connection lost");
    latenzen.messen(start);
    start = Latenzen::Uhr::now();
    if (!rundreise(basis, koordinaten, koordinaten.size())) return state.SkipWithError("echo lost");
    echoLatenzen.messen(start);
  }
  latenzen.melden(state);
  echoLatenzen.melden(state, "echo_");
}

// One primitive read on an attachment whose module base is known, against
// one bare process_vm_readv of the same 4 bytes.
void BM_PrimitivLesen(benchmark::State& state) {
  Standin standin;
  Memory m = Memory::getInstance();
  m.SpeicherLesenVorbereiten();
  m.readMemoryInt(orte::kKollision1);
  for (auto _ : state) benchmark::DoNotOptimize(m.readMemoryInt(orte::kKollision1));
}

void BM_BloszesProcessVmReadv(benchmark::State& state) {
  Standin standin;
  std::uint32_t wert = 0;
  iovec lokal{&wert, sizeof wert};
  iovec fern{reinterpret_cast<void*>(std::uintptr_t{standin.basis()} + orte::kKollision1),
             sizeof wert};
  for (auto _ : state)
    benchmark::DoNotOptimize(::process_vm_readv(standin.pid(), &lokal, 1, &fern, 1, 0));
}

// From starting the program to its port taking a connection, against
// starting a program that does nothing and waiting for its end.
void BM_StartBisLauschen(benchmark::State& state) {
  Latenzen latenzen;
  for (auto _ : state) {
    const auto start = Latenzen::Uhr::now();
    StillesProgramm programm;
    while (!plattform::verbinden("127.0.0.1", "4041").gueltig())
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    latenzen.messen(start);
  }
  latenzen.melden(state);
}

void BM_LeererProgrammstart(benchmark::State& state) {
  Latenzen latenzen;
  for (auto _ : state) {
    const auto start = Latenzen::Uhr::now();
    Kindprozess wahr({"/bin/true"});
    while (wahr.laeuft()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    latenzen.messen(start);
  }
  latenzen.melden(state);
}

}  // namespace

BENCHMARK(BM_StartBisLauschen)->Iterations(20);
BENCHMARK(BM_LeererProgrammstart)->Iterations(20);
BENCHMARK(BM_KoordinatenRundreise)->MinTime(2.0);
BENCHMARK(BM_PrimitivLesen);
BENCHMARK(BM_BloszesProcessVmReadv);
BENCHMARK(BM_CpuAngebundenLeerlauf)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_CpuOhneSimulator)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_PauseBisSimulator)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ZaehlerBisStore)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ZaehlerBisStoreBeiSteuerflut)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SpeicherNachAnfragen)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
