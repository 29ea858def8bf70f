// What one 4-byte read costs through the platform layer compared with the
// bare system call, and what a module lookup costs in a process with about
// 2000 mappings (the module sits after all of them in the listing).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/Fenster.h"
#include "platform/Prozess.h"

namespace {

constexpr std::size_t kSeite = 4096;
constexpr int kAbbildungen = 2000;

// A forked child that maps a file named Omsi.exe and then kAbbildungen
// single pages that cannot merge, and sits until the benchmark ends.
class Ziel {
 public:
  Ziel() {
    char ordner[] = "/tmp/bench_plattform_XXXXXX";
    if (::mkdtemp(ordner) == nullptr) std::abort();
    ordner_ = ordner;
    datei_ = ordner_ + "/Omsi.exe";
    std::ofstream(datei_) << std::string(kSeite, 'M');
    wert_ = static_cast<std::uint32_t*>(
        ::mmap(nullptr, kSeite, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    *wert_ = 4041;
    int bereit[2], warten[2];
    if (::pipe(bereit) != 0 || ::pipe(warten) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) kindLaeuft(bereit[1], warten[0]);
    ::close(bereit[1]);
    ::close(warten[0]);
    warten_ = warten[1];
    char ok = 0;
    if (::read(bereit[0], &ok, 1) != 1) std::abort();
    ::close(bereit[0]);
  }
  ~Ziel() {
    ::close(warten_);
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    ::unlink(datei_.c_str());
    ::rmdir(ordner_.c_str());
  }
  pid_t pid() const { return pid_; }
  std::uint64_t adresse() const { return reinterpret_cast<std::uintptr_t>(wert_); }

 private:
  [[noreturn]] void kindLaeuft(int bereit, int warten) {
    int fd = ::open(datei_.c_str(), O_RDONLY);
    // Mapped first, so it gets the highest address of all these mappings.
    if (fd < 0 || ::mmap(nullptr, kSeite, PROT_READ, MAP_PRIVATE, fd, 0) == MAP_FAILED) {
      ::_exit(1);
    }
    for (int i = 0; i < kAbbildungen; ++i) {
      int schutz = (i % 2) ? PROT_READ : PROT_READ | PROT_WRITE;
      ::mmap(nullptr, kSeite, schutz, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    }
    char ok = 1;
    (void)!::write(bereit, &ok, 1);
    while (::read(warten, &ok, 1) > 0) {
    }
    ::_exit(0);
  }

  std::string ordner_;
  std::string datei_;
  std::uint32_t* wert_ = nullptr;
  pid_t pid_ = -1;
  int warten_ = -1;
};

Ziel& ziel() {
  static Ziel z;
  return z;
}

void BM_SpeicherLesen4(benchmark::State& state) {
  auto prozess = plattform::prozessOeffnen(static_cast<std::uint32_t>(ziel().pid()));
  if (!prozess) {
    state.SkipWithError("prozessOeffnen failed");
    return;
  }
  std::uint32_t wert = 0;
  for (auto _ : state) {
    bool ok = plattform::speicherLesen(prozess.get(), ziel().adresse(), &wert, sizeof wert);
    benchmark::DoNotOptimize(ok);
  }
  if (wert != 4041) state.SkipWithError("read the wrong value");
}
BENCHMARK(BM_SpeicherLesen4);

void BM_ProcessVmReadv4(benchmark::State& state) {
  std::uint32_t wert = 0;
  iovec lokal{&wert, sizeof wert};
  iovec fern{reinterpret_cast<void*>(ziel().adresse()), sizeof wert};
  for (auto _ : state) {
    benchmark::DoNotOptimize(::process_vm_readv(ziel().pid(), &lokal, 1, &fern, 1, 0));
  }
  if (wert != 4041) state.SkipWithError("read the wrong value");
}
BENCHMARK(BM_ProcessVmReadv4);

// The other way to read: /proc/<pid>/mem, which is bound to the process and
// needs no liveness check afterwards.
void BM_ProcMemPread4(benchmark::State& state) {
  std::string pfad = "/proc/" + std::to_string(ziel().pid()) + "/mem";
  int fd = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC);
  std::uint32_t wert = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(::pread(fd, &wert, sizeof wert, static_cast<off_t>(ziel().adresse())));
  }
  ::close(fd);
  if (wert != 4041) state.SkipWithError("read the wrong value");
}
BENCHMARK(BM_ProcMemPread4);

// How many lines of the child's listing come before the module's.
std::size_t zeilenVor(const std::string& name) {
  std::ifstream maps("/proc/" + std::to_string(ziel().pid()) + "/maps");
  std::size_t zeilen = 0;
  for (std::string zeile; std::getline(maps, zeile); ++zeilen) {
    if (zeile.ends_with("/" + name)) break;
  }
  return zeilen;
}

void BM_ModulBasis(benchmark::State& state, const char* name) {
  auto pid = static_cast<std::uint32_t>(ziel().pid());
  std::uint64_t basis = 0;
  for (auto _ : state) {
    basis = plattform::modulBasis(name, pid);
    benchmark::DoNotOptimize(basis);
  }
  state.counters["gefunden"] = basis != 0;
  state.counters["zeilen"] = static_cast<double>(zeilenVor("Omsi.exe"));
}
BENCHMARK_CAPTURE(BM_ModulBasis, hinter_2000_Abbildungen, "Omsi.exe");
BENCHMARK_CAPTURE(BM_ModulBasis, fehlt, "Fehlt.exe");

// A search while no window changes: an up-to-date one (a client's request)
// and one that may lag (the polling thread's while no simulator runs);
// needs $DISPLAY.
void BM_FensterFinden(benchmark::State& state, plattform::Frische frische) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("DISPLAY is not set");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(plattform::fensterFinden("Omsi 2", frische));
}
BENCHMARK_CAPTURE(BM_FensterFinden, aktuell, plattform::Frische::aktuell);
BENCHMARK_CAPTURE(BM_FensterFinden, gefolgt, plattform::Frische::gefolgt);

}  // namespace
