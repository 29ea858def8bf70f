// Raw HTTP over loopback for the web front's tests: requests sent byte for
// byte as written (so malformed ones too), replies read to the connection's
// end, and an event stream read event by event.
#pragma once

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

struct HttpAntwort {
  int status = 0;       // 0: no status line came
  std::string kopf;     // the header lines
  std::string koerper;  // the body, chunked framing removed
  nlohmann::json json() const { return nlohmann::json::parse(koerper); }
};

// A TCP connection to 127.0.0.1:`port`, the caller's to close; a receive
// buffer of `empfangspuffer` bytes when it is not 0. Throws
// std::runtime_error when it cannot connect.
int tcpVerbinden(int port, int empfangspuffer = 0);

// Sends `roh` to 127.0.0.1:`port` and reads until the server closes or
// `frist` passes.
HttpAntwort httpRoh(int port, const std::string& roh,
                    std::chrono::milliseconds frist = std::chrono::seconds(10));
// "METHOD PATH HTTP/1.1" with Host 127.0.0.1:port, Connection: close, the
// extra header lines `kopf` (each ending in \r\n) and Content-Length 0 for a
// POST.
HttpAntwort http(int port, const std::string& methode, const std::string& pfad,
                 const std::string& kopf = "");

// One GET /api/events, read event by event. The receive buffer is small, so
// that a stream that stops reading soon fills the server's send queue.
class Ereignisstrom {
 public:
  explicit Ereignisstrom(int port, bool kleinerPuffer = false);
  ~Ereignisstrom();
  Ereignisstrom(const Ereignisstrom&) = delete;
  Ereignisstrom& operator=(const Ereignisstrom&) = delete;

  // The next event's JSON, or nothing when none comes within `frist` or
  // the stream has ended.
  std::optional<nlohmann::json> naechstes(std::chrono::milliseconds frist);
  // The status line and headers of the reply (after the first event).
  const std::string& kopf() const { return kopf_; }
  // Reads and drops everything until the server closes the connection;
  // true when it did within `frist`.
  bool endetBinnen(std::chrono::milliseconds frist);
  // The comment lines seen so far.
  int kommentare() const { return kommentare_; }

 private:
  bool lesen(std::chrono::steady_clock::time_point bis);

  int fd_ = -1;
  std::string puffer_;
  std::string kopf_;
  int kommentare_ = 0;
  bool zu_ = false;
};
