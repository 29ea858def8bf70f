// What every connection of the web front shares, and what one connection
// holds of it: its socket, one of the front's places and its client
// address's share. The HTTP session (web/Websitzung.h) holds these first and
// hands them to an event stream (web/Strom.h) when its request opens one.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/thread_pool.hpp>
#include <chrono>
#include <cstddef>
#include <memory>
#include <semaphore>
#include <vector>

#include "web/Routen.h"
#include "web/Verteiler.h"
#include "web/Wache.h"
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

class Strom;

// Outlives every connection. Everything but `plaetze` is touched on the
// I/O thread only.
class Gemeinsam {
 public:
  Gemeinsam(boost::asio::io_context& ein, Verteiler& verteiler, boost::asio::thread_pool& arbeiter,
            unsigned short port)
      : verteiler(verteiler), arbeiter(arbeiter), port(port), wache(ein) {}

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
  Wache wache;

  // Hands the Verteiler's newest event to every open stream.
  void stroemeAnstossen();
  // A stream that wants every new event.
  void stromAnmelden(const std::shared_ptr<Strom>& strom) { stroeme_.push_back(strom); }

 private:
  std::vector<std::weak_ptr<Strom>> stroeme_;
};

// An accepted connection: its socket, and its place among the front's
// connections, given back when it goes (whoever holds it then).
class Anschluss {
 public:
  // Takes over `socket` and the place of `gemeinsam` taken for it.
  Anschluss(boost::asio::ip::tcp::socket socket, Gemeinsam& gemeinsam);
  ~Anschluss();
  Anschluss(Anschluss&& anderer) noexcept;
  Anschluss& operator=(Anschluss&&) = delete;

  boost::asio::ip::tcp::socket socket;
  const boost::asio::ip::address fern;  // the client's address
  const bool vonDiesemRechner;          // see Anfrage
  Zulassung::Karte karte;               // its share among the connections

 private:
  Gemeinsam* gemeinsam_;  // null once moved from
};
