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

// Each round trip through the server alternates with one to a bare loopback
// echo of the same request, so both see the same load on a shared machine.
void BM_FahrerakteRundreise(benchmark::State& state) {
  static EchoServer echo(kEchoPort);
  static const bool gestartet = [] {
    Datenmanager::setHaltestellen(0);  // a known record: no waiting
    std::thread([] { ServerOmsi::ServerStartenAuf(kServerPort); }).detach();
    return true;
  }();
  (void)gestartet;
  plattform::Socket server = verbindenMitGeduld(kServerPort);
  plattform::Socket basis = verbindenMitGeduld(kEchoPort);
  Latenzen latenzen;
  Latenzen echoLatenzen;
  for (auto _ : state) {
    auto start = Latenzen::Uhr::now();
    if (!rundreise(server, kFahrerakte, kFahrerakteLaenge))
      return state.SkipWithError("connection lost");
    latenzen.messen(start);
    start = Latenzen::Uhr::now();
    if (!rundreise(basis, kFahrerakte, kFahrerakte.size())) return state.SkipWithError("echo lost");
    echoLatenzen.messen(start);
  }
  latenzen.melden(state);
  echoLatenzen.melden(state, "echo_");
}

}  // namespace

BENCHMARK(BM_FahrerakteRundreise)->MinTime(2.0);
BENCHMARK_MAIN();
