// Many clients at once against the whole program beside the stand-in:
// requests per second and p99 latency of "fahrerakte" and "koordinaten"
// with 1, 8 and 32 clients, each on a connection of its own, beside a bare
// loopback echo that serves its clients the same way, driven by the same
// clients in the same run. Uses the real port 4041: never run beside the
// tests.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Echo.h"
#include "Kindprozess.h"
#include "Klient.h"
#include "Latenzen.h"
#include "TempVerzeichnis.h"
#include "support/Standin.h"

using namespace std::chrono_literals;

namespace {

constexpr char kPort[] = "4041";
constexpr char kEchoPort[] = "47414";

double sekunden() {
  const char* wert = std::getenv("OMSI_BENCH_KLIENTEN_SEKUNDEN");
  return wert != nullptr ? std::atof(wert) : 3.0;
}

// The program and the stand-in, started once for every benchmark here.
struct Umgebung {
  Standin standin;
  TempVerzeichnis verzeichnis;
  std::unique_ptr<Kindprozess> programm;
  VielfachEcho echo{kEchoPort};
  std::size_t fahrerakteLaenge = 0;
  std::size_t koordinatenLaenge = 0;

  Umgebung() {
    standin.setze("haltestellen", 1);
    programm = std::make_unique<Kindprozess>(std::vector<std::string>{OMSI_PROGRAMM},
                                             verzeichnis.pfad().string(), false);
    Klient k(4041);
    // Attached once the polling loop has stored the stand-in's stop count.
    for (int i = 0; i < 100 && fahrerakteLaenge == 0; ++i) {
      const std::string akte = k.frage("fahrerakte", 5, 5s) + k.alles(100ms);
      if (akte.rfind("1####", 0) == 0)
        fahrerakteLaenge = akte.size();
      else
        std::this_thread::sleep_for(100ms);
    }
    koordinatenLaenge = k.frage("koordinaten", 1, 5s).size() + k.alles(100ms).size();
  }
};

Umgebung& umgebung() {
  static Umgebung u;
  return u;
}

// `klienten` connections to `port`, each sending `anfrage` and waiting for
// `laenge` bytes again and again for the set time; requests per second and
// the latencies over all of them.
void antreiben(benchmark::State& state, const std::string& port, const std::string& anfrage,
               std::size_t laenge, int klienten) {
  if (laenge == 0) return state.SkipWithError("the program did not attach to the stand-in");
  std::vector<plattform::Socket> verbindungen;
  for (int k = 0; k < klienten; ++k) verbindungen.push_back(verbindenMitGeduld(port));
  std::vector<std::vector<double>> proben(static_cast<std::size_t>(klienten));
  std::atomic<bool> fehler = false;
  for (auto _ : state) {
    const auto anfang = Latenzen::Uhr::now();
    const auto ende = anfang + std::chrono::duration<double>(sekunden());
    std::vector<std::thread> faeden;
    for (int k = 0; k < klienten; ++k) {
      faeden.emplace_back([&, k] {
        auto& meine = proben[static_cast<std::size_t>(k)];
        while (Latenzen::Uhr::now() < ende) {
          const auto start = Latenzen::Uhr::now();
          if (!rundreise(verbindungen[static_cast<std::size_t>(k)], anfrage, laenge)) {
            fehler = true;
            return;
          }
          meine.push_back(
              std::chrono::duration<double, std::micro>(Latenzen::Uhr::now() - start).count());
        }
      });
    }
    for (std::thread& faden : faeden) faden.join();
    const double dauer = std::chrono::duration<double>(Latenzen::Uhr::now() - anfang).count();
    std::vector<double> alle;
    for (const auto& meine : proben) alle.insert(alle.end(), meine.begin(), meine.end());
    if (fehler || alle.empty()) return state.SkipWithError("a connection failed");
    std::sort(alle.begin(), alle.end());
    state.counters["anfragen_pro_s"] = static_cast<double>(alle.size()) / dauer;
    state.counters["p99_us"] =
        alle[static_cast<std::size_t>(0.99 * static_cast<double>(alle.size() - 1))];
  }
}

void fahrerakte(benchmark::State& state, int klienten) {
  antreiben(state, kPort, "fahrerakte", umgebung().fahrerakteLaenge, klienten);
}
void koordinaten(benchmark::State& state, int klienten) {
  antreiben(state, kPort, "koordinaten", umgebung().koordinatenLaenge, klienten);
}
void echo(benchmark::State& state, int klienten) {
  umgebung();
  antreiben(state, kEchoPort, "fahrerakte", std::string("fahrerakte").size(), klienten);
}

}  // namespace

int main(int argc, char** argv) {
  for (const int klienten : {1, 8, 32}) {
    const std::string n = std::to_string(klienten);
    benchmark::RegisterBenchmark(("BM_KlientenFahrerakte" + n).c_str(), fahrerakte, klienten)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark(("BM_KlientenKoordinaten" + n).c_str(), koordinaten, klienten)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark(("BM_KlientenEcho" + n).c_str(), echo, klienten)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kSecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
