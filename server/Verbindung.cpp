#include "server/Verbindung.h"

#include <cstdio>
#include <string>
#include <vector>

#include "server/ServerOmsi.h"

namespace server {
namespace {

constexpr std::size_t kPuffergroesse = 1024;

// Sends the whole reply, continuing short sends; the total, or -1.
long allesSenden(plattform::Socket& klient, const std::string& antwort) {
  std::size_t gesendet = 0;
  while (gesendet < antwort.size()) {
    const long n = plattform::senden(klient, antwort.data() + gesendet, antwort.size() - gesendet);
    if (n < 0) return -1;
    gesendet += static_cast<std::size_t>(n);
  }
  return static_cast<long>(gesendet);
}

}  // namespace

// Every line is one call, which the C library writes whole however many
// threads print at once, and goes out at once: standard output may be a
// file or a pipe, and the program is normally ended by a kill that would
// lose a buffer.
void fehlerZeile(const char* operation, int code) {
  std::printf("%s failed with error: %d\n", operation, code);
  std::fflush(stdout);
}

void klientBedienen(plattform::Socket klient) {
  std::vector<char> puffer(kPuffergroesse, 0);
  for (;;) {
    const long n = plattform::empfangen(klient, puffer.data(), puffer.size());
    if (n < 0) return fehlerZeile("recv", plattform::socketFehler());
    if (n == 0) break;
    const std::string antwort =
        ServerOmsi::AnfrageBearbeiten(std::string(puffer.data(), static_cast<std::size_t>(n)));
    if (antwort.empty()) continue;
    const long gesendet = allesSenden(klient, antwort);
    if (gesendet < 0) return fehlerZeile("send", plattform::socketFehler());
    std::printf("Bytes sent: %d\n", static_cast<int>(gesendet));
    std::fflush(stdout);
  }
  std::puts("Connection closing...");
  std::fflush(stdout);
  if (plattform::sendeseiteSchliessen(klient) != 0)
    fehlerZeile("shutdown", plattform::socketFehler());
}

}  // namespace server
