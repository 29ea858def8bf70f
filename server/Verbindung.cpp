#include "server/Verbindung.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Konsole.h"
#include "server/ServerOmsi.h"

namespace server {
namespace {

using Uhr = std::chrono::steady_clock;

constexpr std::size_t kPuffergroesse = 1024;
// A phone that left the network answers nothing, not even with a reset: its
// connection is let go within this bound.
constexpr auto kVerschwundenNach = std::chrono::seconds(30);
// A client that sends requests but reads no replies holds only its own
// thread, and that no longer than this once its buffers are full.
constexpr auto kSendefrist = std::chrono::seconds(10);
constexpr auto kSofort = std::chrono::milliseconds(1);
// What a connection may hold of replies its client has not read: hundreds of
// replies. Without a fixed size the system grows the buffer to megabytes,
// which a client that reads nothing fills only after hundreds of megabytes
// of requests, and 64 such clients would hold a quarter of a gigabyte.
constexpr int kSendepuffer = 32 * 1024;

// Keep-alive, the send deadline and the fixed send buffer; a connection that
// cannot have them is served all the same, as before they existed.
void absichern(plattform::Socket& klient) {
  if (plattform::keepAliveSetzen(klient, kVerschwundenNach) != 0 ||
      plattform::sendefristSetzen(klient, kSendefrist) != 0 ||
      plattform::sendepufferSetzen(klient, kSendepuffer) != 0)
    fehlerZeile("setsockopt", plattform::socketFehler());
}

// Sends the whole reply, continuing short sends; the total, or -1.
long allesSenden(plattform::Socket& klient, const std::string& antwort) {
  std::size_t gesendet = 0;
  bool gekuerzt = false;
  while (gesendet < antwort.size()) {
    const auto anfang = Uhr::now();
    const long n = plattform::senden(klient, antwort.data() + gesendet, antwort.size() - gesendet);
    if (n < 0) return -1;
    gesendet += static_cast<std::size_t>(n);
    // A send that returns short after its whole deadline took part of the
    // reply at once and then waited in vain: the client has read nothing
    // for that long. The rest is tried once more without waiting, so that
    // the connection ends now, with the system's own time-out code, unless
    // room has come meanwhile.
    const bool vergeblich = gesendet < antwort.size() && Uhr::now() - anfang >= kSendefrist;
    if (vergeblich != gekuerzt) {
      plattform::sendefristSetzen(klient, vergeblich ? kSofort : kSendefrist);
      gekuerzt = vergeblich;
    }
  }
  if (gekuerzt) plattform::sendefristSetzen(klient, kSendefrist);
  return static_cast<long>(gesendet);
}

}  // namespace

// Every line goes whole and at once (core/Konsole.h).
void fehlerZeile(const char* operation, int code) {
  konsolenzeile(std::string(operation) + " failed with error: " + std::to_string(code));
}

void klientBedienen(plattform::Socket klient) {
  absichern(klient);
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
    konsolenzeile("Bytes sent: " + std::to_string(static_cast<int>(gesendet)));
  }
  konsolenzeile("Connection closing...");
  if (plattform::sendeseiteSchliessen(klient) != 0)
    fehlerZeile("shutdown", plattform::socketFehler());
}

}  // namespace server
