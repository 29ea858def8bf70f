// omsi-server with the driver record's checkpoint switched off, and nothing
// else changed: the baseline of the benchmark that measures what the
// checkpoint costs. Built with the benchmarks only; the shipped program has
// no way to switch the checkpoint off.
#include <cstdio>
#include <thread>

#include "MemoryTestzugang.h"
#include "core/Datenmanager.h"
#include "fahrtenbuch/Fahrtenbuch.h"
#include "platform/Arbeitsverzeichnis.h"
#include "platform/Instanzsperre.h"
#include "server/ServerOmsi.h"
#include "simulator/Fahrtbeobachter.h"
#include "simulator/Memory.h"
#include "web/WebOmsi.h"

int main() {
  const plattform::Instanzsperre sperre("omsi-server");
  if (sperre.andereKopieLaeuft()) {
    std::fputs("omsi-server is already running in this session.\n", stderr);
    return 1;
  }
  plattform::arbeitsverzeichnisAusSystemordner();
  fahrtbeobachterSetzen(std::make_shared<Fahrtenbuch>());

  std::thread server(&ServerOmsi::ServerStarten);
  std::thread web(&WebOmsi::WebStarten);
  Memory abfrageKopie = Memory::getInstance();
  MemoryTestzugang::sicherungAbschalten(abfrageKopie);
  std::thread abfrage([kopie = abfrageKopie]() mutable { kopie.SpeicherLesenThread(); });
  std::thread dateien([kopie = Memory::getInstance()]() mutable { kopie.DateiLesenThread(); });
  Datenmanager::setHaltestellen(-1);
  abfrage.join();
  dateien.join();
  server.detach();
  web.detach();
  return 0;
}
