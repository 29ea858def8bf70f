// The TCP command server: a listening endpoint on port 4041 (all local IPv4
// addresses) that serves one client at a time, one receive per request and
// one whole reply per request, and the request handling behind it.
#pragma once

#include <chrono>
#include <string>

class ServerOmsi {
 public:
  ServerOmsi() {}

  // The server thread's body on port 4041. Never returns: after a client
  // leaves, or a receive, send or shutdown fails, the next client is
  // accepted; a port that cannot be bound is tried again every few seconds,
  // a failed accept after a pause that grows up to 1.6 s. A failure that is
  // retried prints its line only when its code changes.
  static void ServerStarten();
  // The same frame on another port, for tests and benchmarks.
  static void ServerStartenAuf(const char* port);

  // Finds the first command word of the request (byte-exact substring, in
  // a fixed order), carries the command out and returns its reply; the
  // empty text when the request names no command. Server thread only.
  static std::string AnfrageBearbeiten(const std::string& anfrage);
  // Decimal text of `wert`, as a default-formatted output stream writes it.
  static std::string ConvertInt(int wert);

 private:
  friend struct ServerOmsiTestzugang;
  // The one-second sleep of "fahrerakte" while no stop count is known.
  static void (*schlafen)(std::chrono::seconds dauer);
};
