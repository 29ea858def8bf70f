// Runs the polling thread, the logbook and the web front on the port given
// as the first argument, so that tests can drive the web front over real
// sockets beside a stand-in simulator, without port 4041 or 4042.
//
// With the second argument "annahme-stoeren", each SIGUSR1 makes the next
// five accepts fail as a connection reset before it was accepted does.
//
// For causes a test cannot wait for or set on this machine: OMSI_GEDULD_MS
// is how long the counters may stay unreadable before the game is thought
// another version (instead of a minute), OMSI_PTRACE_SCOPE_DATEI a file
// read in place of Yama's ptrace_scope.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include "GestoerteAnnahme.h"
#include "core/Datenmanager.h"
#include "fahrtenbuch/Fahrtenbuch.h"
#include "platform/Zugriff.h"
#include "simulator/Anbindungsstatus.h"
#include "simulator/Fahrtbeobachter.h"
#include "simulator/Memory.h"
#include "web/WebOmsi.h"

namespace {

GestoerteAnnahme gAnnahme(ECONNABORTED);

void stoeren(int) { gAnnahme.stoeren(5); }

void umgebungLesen() {
  if (const char* geduld = std::getenv("OMSI_GEDULD_MS"))
    Anbindungsstatus::geduldSetzen(std::chrono::milliseconds(std::atol(geduld)));
  if (const char* scope = std::getenv("OMSI_PTRACE_SCOPE_DATEI"))
    plattform::ptraceScopeDateiSetzen(scope);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 3 && std::string(argv[2]) == "annahme-stoeren")) return 2;
  if (argc == 3) std::signal(SIGUSR1, &stoeren);
  umgebungLesen();
  fahrtbeobachterSetzen(std::make_shared<Fahrtenbuch>());
  std::thread abfrage([kopie = Memory::getInstance()]() mutable { kopie.SpeicherLesenThread(); });
  abfrage.detach();
  Datenmanager::setHaltestellen(-1);
  WebOmsi::WebStartenAuf(argv[1], gAnnahme);
  return 0;
}
