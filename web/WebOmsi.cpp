// The web front's frame: bind port 4042 through the platform layer (the same
// exclusive bind and retry rules as port 4041), accept on this thread
// through the platform layer (the same retries as port 4041), and serve
// every connection on one I/O thread (web/Websitzung.h, web/Strom.h) with two worker
// threads for the requests that may wait. Thousands of idle or slow
// connections cost memory, not threads.
#include "web/WebOmsi.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

#include "core/Konsole.h"
#include "core/Ports.h"
#include "platform/Annahme.h"
#include "platform/Netz.h"
#include "web/Gemeinsam.h"
#include "web/Routen.h"
#include "web/Verteiler.h"
#include "web/Websitzung.h"

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

constexpr char kPort[] = "4042";
constexpr auto kNeuBinden = std::chrono::seconds(3);
// A phone that left the network without a word is let go within this, its
// stream's place given back.
constexpr auto kVerschwunden = std::chrono::seconds(30);
constexpr int kArbeiter = 2;

void fehlerZeile(const char* operation, int code) {
  konsolenzeile(std::string("web front: ") + operation +
                " failed with error: " + std::to_string(code));
}

// Set on the listening socket, so every connection it accepts has them.
int einrichten(plattform::Socket& lauscher) {
  return plattform::sendepufferSetzen(lauscher, kSendepuffer) != 0
             ? -1
             : plattform::sofortSenden(lauscher);
}

// Hands an accepted connection to the I/O thread; a socket the event loop
// cannot take is closed again.
void uebergeben(net::io_context& ein, Gemeinsam& gemeinsam, plattform::Socket klient) {
  net::post(ein, [&ein, &gemeinsam, griff = klient.freigeben()] {
    plattform::Socket roh(griff);
    tcp::socket socket(ein);
    boost::system::error_code fehler;
    socket.assign(tcp::v4(), static_cast<tcp::socket::native_handle_type>(roh.griff()), fehler);
    if (fehler) {
      gemeinsam.plaetze.release();
      return;
    }
    roh.freigeben();
    std::make_shared<Websitzung>(std::move(socket), gemeinsam)->starten();
  });
}

// The I/O thread. Each request's routes catch what they throw; whatever
// escapes a handler still, ends that handler's connection alone.
void laufen(net::io_context& ein) {
  for (;;) {
    try {
      ein.run();
      return;
    } catch (const std::exception& fehler) {
      konsolenzeile(std::string("web front: a connection failed: ") + fehler.what());
    }
  }
}

[[noreturn]] void dienen(plattform::Socket lauscher, unsigned short port,
                         plattform::Annahme& annahme) {
  plattform::socketsErlauben(kHoechstensVerbindungen + 256);
  net::io_context ein(1);
  auto arbeit = net::make_work_guard(ein);
  net::thread_pool arbeiter(kArbeiter);
  // Events come only once a stream has opened, long after it is set.
  Gemeinsam* fuerStroeme = nullptr;
  Verteiler verteiler(kHoechstensStroeme, [&ein, &fuerStroeme] {
    net::post(ein, [&fuerStroeme] { fuerStroeme->stroemeAnstossen(); });
  });
  Gemeinsam gemeinsam(ein, verteiler, arbeiter, port);
  fuerStroeme = &gemeinsam;
  std::thread schleife([&ein] { laufen(ein); });
  plattform::Wiederholungsmeldung meldung(&fehlerZeile);
  for (;;) {
    gemeinsam.plaetze.acquire();
    plattform::Socket klient = plattform::annehmenBisErfolg(lauscher, annahme, meldung);
    // Without it the connection still serves; it is only found dead later.
    plattform::keepAliveSetzen(klient, kVerschwunden);
    uebergeben(ein, gemeinsam, std::move(klient));
  }
}

}  // namespace

void WebOmsi::WebStarten() { WebStartenAuf(kPort); }

void WebOmsi::WebStartenAuf(const char* port) {
  WebStartenAuf(port, plattform::Annahme::standard());
}

void WebOmsi::WebStartenAuf(const char* port, plattform::Annahme& annahme) {
  plattform::Netzbibliothek netz;
  if (netz.ergebnis() != 0) return fehlerZeile("WSAStartup", netz.ergebnis());
  const int nummer = std::atoi(port);
  // A port that cannot be bound is a notice too, with whoever holds it.
  plattform::Wiederholungsmeldung meldung([nummer](const char* operation, int code) {
    fehlerZeile(operation, code);
    const plattform::Portinhaber wer = plattform::portInhaber(static_cast<unsigned short>(nummer));
    portNichtGebunden(Portrolle::Web, nummer, operation, code, plattform::socketFehlerText(code),
                      wer.pid, wer.programm);
  });
  plattform::Socket lauscher = plattform::lauschenBisErfolg(port, kNeuBinden, meldung, &einrichten);
  portGebunden(Portrolle::Web, nummer);
  dienen(std::move(lauscher), static_cast<unsigned short>(nummer), annahme);
}
