// The program at rest beside its floor. The CPU share of an idle server
// attached to the stand-in, and of one with no simulator, each measured
// over the same seconds as omsi-boden, a bare C program that makes the same
// reads per pass with one system call each (with no simulator: the pause
// alone); and the system calls per idle pass over all threads, counted with
// strace -c -f, against the floor's counted the same way; the resident
// memory of the idle attached server against the floor's, and with a
// thousand idle or slow connections on the web port. Uses the real ports
// 4041 and 4042: never run beside the tests.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Kindprozess.h"
#include "Klient.h"
#include "Prozesszeit.h"
#include "TempVerzeichnis.h"
#include "Warten.h"
#include "simulator/Orte.h"
#include "support/Standin.h"

using namespace std::chrono_literals;

namespace {

constexpr double kDurchgangSekunden = 0.2;  // the polling loop's pause

// The program measured: this build's, or OMSI_BENCH_PROGRAMM (another
// build's, for a figure before and after a change on the same machine).
std::string programmPfad() {
  const char* anderes = std::getenv("OMSI_BENCH_PROGRAMM");
  return anderes != nullptr && *anderes != '\0' ? anderes : OMSI_PROGRAMM;
}

std::uint32_t zeigerLesen(pid_t pid, std::uint64_t adresse) {
  std::uint32_t wert = 0;
  iovec lokal{&wert, sizeof wert};
  iovec fern{reinterpret_cast<void*>(adresse), sizeof wert};
  if (::process_vm_readv(pid, &lokal, 1, &fern, 1, 0) != sizeof wert) return 0;
  return wert;
}

std::string ort(std::uint64_t adresse, int laenge) {
  char text[32];
  std::snprintf(text, sizeof text, "%llx:%d", static_cast<unsigned long long>(adresse), laenge);
  return text;
}

// omsi-boden's arguments: the places one idle attached pass reads, in the
// stand-in. The counter block's pointer, its probe and its fifteen lines;
// the five control bytes; the two links of the free-play chain (written at
// its end, not read).
std::vector<std::string> bodenArgumente(const Standin* standin) {
  if (standin == nullptr) return {OMSI_BODEN, "-"};
  const pid_t pid = standin->pid();
  const std::uint64_t basis = standin->basis();
  std::vector<std::string> argumente{OMSI_BODEN, std::to_string(pid)};
  argumente.push_back(ort(basis + orte::kZaehlerWurzel, 4));
  const std::uint64_t block = zeigerLesen(pid, basis + orte::kZaehlerWurzel);
  argumente.push_back(ort(block + orte::zaehler::kHaltestellen, 4));
  for (const orte::Zaehlerort& zeile : orte::kZaehlerorte) {
    argumente.push_back(
        ort(block + zeile.versatz, zeile.versatz == orte::zaehler::kFahrstil ? 8 : 4));
  }
  for (std::uint32_t steuerung : {orte::kKollision1, orte::kKollision2, orte::kKollision4,
                                  orte::kKollision3, orte::kRuecksetz}) {
    argumente.push_back(ort(basis + steuerung, 1));
  }
  argumente.push_back(ort(basis + orte::kFreiesSpielWurzel, 4));
  const std::uint64_t glied = zeigerLesen(pid, basis + orte::kFreiesSpielWurzel);
  argumente.push_back(ort(glied + orte::kFreiesSpielVersatz1, 4));
  return argumente;
}

// The program in a working directory of its own, idle (attached once the
// polling loop has stored the stand-in's stop count), beside its floor.
struct InRuhe {
  std::unique_ptr<Standin> standin;
  TempVerzeichnis verzeichnis;
  std::unique_ptr<Kindprozess> programm;
  std::unique_ptr<Kindprozess> boden;
  bool angebunden = false;

  explicit InRuhe(bool mitSimulator) {
    if (mitSimulator) {
      standin = std::make_unique<Standin>();
      standin->setze("haltestellen", 1);
    }
    programm = std::make_unique<Kindprozess>(std::vector<std::string>{programmPfad()},
                                             verzeichnis.pfad().string(), false);
    {
      Klient k(4041);
      angebunden =
          bis([&] { return k.frage("fahrerakte", 5, 5s).rfind("1####", 0) == 0; }, 10s, 10ms);
    }
    boden = std::make_unique<Kindprozess>(bodenArgumente(standin.get()), "", false);
    std::this_thread::sleep_for(1s);  // the client's thread has ended
  }
};

void cpuInRuhe(benchmark::State& state, bool mitSimulator) {
  InRuhe ruhe(mitSimulator);
  if (mitSimulator && !ruhe.angebunden) return state.SkipWithError("not attached");
  const int dauer = zahlAusUmgebung("OMSI_BENCH_CPU_SEKUNDEN", 60);
  for (auto _ : state) {
    const double programmVorher = cpuNanosekunden(ruhe.programm->pid());
    const double bodenVorher = cpuNanosekunden(ruhe.boden->pid());
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(dauer));
    const double wand =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["cpu_prozent"] =
        100.0 * (cpuNanosekunden(ruhe.programm->pid()) - programmVorher) / wand;
    state.counters["boden_cpu_prozent"] =
        100.0 * (cpuNanosekunden(ruhe.boden->pid()) - bodenVorher) / wand;
  }
}

// `programm` as found on PATH (the test support starts programs by path).
std::string imPfad(const std::string& programm) {
  std::istringstream pfad(std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin");
  std::string verzeichnis;
  while (std::getline(pfad, verzeichnis, ':')) {
    const std::string kandidat = verzeichnis + "/" + programm;
    if (::access(kandidat.c_str(), X_OK) == 0) return kandidat;
  }
  return programm;
}

// The system calls of every thread of `pid` over `sekunden`, from the total
// line of strace -c -f; -1 when strace gives none.
double systemaufrufe(pid_t pid, int sekunden) {
  TempVerzeichnis verzeichnis;
  const std::string datei = (verzeichnis.pfad() / "strace.txt").string();
  {
    Kindprozess strace({imPfad("strace"), "-c", "-f", "-o", datei, "-p", std::to_string(pid)}, "",
                       false);
    std::this_thread::sleep_for(std::chrono::seconds(sekunden));
    strace.beenden(SIGINT);  // it writes its table as it detaches
  }
  std::ifstream tabelle(datei);
  std::string zeile;
  while (std::getline(tabelle, zeile)) {
    std::istringstream felder(zeile);
    std::string prozent, sekundenSumme, jeAufruf, aufrufe, letztes;
    felder >> prozent >> sekundenSumme >> jeAufruf >> aufrufe;
    while (felder >> letztes) {
    }
    if (letztes == "total") return std::stod(aufrufe);
  }
  return -1;
}

void aufrufeInRuhe(benchmark::State& state, bool mitSimulator) {
  InRuhe ruhe(mitSimulator);
  if (mitSimulator && !ruhe.angebunden) return state.SkipWithError("not attached");
  const int dauer = zahlAusUmgebung("OMSI_BENCH_STRACE_SEKUNDEN", 10);
  const double durchgaenge = dauer / kDurchgangSekunden;
  for (auto _ : state) {
    const double programm = systemaufrufe(ruhe.programm->pid(), dauer);
    const double boden = systemaufrufe(ruhe.boden->pid(), dauer);
    if (programm < 0 || boden < 0) return state.SkipWithError("strace counted nothing");
    state.counters["aufrufe_je_durchgang"] = programm / durchgaenge;
    state.counters["boden_aufrufe_je_durchgang"] = boden / durchgaenge;
  }
}

// `anzahl` connections to the web port, each sent `anfang` (a whole request
// on a kept connection, part of one, or nothing); closed when it goes.
struct Webverbindungen {
  std::vector<int> fds;
  Webverbindungen(int anzahl, const std::string& anfang) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(4042);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < anzahl; ++i) {
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        continue;
      }
      if (!anfang.empty()) ::send(fd, anfang.data(), anfang.size(), MSG_NOSIGNAL);
      fds.push_back(fd);
    }
  }
  ~Webverbindungen() {
    for (int fd : fds) ::close(fd);
  }
};

// The idle attached server's resident memory beside its floor's, then with
// a thousand connections on the web port: idle ones (half of them kept
// alive after a whole request), and slow ones (each has sent part of its
// request line). Measured a second after they opened: the server closes
// silent connections after five.
void BM_SpeicherInRuhe(benchmark::State& state) {
  rlimit grenze{};
  ::getrlimit(RLIMIT_NOFILE, &grenze);
  grenze.rlim_cur = std::min<rlim_t>(grenze.rlim_max, 8192);
  ::setrlimit(RLIMIT_NOFILE, &grenze);
  InRuhe ruhe(true);
  if (!ruhe.angebunden) return state.SkipWithError("not attached");
  std::this_thread::sleep_for(2s);
  const pid_t pid = ruhe.programm->pid();
  const std::string ganz = "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1:4042\r\n\r\n";
  for (auto _ : state) {
    state.counters["rss_kib"] = static_cast<double>(residentKiB(pid));
    state.counters["boden_rss_kib"] = static_cast<double>(residentKiB(ruhe.boden->pid()));
    {
      Webverbindungen leer(500, "");
      Webverbindungen behalten(500, ganz);
      std::this_thread::sleep_for(1s);
      state.counters["verbindungen"] = static_cast<double>(leer.fds.size() + behalten.fds.size());
      state.counters["rss_tausend_kib"] = static_cast<double>(residentKiB(pid));
    }
    std::this_thread::sleep_for(1s);
    {
      Webverbindungen langsam(1000, "GET /api/state HTTP/1.1\r\nHo");
      std::this_thread::sleep_for(1s);
      state.counters["rss_langsam_kib"] = static_cast<double>(residentKiB(pid));
    }
  }
}

void BM_RuheAngebunden(benchmark::State& state) { cpuInRuhe(state, true); }
void BM_RuheOhneSimulator(benchmark::State& state) { cpuInRuhe(state, false); }
void BM_AufrufeAngebunden(benchmark::State& state) { aufrufeInRuhe(state, true); }
void BM_AufrufeOhneSimulator(benchmark::State& state) { aufrufeInRuhe(state, false); }

}  // namespace

BENCHMARK(BM_SpeicherInRuhe)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_AufrufeAngebunden)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_AufrufeOhneSimulator)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_RuheAngebunden)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_RuheOhneSimulator)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
