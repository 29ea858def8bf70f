// The server frame: listen on the port and serve every client that comes,
// each on a thread of its own, up to kHoechstensKlienten at once.
//
// A thread per client keeps each connection exactly as one client has
// always been served: blocking calls, one receive per request, the
// "fahrerakte" wait of up to four seconds and the simulator reads in line.
// The platform's last-error codes are per thread and every request works on
// a state copy of its own, so the clients' threads share nothing but the
// store (whose fields lock themselves) and the platform's caches (which do
// too). An event loop would still have to move the slow wait and the
// simulator reads off the loop, onto threads again.
#include "server/ServerOmsi.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#include "core/Ports.h"
#include "platform/Annahme.h"
#include "platform/Netz.h"
#include "server/Verbindung.h"

namespace {

constexpr char kPort[] = "4041";
// Clients served at once; more wait in the listen backlog until one leaves.
constexpr int kHoechstensKlienten = 64;
constexpr auto kNeuBinden = std::chrono::seconds(3);

// The free places for clients. Not copyable.
class Plaetze {
 public:
  explicit Plaetze(int anzahl) : frei_(anzahl) {}
  // Waits until a place is free and takes it.
  void nehmen() {
    std::unique_lock<std::mutex> halten(sperre_);
    wieder_.wait(halten, [this] { return frei_ > 0; });
    --frei_;
  }
  void zurueckgeben() {
    {
      const std::lock_guard<std::mutex> halten(sperre_);
      ++frei_;
    }
    wieder_.notify_one();
  }

 private:
  std::mutex sperre_;
  std::condition_variable wieder_;
  int frei_;
};

// Serves `klient` on a new thread that gives its place back when the client
// has gone. False when no thread can be started; the connection is closed
// then and the place is still the caller's.
bool fadenStarten(plattform::Socket klient, Plaetze& plaetze,
                  plattform::Wiederholungsmeldung& meldung) {
  try {
    std::thread([klient = std::move(klient), &plaetze]() mutable {
      server::klientBedienen(std::move(klient));
      plaetze.zurueckgeben();
    }).detach();
    return true;
  } catch (const std::system_error& fehler) {
    meldung.melden("thread", fehler.code().value());
    return false;
  }
}

}  // namespace

void ServerOmsi::ServerStarten() { ServerStartenAuf(kPort); }

void ServerOmsi::ServerStartenAuf(const char* port) {
  plattform::Netzbibliothek netz;
  if (netz.ergebnis() != 0) return server::fehlerZeile("WSAStartup", netz.ergebnis());
  const int nummer = std::atoi(port);
  // A port that cannot be bound is a notice too, with whoever holds it.
  plattform::Wiederholungsmeldung lauschMeldung([nummer](const char* operation, int code) {
    server::fehlerZeile(operation, code);
    const plattform::Portinhaber wer = plattform::portInhaber(static_cast<unsigned short>(nummer));
    portNichtGebunden(Portrolle::Befehle, nummer, operation, code,
                      plattform::socketFehlerText(code), wer.pid, wer.programm);
  });
  plattform::Socket lauscher = plattform::lauschenBisErfolg(port, kNeuBinden, lauschMeldung);
  portGebunden(Portrolle::Befehle, nummer);
  // The clients' threads use the socket library and the places until they
  // end; this function never returns, so both outlive them.
  Plaetze plaetze(kHoechstensKlienten);
  plattform::Wiederholungsmeldung annahmeMeldung(&server::fehlerZeile);
  plattform::Wiederholungsmeldung fadenMeldung(&server::fehlerZeile);
  // A thread that cannot be started (no memory left) is waited out like a
  // failed accept.
  auto pause = plattform::kNeuAnnehmenErst;
  for (;;) {
    plaetze.nehmen();
    plattform::Socket klient =
        plattform::annehmenBisErfolg(lauscher, plattform::Annahme::standard(), annahmeMeldung);
    if (fadenStarten(std::move(klient), plaetze, fadenMeldung)) {
      fadenMeldung.vergessen();
      pause = plattform::kNeuAnnehmenErst;
      continue;
    }
    plaetze.zurueckgeben();
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, plattform::kNeuAnnehmenHoechstens);
  }
}
