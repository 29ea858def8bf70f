// One connection of the web front, served on the front's I/O thread with
// Beast: requests read with their limits enforced as the bytes arrive
// (web/Anfrageleser.h), each whole request within kFrist of its first byte,
// an answer cut when its client takes nothing of it for kFrist, a silent
// connection closed after kFrist;
// an event stream pushed to for as long as its client reads. Work that may
// wait (a window) runs on the worker threads, so no client holds up
// another. An idle connection holds its socket and a small buffer.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <semaphore>
#include <string>
#include <vector>

#include "web/Anfrageleser.h"
#include "web/Routen.h"
#include "web/Verteiler.h"
#include "web/Zulassung.h"

// Connections served at once; more wait in the listen backlog until one
// ends. Each idle one costs well under a kilobyte.
inline constexpr std::ptrdiff_t kHoechstensVerbindungen = 4096;
// What a request, an answer or a silent connection may take.
inline constexpr std::chrono::seconds kFrist{5};
// The shares of one address of another device, and the places the others
// together leave to this machine's own clients.
inline constexpr std::size_t kVerbindungenJeAdresse = 256;
inline constexpr std::size_t kStroemeJeAdresse = 8;
inline constexpr std::size_t kVerbindungenVorbehalten = 64;
inline constexpr std::size_t kStroemeVorbehalten = 4;
// What a connection may have waiting to be sent: a few seconds of events,
// several times the largest page. A stream whose client stops reading fills
// it soon and then ends after the write time-out.
inline constexpr int kSendepuffer = 32 * 1024;

class Verbindung;

// What every connection shares; outlives them all. Everything but
// `plaetze` is touched on the I/O thread only.
class Gemeinsam {
 public:
  Gemeinsam(boost::asio::io_context& ein, Verteiler& verteiler, boost::asio::thread_pool& arbeiter,
            unsigned short port);

  Verteiler& verteiler;
  boost::asio::thread_pool& arbeiter;
  const unsigned short port;  // the one every connection came in on
  // The free connections: one taken per accepted connection (any thread),
  // given back when it ends.
  std::counting_semaphore<kHoechstensVerbindungen> plaetze{kHoechstensVerbindungen};
  // A client on another device has opened a page or a stream: the page on
  // the PC stops telling how to reach it from a phone.
  bool andererBesucht = false;
  // Connections writing a large answer (the logbook's CSV, a long page of
  // trips) now: each holds its answer, and a send buffer large enough for
  // it, until the answer is written or the connection ends.
  int grosseAntworten = 0;
  Zulassung verbindungen{
      {kHoechstensVerbindungen, kVerbindungenJeAdresse, kVerbindungenVorbehalten}};
  Zulassung stroeme{{kHoechstensStroeme, kStroemeJeAdresse, kStroemeVorbehalten}};

  // Hands the Verteiler's newest event to every open stream.
  void stroemeAnstossen();
  // A stream that wants every new event.
  void stromAnmelden(const std::shared_ptr<Verbindung>& strom);

  // Every open connection is looked at by one watch, a few times a second
  // while there is any, instead of each arming a timer of its own for every
  // step (which costs system calls per request): it ends what has run out
  // of time and gives streams their signs of life.
  using Platz = std::list<Verbindung*>::iterator;
  Platz eintragen(Verbindung* verbindung);
  void austragen(Platz platz);

 private:
  void wachen();

  std::vector<std::weak_ptr<Verbindung>> stroeme_;
  std::list<Verbindung*> alle_;
  boost::asio::steady_timer wache_;
  bool wacheLaeuft_ = false;
};

class Verbindung : public std::enable_shared_from_this<Verbindung> {
 public:
  using Uhr = std::chrono::steady_clock;

  // Takes over `socket` and one place of `gemeinsam`, given back when the
  // connection ends. I/O thread only, as everything here.
  Verbindung(boost::asio::ip::tcp::socket socket, Gemeinsam& gemeinsam);
  ~Verbindung();
  Verbindung(const Verbindung&) = delete;
  Verbindung& operator=(const Verbindung&) = delete;

  // Waits for the first request.
  void starten();
  // A stream sends the Verteiler's newest event unless it is sending.
  void anstossen();
  // The watch: ends a step whose time has run out, sends a stream's due
  // first event or sign of life.
  void pruefen(Uhr::time_point jetzt);

 private:
  using error_code = boost::system::error_code;

  void warten();
  void lesen();
  void verarbeiten();
  void gelesen(error_code fehler);
  void lesefehler(error_code fehler);
  void ausfuehren();
  void arbeitGeben(Anfrage anfrage, std::function<Antwort()> arbeit, bool behalten);
  void antworten(Antwort antwort, bool behalten);
  void weiterSchreiben(bool behalten);
  void geschrieben(error_code fehler, bool behalten);
  void grossFreigeben();

  void stromBeginnen();
  void stromSenden(std::string text);
  void stromGesendet(error_code fehler);
  void stromLauschen();
  void takt();

  // Ends the connection now.
  void beenden();
  // After an answer that ends the connection: shuts the sending side and
  // reads what the client still sends (up to a limit, for a short time), so
  // that closing does not reset the connection before the answer is read.
  void auslaufen();
  void abklingen(std::size_t bisher);
  // The time the next step may take; when it has passed, the watch cancels
  // the step's operation and sets `abgelaufen_`.
  void fristSetzen(Uhr::duration dauer);

  boost::asio::ip::tcp::socket socket_;
  Gemeinsam& gemeinsam_;
  const Gemeinsam::Platz platz_;
  Uhr::time_point frist_ = Uhr::time_point::max();
  boost::beast::flat_buffer puffer_;
  std::optional<Anfrageleser> leser_;
  std::optional<boost::beast::http::response<boost::beast::http::string_body>> antwort_;
  std::optional<boost::beast::http::response_serializer<boost::beast::http::string_body>>
      schreiber_;
  std::size_t kopfBytes_ = 0;  // of the request being read
  int inFolge_ = 0;            // requests read at once in a row
  bool abgelaufen_ = false;
  bool zu_ = false;
  bool gross_ = false;                   // counted in Gemeinsam::grosseAntworten
  const boost::asio::ip::address fern_;  // the client's address
  const bool vonDiesemRechner_;          // see Anfrage
  Zulassung::Karte karte_;               // its place among the connections

  // Only while the connection is an event stream.
  struct Strom;
  std::unique_ptr<Strom> strom_;
};
