// omsi-client: sends one request to the companion server and prints the
// reply. Usage: omsi-client REQUEST [HOST [PORT]] (default 127.0.0.1 4041:
// the name "localhost" may try IPv6 first, where the server does not listen,
// and on Windows a refused attempt there costs about two seconds).
// Exit status 0 with a reply, 1 when the server sent none in time, 2 when
// nothing could be connected.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/Netz.h"

namespace {
// "fahrerakte" may wait up to four seconds for the first record.
constexpr int kAntwortFrist = 6000;
// Replies arrive whole in one send; a short grace collects a split delivery.
constexpr int kNachzuegler = 50;
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: %s REQUEST [HOST [PORT]]  (default host 127.0.0.1, port 4041)\n",
                 argv[0]);
    return 2;
  }
  const char* host = argc > 2 ? argv[2] : "127.0.0.1";
  const char* port = argc > 3 ? argv[3] : "4041";
  plattform::Netzbibliothek netz;
  plattform::Socket socket = plattform::verbinden(host, port);
  if (!socket.gueltig()) {
    std::fprintf(stderr,
                 "omsi-client: cannot connect to %s port %s (error %d); is the server running?\n",
                 host, port, plattform::socketFehler());
    return 2;
  }
  const std::size_t laenge = std::strlen(argv[1]);
  if (plattform::senden(socket, argv[1], laenge) != static_cast<long>(laenge)) {
    std::fprintf(stderr, "omsi-client: send failed (error %d)\n", plattform::socketFehler());
    return 2;
  }
  std::string antwort;
  char puffer[4096];
  for (int frist = kAntwortFrist; plattform::lesbarWarten(socket, frist) == 1;
       frist = kNachzuegler) {
    const long n = plattform::empfangen(socket, puffer, sizeof puffer);
    if (n <= 0) break;
    antwort.append(puffer, static_cast<std::size_t>(n));
  }
  if (antwort.empty()) {
    std::fprintf(stderr, "omsi-client: no reply to \"%s\"\n", argv[1]);
    return 1;
  }
  std::printf("%s\n", antwort.c_str());
  return 0;
}
