// One connection of the web front, served on the front's I/O thread with
// Beast: requests read with their limits enforced as the bytes arrive
// (web/Anfrageleser.h), each whole request within kFrist of its first byte,
// answers written within kFrist, a silent connection closed after kFrist;
// an event stream pushed to for as long as its client reads. Work that may
// wait (the simulator, a window) runs on the worker threads, so no client
// holds up another. An idle connection holds its socket, a timer and no
// buffer.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <semaphore>
#include <string>
#include <vector>

#include "web/Anfrageleser.h"
#include "web/Verteiler.h"

// Connections served at once; more wait in the listen backlog until one
// ends. Each idle one costs a few hundred bytes.
inline constexpr std::ptrdiff_t kHoechstensVerbindungen = 4096;
// What a request, an answer or a silent connection may take.
inline constexpr std::chrono::seconds kFrist{5};

class Verbindung;

// What every connection shares; outlives them all. `stroeme` is touched on
// the I/O thread only; `plaetze` counts the free connections (one taken per
// accepted connection, given back when it ends), from any thread.
struct Gemeinsam {
  Verteiler* verteiler = nullptr;
  boost::asio::thread_pool* arbeiter = nullptr;
  std::vector<std::weak_ptr<Verbindung>> stroeme;
  std::counting_semaphore<kHoechstensVerbindungen> plaetze{kHoechstensVerbindungen};

  // Hands the Verteiler's newest event to every open stream. I/O thread.
  void stroemeAnstossen();
};

class Verbindung : public std::enable_shared_from_this<Verbindung> {
 public:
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

 private:
  using error_code = boost::system::error_code;

  void warten();
  void lesen();
  void verarbeiten();
  void gelesen(error_code fehler);
  void ausfuehren();
  void antworten(Antwort antwort, bool behalten);
  void geschrieben(error_code fehler, bool behalten);
  void lesefehler(error_code fehler);

  void stromBeginnen();
  void stromSenden(std::string text);
  void stromGesendet(error_code fehler);
  void stromLauschen();
  // The stream's next first event or sign of life, unless a write comes
  // first (its end sets the next one).
  void taktStellen(std::chrono::steady_clock::time_point wann);
  void takt();

  // Ends the connection now.
  void beenden();
  // After an answer that ends the connection: shuts the sending side and
  // reads what the client still sends (up to a limit, for a short time), so
  // that closing does not reset the connection before the answer is read.
  void auslaufen();
  void abklingen(std::size_t bisher);
  // Arms the time-out of the next step: when it passes, the step's
  // operation is cancelled and `abgelaufen_` set.
  void fristSetzen(std::chrono::steady_clock::duration dauer);

  boost::asio::ip::tcp::socket socket_;
  Gemeinsam& gemeinsam_;
  boost::asio::steady_timer frist_;
  boost::beast::flat_buffer puffer_;
  std::optional<Anfrageleser> leser_;
  std::optional<boost::beast::http::response<boost::beast::http::string_body>> antwort_;
  std::size_t kopfBytes_ = 0;  // of the request being read
  bool abgelaufen_ = false;
  bool zu_ = false;

  // Only while the connection is an event stream.
  struct Strom;
  std::unique_ptr<Strom> strom_;
};
