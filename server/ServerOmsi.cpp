// The server frame: listen on the port, serve one client at a time, and keep
// serving: a client that leaves or fails makes room for the next one.
//
// While a client is served the listening socket stays open, so a second
// client's connection waits in the backlog and is served as soon as the
// first one leaves.
#include "server/ServerOmsi.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/Netz.h"

namespace {

constexpr char kPort[] = "4041";
constexpr std::size_t kPuffergroesse = 1024;
constexpr auto kNeuBinden = std::chrono::seconds(3);
// A failed accept is tried again after a pause that doubles from the first
// to the longest: a lasting failure (no descriptor or memory left) neither
// spins nor keeps a waiting client long once it has passed.
constexpr auto kNeuAnnehmenErst = std::chrono::milliseconds(100);
constexpr auto kNeuAnnehmenHoechstens = std::chrono::milliseconds(1600);

// Each line goes out at once: standard output may be a file or a pipe, and
// the program is normally ended by a kill that would lose a buffer.
void fehlerZeile(const char* operation, int code) {
  std::printf("%s failed with error: %d\n", operation, code);
  std::fflush(stdout);
}

// Prints a failure that is retried only when it differs from the one printed
// last, so that a port taken for hours or an accept that keeps failing does
// not fill the console.
class Wiederholungsmeldung {
 public:
  void melden(const char* operation, int code) {
    if (operation == operation_ && code == code_) return;
    operation_ = operation;
    code_ = code;
    fehlerZeile(operation, code);
  }

 private:
  const char* operation_ = nullptr;
  int code_ = 0;
};

// Resolves, creates, binds and listens; retries until all of it succeeded.
plattform::Socket lauschenAuf(const char* port) {
  Wiederholungsmeldung meldung;
  for (;; std::this_thread::sleep_for(kNeuBinden)) {
    plattform::Adressliste adressen;
    if (const int code = plattform::aufloesen(port, adressen); code != 0) {
      meldung.melden("getaddrinfo", code);
      continue;
    }
    plattform::Socket lauscher = plattform::socketOeffnen(adressen);
    if (!lauscher.gueltig()) {
      meldung.melden("socket", plattform::socketFehler());
      continue;
    }
    if (plattform::binden(lauscher, adressen) != 0) {
      meldung.melden("bind", plattform::socketFehler());
      continue;
    }
    if (plattform::lauschen(lauscher) != 0) {
      meldung.melden("listen", plattform::socketFehler());
      continue;
    }
    return lauscher;
  }
}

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

// Serves one client until it leaves or a socket operation fails.
void bedienen(plattform::Socket& klient, std::vector<char>& puffer) {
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

}  // namespace

void ServerOmsi::ServerStarten() { ServerStartenAuf(kPort); }

void ServerOmsi::ServerStartenAuf(const char* port) {
  std::vector<char> puffer(kPuffergroesse, 0);
  plattform::Netzbibliothek netz;
  if (netz.ergebnis() != 0) return fehlerZeile("WSAStartup", netz.ergebnis());
  plattform::Socket lauscher = lauschenAuf(port);
  Wiederholungsmeldung meldung;
  auto pause = kNeuAnnehmenErst;
  for (;;) {
    plattform::Socket klient = plattform::annehmen(lauscher);
    if (!klient.gueltig()) {
      meldung.melden("accept", plattform::socketFehler());
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, kNeuAnnehmenHoechstens);
      continue;
    }
    // A failure after a success is news again.
    meldung = Wiederholungsmeldung();
    pause = kNeuAnnehmenErst;
    bedienen(klient, puffer);
  }
}
