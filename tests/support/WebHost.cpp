// Runs the polling thread and the web front on the port given as the only
// argument, so that tests can drive the web front over real sockets beside
// a stand-in simulator, without port 4041 or 4042.
#include <thread>

#include "core/Datenmanager.h"
#include "simulator/Memory.h"
#include "web/WebOmsi.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::thread abfrage([kopie = Memory::getInstance()]() mutable { kopie.SpeicherLesenThread(); });
  abfrage.detach();
  Datenmanager::setHaltestellen(-1);
  WebOmsi::WebStartenAuf(argv[1]);
  return 0;
}
