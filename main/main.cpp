// The companion server: serves the simulator's data on TCP port 4041 and,
// for browsers, on HTTP port 4042, and carries the clients' commands into
// the simulator. No arguments, no configuration; runs until it is stopped
// from outside.
#include <cstdio>
#include <thread>

#include "core/Datenmanager.h"
#include "platform/Arbeitsverzeichnis.h"
#include "platform/Instanzsperre.h"
#include "server/ServerOmsi.h"
#include "simulator/Memory.h"
#include "web/WebOmsi.h"

int main() {
  // A second copy (started twice by hand, or by hand beside an autostart)
  // would switch the simulator back every pass and race the first over its
  // files: it leaves before it attaches or touches a file.
  const plattform::Instanzsperre sperre("omsi-server");
  if (sperre.andereKopieLaeuft()) {
    std::fputs("omsi-server is already running in this session.\n", stderr);
    return 1;
  }
  plattform::arbeitsverzeichnisAusSystemordner();

  // Before any thread runs: a client served first must wait for the first
  // record, and the polling loop's first record must not be overwritten.
  Datenmanager::setHaltestellen(-1);
  std::thread server(&ServerOmsi::ServerStarten);
  std::thread web(&WebOmsi::WebStarten);
  std::thread abfrage([kopie = Memory::getInstance()]() mutable { kopie.SpeicherLesenThread(); });
  std::thread dateien([kopie = Memory::getInstance()]() mutable { kopie.DateiLesenThread(); });
  abfrage.join();
  dateien.join();
  server.detach();
  web.detach();
  return 0;
}
