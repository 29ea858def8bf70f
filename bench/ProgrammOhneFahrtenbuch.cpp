// omsi-server without the logbook, and nothing else changed: the baseline
// of the benchmark that measures what the logbook costs. Built with the
// benchmarks only; the shipped program always keeps its logbook.
#include <cstdio>
#include <thread>

#include "core/Datenmanager.h"
#include "platform/Arbeitsverzeichnis.h"
#include "platform/Instanzsperre.h"
#include "server/ServerOmsi.h"
#include "simulator/Memory.h"
#include "web/WebOmsi.h"

int main() {
  const plattform::Instanzsperre sperre("omsi-server");
  if (sperre.andereKopieLaeuft()) {
    std::fputs("omsi-server is already running in this session.\n", stderr);
    return 1;
  }
  plattform::arbeitsverzeichnisAusSystemordner();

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
