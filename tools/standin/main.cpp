// omsi-standin: a process that looks to our program like the running bus
// simulator, controlled by a line protocol on stdin/stdout (see README.md).

#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>

#include "Anzeige.h"
#include "Arbeitsverzeichnis.h"
#include "LinuxAbbild.h"
#include "Optionen.h"
#include "Zeilen.h"
#include "standin-gemeinsam/Fahrt.h"
#include "standin-gemeinsam/Steuerung.h"

namespace {

int wartezeit(const std::optional<standin::Fahrt>& fahrt) {
  if (!fahrt) return -1;
  const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
      fahrt->faellig() - standin::Fahrt::Uhr::now());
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
  for (;;) {
    if (anzeige) anzeige->ereignisseVerarbeiten();
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {anzeige ? anzeige->fd() : -1, POLLIN, 0}};
    poll(fds, 2, wartezeit(fahrt));
    if (fds[0].revents != 0) {
      if (!leser.einlesen() || !anfragenBeantworten(leser, steuerung)) return;
    }
    if (fahrt) fahrt->weiter();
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
  // A process that is not dumpable may be read only by a reader with
  // CAP_SYS_PTRACE: what a game looks like to a server of its own user
  // under Yama's stricter scopes, which cannot be set inside a container.
  if (optionen->geschuetzt && ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) {
    std::perror("omsi-standin: --geschuetzt");
    return 1;
  }
  try {
    // The image is complete before the window appears: a program finds the
    // simulator by its window and must then find its memory as well.
    standin::Arbeitsverzeichnis verzeichnis(optionen->modul);
    standin::LinuxAbbild abbild(optionen->basis, verzeichnis.datei());
    std::unique_ptr<standin::Anzeige> anzeige;
    try {
      anzeige = anzeigeOeffnen(*optionen);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "omsi-standin: %s\n", e.what());
      return 2;
    }
    std::optional<standin::Fahrt> fahrt;
    if (optionen->fahren) fahrt.emplace(abbild, optionen->tempo);
    standin::Steuerung steuerung(
        abbild, anzeige.get(),
        {{"pid", [pid = "ok " + std::to_string(getpid())] { return pid; }},
         {"modul", [&verzeichnis] { return "ok " + verzeichnis.datei(); }}},
        {{"umbenennen", [&verzeichnis](std::string_view neu) {
            return verzeichnis.umbenennen(neu) ? "ok" : "fehler umbenennen " + std::string(neu);
          }}});
    const auto bereit = standin::bereitZeile(static_cast<std::uint64_t>(getpid()), abbild.basis());
    if (!standin::zeileSchreiben(STDOUT_FILENO, bereit)) return 1;
    laufen(steuerung, anzeige.get(), fahrt);
    return steuerung.code();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "omsi-standin: %s\n", e.what());
    return 1;
  }
}
