// The TCP command server: a listening endpoint on port 4041 (all local IPv4
// addresses) that serves up to 64 clients at once, each on its own thread,
// one receive per request and one whole reply per request, and the request
// handling behind it.
#pragma once

#include <chrono>
#include <string>

class ServerOmsi {
 public:
  ServerOmsi() {}

  // The server thread's body on port 4041. Never returns: every client is
  // served on a thread of its own until it leaves, vanishes (keep-alive
  // lets it go within 30 s), or a receive, send (10 s without progress) or
  // shutdown fails; while 64 are served, the next waits in the backlog. A
  // port that cannot be bound is tried again every few seconds, a failed
  // accept after a pause that grows up to 1.6 s. A failure that is retried
  // prints its line only when its code changes.
  static void ServerStarten();
  // The same frame on another port, for tests and benchmarks.
  static void ServerStartenAuf(const char* port);

  // Finds the first command word of the request (byte-exact substring, in
  // a fixed order), carries the command out and returns its reply; the
  // empty text when the request names no command. Any thread; the
  // clients' threads call it at the same time.
  static std::string AnfrageBearbeiten(const std::string& anfrage);
  // Decimal text of `wert`, as a default-formatted output stream writes it.
  static std::string ConvertInt(int wert);

 private:
  friend struct ServerOmsiTestzugang;
  // The one-second sleep of "fahrerakte" while no stop count is known.
  static void (*schlafen)(std::chrono::seconds dauer);
};
