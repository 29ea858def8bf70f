// Runs the server frame alone on the port given as the only argument, so
// that tests can drive it over real sockets and read its console lines.
#include "server/ServerOmsi.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  ServerOmsi::ServerStartenAuf(argv[1]);
  return 0;
}
