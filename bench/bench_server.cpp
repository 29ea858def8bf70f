// Round trip of "fahrerakte" through the real server frame and request
// handling, against a bare loopback echo of the same request, in one run.
// The frame prints a console line per reply: run with stdout sent elsewhere
// and the results written with --benchmark_out.
#include <benchmark/benchmark.h>

#include <string>
#include <thread>

#include "Echo.h"
#include "Latenzen.h"
#include "core/Datenmanager.h"
#include "server/ServerOmsi.h"

namespace {

constexpr char kServerPort[] = "47411";
constexpr char kEchoPort[] = "47412";
const std::string kFahrerakte = "fahrerakte";
// The reply of an all-zero record.
constexpr std::size_t kFahrerakteLaenge = 85;

void messen(benchmark::State& state, const char* port, const std::string& anfrage,
            std::size_t antwortLaenge) {
  plattform::Socket socket = verbindenMitGeduld(port);
  Latenzen latenzen;
  for (auto _ : state) {
    const auto start = Latenzen::Uhr::now();
    if (!rundreise(socket, anfrage, antwortLaenge)) {
      state.SkipWithError("connection lost");
      break;
    }
    latenzen.messen(start);
  }
  latenzen.melden(state);
}

void BM_EchoRundreise(benchmark::State& state) {
  static EchoServer echo(kEchoPort);
  messen(state, kEchoPort, kFahrerakte, kFahrerakte.size());
}

void BM_FahrerakteRundreise(benchmark::State& state) {
  static const bool gestartet = [] {
    Datenmanager::setHaltestellen(0);  // a known record: no waiting
    std::thread([] { ServerOmsi::ServerStartenAuf(kServerPort); }).detach();
    return true;
  }();
  (void)gestartet;
  messen(state, kServerPort, kFahrerakte, kFahrerakteLaenge);
}

}  // namespace

BENCHMARK(BM_EchoRundreise)->MinTime(2.0);
BENCHMARK(BM_FahrerakteRundreise)->MinTime(2.0);
BENCHMARK_MAIN();
