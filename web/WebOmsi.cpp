// The web front's frame: bind port 4042 through the platform layer (the same
// exclusive bind and retry rules as port 4041), then hand the listening
// socket to the HTTP library, whose worker threads serve the requests.
#include "web/WebOmsi.h"

#include <cstdio>
#include <thread>

#include "platform/Netz.h"
#include "web/Routen.h"
#include "web/Verteiler.h"

namespace {

constexpr char kPort[] = "4042";
constexpr auto kNeuBinden = std::chrono::seconds(3);
// Every open stream holds one worker; the rest serve the other requests.
constexpr std::size_t kArbeiter = kHoechstensStroeme + 16;
// A connection that sends nothing, or reads nothing, holds its worker no
// longer than this; a request of more than this many body bytes is refused.
constexpr int kFristSekunden = 5;
constexpr std::size_t kHoechstensKoerper = 4096;
// What a connection may have waiting to be sent: a few seconds of events,
// several times the largest page. A stream whose client stops reading fills
// it soon and then ends after the write time-out.
constexpr int kSendepuffer = 32 * 1024;

void fehlerZeile(const char* operation, int code) {
  std::printf("web front: %s failed with error: %d\n", operation, code);
  std::fflush(stdout);
}

// Set on the listening socket, so every connection it accepts has them.
int einrichten(plattform::Socket& lauscher) {
  return plattform::sendepufferSetzen(lauscher, kSendepuffer) != 0
             ? -1
             : plattform::sofortSenden(lauscher);
}

// The library's server, listening on a socket bound elsewhere.
class HttpServer : public httplib::Server {
 public:
  explicit HttpServer(Verteiler& verteiler) {
    new_task_queue = [] { return new httplib::ThreadPool(kArbeiter); };
    set_read_timeout(kFristSekunden);
    set_write_timeout(kFristSekunden);
    set_keep_alive_timeout(kFristSekunden);
    // A page and its files, and a phone's commands, on one connection.
    set_keep_alive_max_count(100);
    set_payload_max_length(kHoechstensKoerper);
    routenEintragen(*this, verteiler);
  }
  // Serves on `lauscher` until accepting fails; the socket is the library's
  // from now on and closed by it.
  bool bedienen(plattform::Socket lauscher) {
    svr_sock_ = static_cast<socket_t>(lauscher.freigeben());
    return listen_after_bind();
  }
};

}  // namespace

void WebOmsi::WebStarten() { WebStartenAuf(kPort); }

void WebOmsi::WebStartenAuf(const char* port) {
  plattform::Netzbibliothek netz;
  if (netz.ergebnis() != 0) return fehlerZeile("WSAStartup", netz.ergebnis());
  Verteiler verteiler(kHoechstensStroeme);
  plattform::Wiederholungsmeldung meldung(&fehlerZeile);
  for (;; std::this_thread::sleep_for(kNeuBinden)) {
    HttpServer server(verteiler);
    server.bedienen(plattform::lauschenBisErfolg(port, kNeuBinden, meldung, &einrichten));
    meldung.melden("accept", plattform::systemSocketFehler());
  }
}
