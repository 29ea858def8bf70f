// The web front measured from outside, beside the stand-in simulator: the
// time from a value changing in the simulator to its event reaching a
// stream client, against the push period; a GET /api/state round trip
// against a bare loopback echo, back to back and with every request reading
// the simulator; the CPU share of an idle attached server
// with 20 open streams against the same with none; a large answer to a
// reader at 300 KB/s. The polling thread and
// the web front run in omsi-web-host on a port of their own.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "Echo.h"
#include "Kindprozess.h"
#include "Latenzen.h"
#include "Prozesszeit.h"
#include "TempVerzeichnis.h"
#include "VolleDatei.h"
#include "WebKlient.h"
#include "support/Standin.h"

using namespace std::chrono_literals;

namespace {

constexpr double kPeriodeUs = 100000;  // the push period: ten events a second

// The stand-in with a stop served (so the counters are stored), and the
// host attached to it.
struct Aufbau {
  Standin standin;
  TempVerzeichnis verzeichnis;
  int port = freierPort();
  std::unique_ptr<Kindprozess> host;

  Aufbau() {
    standin.setze("haltestellen", 1);
    host = std::make_unique<Kindprozess>(
        std::vector<std::string>{OMSI_WEB_HOST, std::to_string(port)}, "", false);
  }
  bool angebunden() {
    const auto ende = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < ende) {
      try {
        const HttpAntwort a = http(port, "GET", "/api/state");
        if (a.status == 200 && a.json()["record"]["stops"] == 1) return true;
      } catch (const std::exception&) {
      }
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
};

// Changes `name` in the simulator at a random moment, then waits for the
// event that carries `pfad` with the new value.
void ereignisLatenz(benchmark::State& state, const char* name, const char* gruppe,
                    const char* schluessel) {
  Aufbau a;
  if (!a.angebunden()) return state.SkipWithError("not attached");
  Ereignisstrom strom(a.port);
  if (!strom.naechstes(5s)) return state.SkipWithError("no first event");
  Latenzen latenzen;
  std::minstd_rand zufall(4042);
  for (auto _ : state) {
    for (int i = 1; i <= 200; ++i) {
      // Changes come at any moment of a pass and of a push period.
      std::this_thread::sleep_for(std::chrono::microseconds(50000 + zufall() % 250000));
      a.standin.setze(name, i);
      const auto start = Latenzen::Uhr::now();
      for (;;) {
        const auto ereignis = strom.naechstes(3s);
        if (!ereignis) return state.SkipWithError("no event");
        if ((*ereignis)[gruppe][schluessel] == i) break;
      }
      latenzen.messen(start);
    }
  }
  latenzen.melden(state);
  state.counters["periode_us"] = kPeriodeUs;
}

void BM_EreignisNachZaehler(benchmark::State& state) {
  ereignisLatenz(state, "unfaelle", "record", "accidents");
}
void BM_EreignisNachPosition(benchmark::State& state) {
  ereignisLatenz(state, "kachel", "position", "tile");
}

// One request and its whole reply on a kept connection; false when the
// server closed it (it does after a number of requests).
bool zustandHolen(plattform::Socket& socket, const std::string& anfrage) {
  if (plattform::senden(socket, anfrage.data(), anfrage.size()) !=
      static_cast<long>(anfrage.size()))
    return false;
  std::string antwort;
  char puffer[4096];
  for (;;) {
    const std::size_t kopfende = antwort.find("\r\n\r\n");
    const std::size_t laenge = antwort.find("Content-Length: ");
    if (kopfende != std::string::npos && laenge != std::string::npos &&
        antwort.size() - kopfende - 4 >= std::stoul(antwort.substr(laenge + 16)))
      return true;
    const long n = plattform::empfangen(socket, puffer, sizeof puffer);
    if (n <= 0) return false;
    antwort.append(puffer, static_cast<std::size_t>(n));
  }
}

// Each round trip alternates with one of the same bytes to a bare echo, so
// that both see the same load. With `abstand`, the requests come that far
// apart: more than a push period, so that every one reads the simulator;
// the echo's then too, so that both pay for waking a process that slept.
void zustandRundreise(benchmark::State& state, std::chrono::milliseconds abstand) {
  Aufbau a;
  if (!a.angebunden()) return state.SkipWithError("not attached");
  static EchoServer echo("47414");
  const std::string port = std::to_string(a.port);
  const std::string anfrage = "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n\r\n";
  plattform::Socket server = verbindenMitGeduld(port);
  plattform::Socket basis = verbindenMitGeduld("47414");
  Latenzen latenzen;
  Latenzen echoLatenzen;
  for (auto _ : state) {
    if (abstand.count() > 0) std::this_thread::sleep_for(abstand);
    auto start = Latenzen::Uhr::now();
    while (!zustandHolen(server, anfrage)) {
      server = verbindenMitGeduld(port);
      start = Latenzen::Uhr::now();
    }
    latenzen.messen(start);
    if (abstand.count() > 0) std::this_thread::sleep_for(abstand);
    start = Latenzen::Uhr::now();
    if (!rundreise(basis, anfrage, anfrage.size())) return state.SkipWithError("echo lost");
    echoLatenzen.messen(start);
  }
  latenzen.melden(state);
  echoLatenzen.melden(state, "echo_");
}

void BM_ZustandRundreise(benchmark::State& state) { zustandRundreise(state, 0ms); }
void BM_ZustandFrischRundreise(benchmark::State& state) { zustandRundreise(state, 120ms); }

// CPU of the host while attached to an idle simulator, with `stroeme`
// streams open and read.
void cpuMitStroemen(benchmark::State& state, int stroeme) {
  Aufbau a;
  if (!a.angebunden()) return state.SkipWithError("not attached");
  std::vector<std::unique_ptr<Ereignisstrom>> offen;
  for (int i = 0; i < stroeme; ++i) {
    offen.push_back(std::make_unique<Ereignisstrom>(a.port));
    if (!offen.back()->naechstes(5s)) return state.SkipWithError("stream refused");
  }
  std::atomic<bool> ende{false};
  std::thread leser([&] {
    while (!ende) {
      for (auto& strom : offen) strom->naechstes(20ms);
      if (offen.empty()) std::this_thread::sleep_for(20ms);
    }
  });
  const int dauer = zahlAusUmgebung("OMSI_BENCH_CPU_SEKUNDEN", 60);
  for (auto _ : state) {
    const double vorher = cpuNanosekunden(a.host->pid());
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(dauer));
    const double wand =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["cpu_prozent"] = 100.0 * (cpuNanosekunden(a.host->pid()) - vorher) / wand;
  }
  ende = true;
  leser.join();
}

void BM_CpuZwanzigStroeme(benchmark::State& state) { cpuMitStroemen(state, 20); }
void BM_CpuOhneStrom(benchmark::State& state) { cpuMitStroemen(state, 0); }

// The logbook's CSV (10,000 trips, about 3 MB) to a client that takes it
// at 300 KB/s, as a phone on weak WiFi does: the bytes it received against
// those announced (1: the answer came whole), and the seconds it took.
void BM_GrosseAntwortLangsam(benchmark::State& state) {
  TempVerzeichnis verzeichnis;
  volleDateiSchreiben("fahrtenbuch.sqlite", 10000);
  const int port = freierPort();
  Kindprozess host({OMSI_WEB_HOST, std::to_string(port)}, "", false);
  bool bereit = false;
  for (int i = 0; i < 100 && !bereit; ++i) {
    try {
      bereit = http(port, "GET", "/api/state").status == 200;
    } catch (const std::exception&) {
      std::this_thread::sleep_for(100ms);
    }
  }
  if (!bereit) return state.SkipWithError("the web front did not start");
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const int fd = tcpVerbinden(port, 64 * 1024);
    const std::string anfrage =
        "GET /api/logbook/trips.csv HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Connection: close\r\n\r\n";
    ::send(fd, anfrage.data(), anfrage.size(), MSG_NOSIGNAL);
    std::string daten;
    std::vector<char> block(30 * 1024);  // every 100 ms: 300 KB/s
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 10000) <= 0) break;
      const ssize_t n = ::recv(fd, block.data(), block.size(), 0);
      if (n <= 0) break;
      daten.append(block.data(), static_cast<std::size_t>(n));
      std::this_thread::sleep_for(100ms);
    }
    ::close(fd);
    const std::size_t kopfEnde = daten.find("\r\n\r\n");
    const std::size_t feld = daten.find("Content-Length: ");
    if (kopfEnde == std::string::npos || feld == std::string::npos)
      return state.SkipWithError("no answer");
    const double angekuendigt = std::stod(daten.substr(feld + 16));
    state.counters["erhalten"] = static_cast<double>(daten.size() - kopfEnde - 4) / angekuendigt;
    state.counters["ganz"] = 1;
    state.counters["sekunden"] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
}

}  // namespace

BENCHMARK(BM_EreignisNachZaehler)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_EreignisNachPosition)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ZustandRundreise)->MinTime(2.0);
BENCHMARK(BM_ZustandFrischRundreise)->Iterations(150);
BENCHMARK(BM_CpuZwanzigStroeme)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_CpuOhneStrom)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_GrosseAntwortLangsam)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
