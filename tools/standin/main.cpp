// omsi-standin: a process that looks to our program like the running bus
// simulator, controlled by a line protocol on stdin/stdout (see README.md).

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>

#include "Abbild.h"
#include "Anzeige.h"
#include "Arbeitsverzeichnis.h"
#include "Fahrt.h"
#include "Optionen.h"
#include "Steuerung.h"
#include "Zeilen.h"

namespace {

using Uhr = std::chrono::steady_clock;
constexpr auto kTakt = std::chrono::milliseconds(100);

int wartezeit(const std::optional<standin::Fahrt>& fahrt, Uhr::time_point takt) {
  if (!fahrt) return -1;
  const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(takt - Uhr::now());
  return rest.count() < 0 ? 0 : static_cast<int>(rest.count()) + 1;
}

// Answers every complete line. False once the program should end.
bool anfragenBeantworten(standin::Zeilenleser& leser, standin::Steuerung& steuerung) {
  while (const auto zeile = leser.naechste()) {
    if (!standin::zeileSchreiben(STDOUT_FILENO, steuerung.antworten(*zeile))) return false;
    if (steuerung.beendet()) return false;
  }
  return true;
}

// Serves requests until "quit" or the end of stdin.
void laufen(standin::Steuerung& steuerung, standin::Anzeige* anzeige,
            std::optional<standin::Fahrt>& fahrt) {
  standin::Zeilenleser leser(STDIN_FILENO);
  auto takt = Uhr::now() + kTakt;
  for (;;) {
    if (anzeige) anzeige->ereignisseVerarbeiten();
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {anzeige ? anzeige->fd() : -1, POLLIN, 0}};
    poll(fds, 2, wartezeit(fahrt, takt));
    if (fds[0].revents != 0) {
      if (!leser.einlesen() || !anfragenBeantworten(leser, steuerung)) return;
    }
    if (fahrt && Uhr::now() >= takt) {
      fahrt->schritt();
      takt = std::max(takt + kTakt, Uhr::now());
    }
  }
}

std::unique_ptr<standin::Anzeige> anzeigeOeffnen(const standin::Optionen& o) {
  if (!o.fenster) return nullptr;
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    throw std::runtime_error("DISPLAY is not set; use --ohne-fenster to run without a window");
  }
  return std::make_unique<standin::Anzeige>(o.titel, getpid());
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);  // a vanished reader ends us through write()
  const auto optionen = standin::optionenLesen(argc, argv);
  if (!optionen) return 2;
  std::unique_ptr<standin::Anzeige> anzeige;
  try {
    anzeige = anzeigeOeffnen(*optionen);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "omsi-standin: %s\n", e.what());
    return 2;
  }
  try {
    standin::Arbeitsverzeichnis verzeichnis("Omsi.exe");
    standin::Abbild abbild(optionen->basis, verzeichnis.datei());
    std::optional<standin::Fahrt> fahrt;
    if (optionen->fahren) fahrt.emplace(abbild);
    standin::Anzeige* a = anzeige.get();
    standin::Steuerung steuerung(abbild, a, getpid(), verzeichnis.datei());
    char bereit[64];
    std::snprintf(bereit, sizeof bereit, "bereit %d 0x%x", static_cast<int>(getpid()),
                  static_cast<unsigned>(abbild.basis()));
    if (!standin::zeileSchreiben(STDOUT_FILENO, bereit)) return 1;
    laufen(steuerung, a, fahrt);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "omsi-standin: %s\n", e.what());
    return 1;
  }
  return 0;
}
