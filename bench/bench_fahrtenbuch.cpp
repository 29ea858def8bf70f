// What the logbook costs and how fast it answers, measured from outside
// where it can be: the growth of its file per hour of driving (the stand-in
// driving sped up, the real program writing), the CPU share of the program
// with the logbook against the same program without it, the polling pass
// with and without it (in this process, against the stand-in), and the
// trips of a file of 10,000 as a JSON page and as CSV, and where a line of
// 10,000 trips runs late, through the web front (omsi-web-host). Uses the real ports 4041 and 4042:
// never run beside the tests.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>

#include "Kindprozess.h"
#include "Klient.h"
#include "Latenzen.h"
#include "Prozesszeit.h"
#include "TempVerzeichnis.h"
#include "VolleDatei.h"
#include "WebKlient.h"
#include "core/Datenmanager.h"
#include "fahrtenbuch/Fahrtenbuch.h"
#include "simulator/Fahrtbeobachter.h"
#include "simulator/Memory.h"
#include "support/Standin.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr char kDatei[] = "fahrtenbuch.sqlite";

bool angebunden() {
  Klient k(4041);
  const auto ende = std::chrono::steady_clock::now() + 15s;
  while (std::chrono::steady_clock::now() < ende) {
    if (k.frage("fahrerakte", 5, 5s).rfind("-1", 0) != 0) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

// The pages the file's tables take now, WAL included: what it holds, not
// how far its log has been folded in.
double belegteKiB(const fs::path& ordner) {
  int code = SQLITE_OK;
  Datenbank db =
      Datenbank::oeffnen((ordner / kDatei).string(), SQLITE_OPEN_READONLY, nullptr, code);
  if (code != SQLITE_OK) return -1;
  auto zahl = [&](const char* sql) {
    Anweisung a(db, sql);
    return a.schritt() == SQLITE_ROW ? a.ganz(0) : -1;
  };
  return static_cast<double>((zahl("PRAGMA page_count") - zahl("PRAGMA freelist_count")) *
                             zahl("PRAGMA page_size")) /
         1024.0;
}

// Two hours of driving with a trip change every `minuten` and an accident
// every 20 minutes (simulated time, OMSI_BENCH_FAHRTENBUCH_TEMPO times
// faster than real, 120 by default): the second hour's growth, after the
// file's own pages and the first trips.
void wachstum(benchmark::State& state, int minuten) {
  const unsigned tempo =
      static_cast<unsigned>(zahlAusUmgebung("OMSI_BENCH_FAHRTENBUCH_TEMPO", 120));
  Standin standin(Standin::Optionen{.fahren = true, .tempo = tempo});
  standin.setze("haltestellen", 1);
  TempVerzeichnis verzeichnis;
  Kindprozess programm({OMSI_PROGRAMM}, verzeichnis.pfad().string(), false);
  if (!angebunden()) return state.SkipWithError("not attached");
  const auto simuliert = [tempo](std::chrono::minutes m) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(m) / tempo;
  };
  for (auto _ : state) {
    double nachErster = 0;
    int trip = 7, unfaelle = 0, fahrten = 0;
    for (int minute = 1; minute <= 120; ++minute) {
      std::this_thread::sleep_for(simuliert(std::chrono::minutes(1)));
      if (minute % minuten == 0) {
        standin.setze("trip", ++trip);
        if (minute > 60) ++fahrten;
      }
      if (minute % 20 == 0) standin.setze("unfaelle", ++unfaelle);
      if (minute == 60) nachErster = belegteKiB(verzeichnis.pfad());
    }
    // The last change written.
    std::this_thread::sleep_for(500ms);
    state.counters["kib_je_stunde"] = belegteKiB(verzeichnis.pfad()) - nachErster;
    state.counters["fahrten_je_stunde"] = fahrten;
  }
}

// Two hours of driving at the polling loop's own pace, its reports made here
// on a clock of their own (the stand-in sped up crowds an hour's track,
// which counts the reports' seconds, into half a minute): a pass every
// 200 ms at 12 m/s, a stop every 5 s as the stand-in serves them (every
// third late), a trip change every 10 minutes. The second hour's growth,
// stops and track at their hourly rate.
void BM_WachstumHalteUndSpur(benchmark::State& state) {
  TempVerzeichnis verzeichnis;
  constexpr int kJeStunde = 18000;
  for (auto _ : state) {
    auto buch = std::make_unique<Fahrtenbuch>();
    Durchgangsbericht b;
    b.angebunden = true;
    b.prozessId = 4711;
    b.startmarke = 1;
    FahrerakteWerte akte{};
    akte[0] = 1;
    Fahrtstelle s{.linie = 62, .umlauf = 4, .trip = 7, .fahrplan = 1};
    const auto anfang = std::chrono::system_clock::now();
    double nachErster = 0;
    for (int i = 0; i <= 2 * kJeStunde; ++i) {
      b.zeit = anfang + i * 200ms;
      s.x = static_cast<float>(150 + 140 * std::cos(i * 0.0005));
      s.y = static_cast<float>(150 + 140 * std::sin(i * 0.0005));
      akte[3] = std::floor(i * 2.4);
      if (i % 25 == 0) {
        akte[0] += 1;
        if (i % 75 == 0) akte[1] += 1;
      }
      if (i % 3000 == 0) ++s.trip;
      b.akte = akte;
      b.stelle = s;
      buch->durchgang(b);
      if (i == kJeStunde) {
        // The trip that ended here written.
        std::this_thread::sleep_for(1s);
        nachErster = belegteKiB(verzeichnis.pfad());
      }
    }
    buch->beenden(10s);
    state.counters["kib_je_stunde"] = belegteKiB(verzeichnis.pfad()) - nachErster;
  }
}

void BM_WachstumFahrtAlleZehnMinuten(benchmark::State& state) { wachstum(state, 10); }
void BM_WachstumFahrtJedeMinute(benchmark::State& state) { wachstum(state, 1); }

// The program while the stand-in drives (a trip change every 20 s), its
// CPU share over OMSI_BENCH_CPU_SEKUNDEN (180 by default: the difference
// sought is a fifth of what the two programs' shares swing by in a minute).
void cpu(benchmark::State& state, const char* pfad) {
  Standin standin(Standin::Optionen{.fahren = true});
  standin.setze("haltestellen", 1);
  TempVerzeichnis verzeichnis;
  Kindprozess programm({pfad}, verzeichnis.pfad().string(), false);
  if (!angebunden()) return state.SkipWithError("not attached");
  const int dauer = zahlAusUmgebung("OMSI_BENCH_CPU_SEKUNDEN", 180);
  for (auto _ : state) {
    const double vorher = cpuNanosekunden(programm.pid());
    const auto start = std::chrono::steady_clock::now();
    int trip = 7;
    for (int s = 0; s < dauer; ++s) {
      std::this_thread::sleep_for(1s);
      if (s % 20 == 19) standin.setze("trip", ++trip);
    }
    const double wand =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["cpu_prozent"] = 100.0 * (cpuNanosekunden(programm.pid()) - vorher) / wand;
  }
}

void BM_CpuMitFahrtenbuch(benchmark::State& state) { cpu(state, OMSI_PROGRAMM_MIT_FAHRTENBUCH); }
void BM_CpuOhneFahrtenbuch(benchmark::State& state) { cpu(state, OMSI_PROGRAMM_OHNE_FAHRTENBUCH); }

// Polling passes in this process against the driving stand-in, with the
// logbook observing them or without: the duration of each pass.
void durchgaenge(benchmark::State& state, bool mitFahrtenbuch) {
  Standin standin(Standin::Optionen{.fahren = true});
  standin.setze("haltestellen", 1);
  TempVerzeichnis verzeichnis;
  std::shared_ptr<Fahrtenbuch> buch;
  if (mitFahrtenbuch) buch = std::make_shared<Fahrtenbuch>();
  fahrtbeobachterSetzen(buch);
  Datenmanager::setHaltestellen(-1);
  Memory kopie = Memory::getInstance();
  kopie.SpeicherLesenDurchgang();
  Latenzen latenzen;
  for (auto _ : state) {
    int trip = 7;
    for (int i = 0; i < 3000; ++i) {
      if (i % 500 == 499) standin.setze("trip", ++trip);
      const auto start = Latenzen::Uhr::now();
      kopie.SpeicherLesenDurchgang();
      latenzen.messen(start);
      std::this_thread::sleep_for(2ms);
    }
  }
  latenzen.melden(state);
  fahrtbeobachterSetzen(nullptr);
  if (buch) buch->beenden(2s);
}

void BM_DurchgangMitFahrtenbuch(benchmark::State& state) { durchgaenge(state, true); }
void BM_DurchgangOhneFahrtenbuch(benchmark::State& state) { durchgaenge(state, false); }

// A file of 10,000 trips over a hundred days on ten lines (or all of one
// line, twenty stops each), written as the logbook writes them, and
// omsi-web-host serving it.
struct ZehntausendFahrten {
  TempVerzeichnis verzeichnis;
  int port = freierPort();
  std::unique_ptr<Kindprozess> host;

  explicit ZehntausendFahrten(bool eineLinie) {
    if (eineLinie)
      eineLinieSchreiben(kDatei, 10000, 20);
    else
      volleDateiSchreiben(kDatei, 10000);
    host = std::make_unique<Kindprozess>(
        std::vector<std::string>{OMSI_WEB_HOST, std::to_string(port)}, "", false);
  }
  int status(const std::string& pfad) {
    try {
      return http(port, "GET", pfad).status;
    } catch (const std::exception&) {
      return 0;
    }
  }
};

void abrufe(benchmark::State& state, const char* pfad, int anzahl, bool eineLinie = false) {
  ZehntausendFahrten f(eineLinie);
  const auto ende = std::chrono::steady_clock::now() + 10s;
  while (f.status("/api/logbook/current") != 200 && std::chrono::steady_clock::now() < ende)
    std::this_thread::sleep_for(50ms);
  Latenzen latenzen, vergleich;
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (int i = 0; i < anzahl; ++i) {
      auto start = Latenzen::Uhr::now();
      const HttpAntwort a = http(f.port, "GET", pfad);
      latenzen.messen(start);
      if (a.status != 200) return state.SkipWithError(a.koerper.c_str());
      bytes = a.koerper.size();
      start = Latenzen::Uhr::now();
      http(f.port, "GET", "/api/logbook/current");
      vergleich.messen(start);
    }
  }
  latenzen.melden(state);
  vergleich.melden(state, "speicher_");
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_FahrtenSeite10000(benchmark::State& state) { abrufe(state, "/api/logbook/trips", 200); }
void BM_FahrtenSeiteLinie10000(benchmark::State& state) {
  abrufe(state, "/api/logbook/trips?line=5&from=2000-01-01", 200);
}
void BM_FahrtenCsv10000(benchmark::State& state) { abrufe(state, "/api/logbook/trips.csv", 20); }
// Where a line runs late, over 10,000 trips of it (200,000 stop rows).
void BM_LinienHalte10000(benchmark::State& state) {
  abrufe(state, "/api/logbook/lines/7/stops", 100, true);
}

}  // namespace

BENCHMARK(BM_WachstumFahrtAlleZehnMinuten)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_WachstumFahrtJedeMinute)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_WachstumHalteUndSpur)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_CpuMitFahrtenbuch)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_CpuOhneFahrtenbuch)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_DurchgangMitFahrtenbuch)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_DurchgangOhneFahrtenbuch)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_FahrtenSeite10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FahrtenSeiteLinie10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FahrtenCsv10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinienHalte10000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
