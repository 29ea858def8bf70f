// The companion server: serves the simulator's data on TCP port 4041 and
// carries the client's commands into the simulator. No arguments, no
// configuration; runs until it is stopped from outside.
#include <thread>

#include "core/Datenmanager.h"
#include "server/ServerOmsi.h"
#include "simulator/Memory.h"

int main() {
  std::thread server(&ServerOmsi::ServerStarten);
  std::thread abfrage([kopie = Memory::getInstance()]() mutable { kopie.SpeicherLesenThread(); });
  std::thread dateien([kopie = Memory::getInstance()]() mutable { kopie.DateiLesenThread(); });
  Datenmanager::setHaltestellen(-1);
  abfrage.join();
  dateien.join();
  server.detach();
  return 0;
}
