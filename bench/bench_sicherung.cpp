// What the driver record's checkpoint costs while the stand-in drives (its
// counters change every 100 ms): how often the checkpoint is written, seen
// by inotify in the program's working directory, against how often the
// record changed; and the CPU share of the program against the same
// program with the checkpoint switched off. Uses the real port 4041: never
// run beside the tests.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "Kindprozess.h"
#include "Klient.h"
#include "Prozesszeit.h"
#include "TempVerzeichnis.h"
#include "support/Standin.h"

using namespace std::chrono_literals;

namespace {

constexpr char kPunkt[] = "savePlugin.cfg.laufend";
constexpr double kMeterJeAenderung = 1.2;  // the stand-in's step every 100 ms

// Notes the moments at which a checkpoint takes its name in `verzeichnis`
// (every write ends in a rename onto it), read as they happen.
class Schreibuhr {
 public:
  using Uhr = std::chrono::steady_clock;

  explicit Schreibuhr(const std::filesystem::path& verzeichnis) : fd_(::inotify_init1(IN_CLOEXEC)) {
    ::inotify_add_watch(fd_, verzeichnis.c_str(), IN_MOVED_TO);
    leser_ = std::jthread([this](std::stop_token halt) { lesen(halt); });
  }
  ~Schreibuhr() {
    leser_.request_stop();
    leser_.join();
    ::close(fd_);
  }
  Schreibuhr(const Schreibuhr&) = delete;
  Schreibuhr& operator=(const Schreibuhr&) = delete;

  // The moments since the last call.
  std::vector<Uhr::time_point> abholen() {
    std::lock_guard sperre(mutex_);
    return std::exchange(zeiten_, {});
  }

 private:
  void lesen(const std::stop_token& halt) {
    alignas(inotify_event) char puffer[4096];
    while (!halt.stop_requested()) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      const ssize_t n = ::read(fd_, puffer, sizeof puffer);
      const auto jetzt = Uhr::now();
      for (ssize_t i = 0; i < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(puffer + i);
        if (e->len > 0 && std::strcmp(e->name, kPunkt) == 0) {
          std::lock_guard sperre(mutex_);
          zeiten_.push_back(jetzt);
        }
        i += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
  }

  int fd_;
  std::mutex mutex_;
  std::vector<Uhr::time_point> zeiten_;
  std::jthread leser_;
};

// Waits until the program has stored a record read from the stand-in.
bool angebunden() {
  const auto ende = std::chrono::steady_clock::now() + 15s;
  while (std::chrono::steady_clock::now() < ende) {
    Klient k(4041);
    k.senden("fahrerakte");
    const std::string antwort = k.empfangen(1, 6s) + k.alles(100ms);
    if (!antwort.empty() && antwort.rfind("-1", 0) != 0) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

void fahren(benchmark::State& state, const char* programm) {
  Standin standin(Standin::Optionen{.fahren = true});
  standin.setze("haltestellen", 1);
  TempVerzeichnis verzeichnis;
  Schreibuhr schreibungen(verzeichnis.pfad());
  Kindprozess prozess({programm}, verzeichnis.pfad().string(), false);
  if (!angebunden()) return state.SkipWithError("not attached");
  const int dauer = zahlAusUmgebung("OMSI_BENCH_CPU_SEKUNDEN", 60);
  for (auto _ : state) {
    schreibungen.abholen();
    const double cpuVorher = cpuNanosekunden(prozess.pid());
    const int streckeVorher = standin.liesInt("gefahreneStrecke");
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(dauer));
    const double wand =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    const double minuten = wand / 60e9;
    state.counters["cpu_prozent"] = 100.0 * (cpuNanosekunden(prozess.pid()) - cpuVorher) / wand;
    // Over whole gaps between writes, so that where the window begins and
    // ends does not count; the shortest gap must not be below 5 s.
    const auto zeiten = schreibungen.abholen();
    double kuerzester = 0;
    if (zeiten.size() >= 2) {
      const std::chrono::duration<double> spanne = zeiten.back() - zeiten.front();
      state.counters["schreibungen_je_minute"] = 60.0 * (zeiten.size() - 1) / spanne.count();
      kuerzester = spanne.count();
      for (std::size_t i = 1; i < zeiten.size(); ++i)
        kuerzester =
            std::min(kuerzester, std::chrono::duration<double>(zeiten[i] - zeiten[i - 1]).count());
    } else {
      state.counters["schreibungen_je_minute"] = zeiten.size() / minuten;
    }
    state.counters["kuerzester_abstand_s"] = kuerzester;
    state.counters["aenderungen_je_minute"] =
        (standin.liesInt("gefahreneStrecke") - streckeVorher) / kMeterJeAenderung / minuten;
  }
}

void BM_SicherungBeiFahrt(benchmark::State& state) { fahren(state, OMSI_PROGRAMM_MIT_SICHERUNG); }
void BM_OhneSicherungBeiFahrt(benchmark::State& state) {
  fahren(state, OMSI_PROGRAMM_OHNE_SICHERUNG);
}

}  // namespace

BENCHMARK(BM_SicherungBeiFahrt)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_OhneSicherungBeiFahrt)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
