// omsi-server as the benchmarks' baselines need it: the polling loop, the
// file thread and both fronts, with the logbook (OMSI_MIT_FAHRTENBUCH) and
// the driver record's checkpoint (OMSI_MIT_SICHERUNG) each on or off, and
// nothing else changed. Built with the benchmarks only, once per pair of
// switches a benchmark compares; the shipped program always keeps both.
#include <cstdio>
#include <memory>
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
  if constexpr (OMSI_MIT_FAHRTENBUCH) fahrtbeobachterSetzen(std::make_shared<Fahrtenbuch>());

  std::thread server(&ServerOmsi::ServerStarten);
  std::thread web(&WebOmsi::WebStarten);
  Memory abfrageKopie = Memory::getInstance();
  if constexpr (!OMSI_MIT_SICHERUNG) MemoryTestzugang::sicherungAbschalten(abfrageKopie);
  std::thread abfrage([kopie = abfrageKopie]() mutable { kopie.SpeicherLesenThread(); });
  std::thread dateien([kopie = Memory::getInstance()]() mutable { kopie.DateiLesenThread(); });
  Datenmanager::setHaltestellen(-1);
  abfrage.join();
  dateien.join();
  server.detach();
  web.detach();
  return 0;
}
