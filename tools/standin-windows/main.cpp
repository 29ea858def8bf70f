// Omsi.exe: a Windows process that looks to our program like the running
// bus simulator, controlled by a line protocol on stdin/stdout (README.md).

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>

#include "Abbild.h"
#include "Eingabe.h"
#include "Fahrt.h"
#include "Fenster.h"
#include "Optionen.h"
#include "Steuerung.h"

namespace {

using Uhr = std::chrono::steady_clock;
constexpr auto kTakt = std::chrono::milliseconds(100);
constexpr auto kOhneTakt = std::chrono::hours(1);

// Serves requests until "quit" or the end of stdin; drives every 100 ms.
int laufen(standin::Eingabe& eingabe, standin::Steuerung& steuerung,
           std::optional<standin::Fahrt>& fahrt) {
  auto takt = Uhr::now() + kTakt;
  for (;;) {
    bool ende = false;
    const auto zeile = eingabe.naechste(fahrt ? takt : Uhr::now() + kOhneTakt, ende);
    if (ende) return 0;
    if (zeile) {
      if (!standin::zeileSchreiben(steuerung.antworten(*zeile))) return 1;
      if (steuerung.beendet()) return 0;
    }
    if (fahrt && Uhr::now() >= takt) {
      fahrt->schritt();
      takt = std::max(takt + kTakt, Uhr::now());
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Lines end in "\n" alone, as on the Linux stand-in.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  const auto optionen = standin::optionenLesen(argc, argv);
  if (!optionen) return 2;
  try {
    standin::Abbild abbild;
    std::unique_ptr<standin::Fenster> fenster;
    if (optionen->fenster) fenster = std::make_unique<standin::Fenster>(optionen->titel);
    std::optional<standin::Fahrt> fahrt;
    if (optionen->fahren) fahrt.emplace(abbild);
    standin::Steuerung steuerung(abbild, fenster.get());
    char bereit[64];
    std::snprintf(bereit, sizeof bereit, "bereit %lu 0x%x", ::GetCurrentProcessId(),
                  static_cast<unsigned>(abbild.basis()));
    if (!standin::zeileSchreiben(bereit)) return 1;
    // Never destroyed: its reader may still block in a read of stdin, and
    // ends only with the process.
    auto* eingabe = new standin::Eingabe();
    const int ergebnis = laufen(*eingabe, steuerung, fahrt);
    std::fflush(stdout);
    std::_Exit(ergebnis);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Omsi.exe: %s\n", e.what());
    return 1;
  }
}
