// Omsi.exe: a Windows process that looks to our program like the running
// bus simulator, controlled by a line protocol on stdin/stdout (README.md).

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "Eingabe.h"
#include "Optionen.h"
#include "Prozess.h"
#include "WinAbbild.h"
#include "WinFenster.h"
#include "standin-gemeinsam/Fahrt.h"
#include "standin-gemeinsam/Steuerung.h"

namespace {

using Uhr = standin::Fahrt::Uhr;
constexpr auto kOhneTakt = std::chrono::hours(1);

std::string unixpid() {
  const std::uint32_t pid = standin::unixProzessId();
  return pid != 0 ? "ok " + std::to_string(pid) : "fehler nicht unter wine";
}

// Serves requests until "quit" or the end of stdin; drives every 100 ms.
int laufen(standin::Eingabe& eingabe, standin::Steuerung& steuerung,
           std::optional<standin::Fahrt>& fahrt) {
  for (;;) {
    bool ende = false;
    const auto zeile = eingabe.naechste(fahrt ? fahrt->faellig() : Uhr::now() + kOhneTakt, ende);
    if (ende) return 0;
    if (zeile) {
      if (!standin::zeileSchreiben(steuerung.antworten(*zeile))) return 1;
      if (steuerung.beendet()) return steuerung.code();
    }
    if (fahrt) fahrt->weiter();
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
    standin::WinAbbild abbild;
    std::unique_ptr<standin::WinFenster> fenster;
    if (optionen->fenster) fenster = std::make_unique<standin::WinFenster>(optionen->titel);
    std::optional<standin::Fahrt> fahrt;
    if (optionen->fahren) fahrt.emplace(abbild);
    // The Windows process id: the one our Windows program finds through the
    // window.
    standin::Steuerung steuerung(
        abbild, fenster.get(),
        {{"pid", [pid = "ok " + std::to_string(::GetCurrentProcessId())] { return pid; }},
         {"unixpid", unixpid},
         {"modul", [] { return "ok " + standin::modulPfad(); }}});
    if (!standin::zeileSchreiben(standin::bereitZeile(::GetCurrentProcessId(), abbild.basis()))) {
      return 1;
    }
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
