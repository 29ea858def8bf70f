// A plain TCP client for tests: connect to 127.0.0.1, send bytes, collect
// what arrives.
#pragma once

#include <chrono>
#include <string>

class Klient {
 public:
  // Connects to 127.0.0.1:`port`, retrying up to `frist` while nothing
  // listens yet. Throws std::runtime_error when it cannot connect.
  explicit Klient(int port, std::chrono::milliseconds frist = std::chrono::seconds(10));
  ~Klient();
  Klient(const Klient&) = delete;
  Klient& operator=(const Klient&) = delete;

  void senden(const std::string& daten);
  // Collects bytes until `laenge` have arrived or `frist` has passed.
  std::string empfangen(std::size_t laenge, std::chrono::milliseconds frist);
  // Collects bytes until nothing more arrives for `stille`.
  std::string alles(std::chrono::milliseconds stille);
  // Sends `anfrage` and waits for a reply of `laenge` bytes.
  std::string frage(const std::string& anfrage, std::size_t laenge,
                    std::chrono::milliseconds frist = std::chrono::seconds(10));
  // True when the server has closed the connection (reads end of stream).
  bool geschlossen(std::chrono::milliseconds frist);
  // Closes with a reset instead of an orderly close.
  void zuruecksetzen();
  void schliessen();

 private:
  int fd_ = -1;
};
