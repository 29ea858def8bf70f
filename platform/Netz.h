// TCP sockets for the command server and its client: a passive IPv4
// endpoint, one client at a time. Every failing call leaves its code in
// socketFehler(): the system's own socket code (errno on Linux, the WSA code
// on Windows). Sockets and lists may be used by one thread at a time; each
// thread has its own socketFehler().
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plattform {

// Starts the socket library for as long as the object lives (a no-op where
// the system needs none). `ergebnis()` is 0 on success, else the error code;
// nothing else of this header works before a successful start. Not copyable.
class Netzbibliothek {
 public:
  Netzbibliothek();
  ~Netzbibliothek();
  Netzbibliothek(const Netzbibliothek&) = delete;
  Netzbibliothek& operator=(const Netzbibliothek&) = delete;
  int ergebnis() const { return ergebnis_; }

 private:
  int ergebnis_;
};

// The resolved addresses of an endpoint, owned by the list. Move-only; a
// default-constructed or moved-from list is empty.
class Adressliste {
 public:
  struct Impl;
  Adressliste();
  explicit Adressliste(std::unique_ptr<Impl> impl);
  ~Adressliste();
  Adressliste(Adressliste&&) noexcept;
  Adressliste& operator=(Adressliste&&) noexcept;
  Impl* impl() const { return impl_.get(); }

 private:
  std::unique_ptr<Impl> impl_;
};

// Resolves the passive IPv4 TCP endpoint of `port` (all local addresses) into
// `liste`. Returns 0, or the resolver's own error code (which is not a
// socketFehler()); `liste` is then left as it was.
int aufloesen(const char* port, Adressliste& liste);

// A socket that closes itself exactly once: when destroyed, assigned over or
// closed. Move-only; a moved-from socket holds none.
class Socket {
 public:
  Socket() = default;
  explicit Socket(std::intptr_t griff) : griff_(griff) {}
  ~Socket();
  Socket(Socket&& other) noexcept;
  Socket& operator=(Socket&& other) noexcept;
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  bool gueltig() const { return griff_ != kKeiner; }
  std::intptr_t griff() const { return griff_; }
  // Closes now; afterwards the socket holds none.
  void schliessen();
  // Hands the handle to a new owner (another library that closes it); this
  // object is empty afterwards.
  std::intptr_t freigeben() {
    const std::intptr_t griff = griff_;
    griff_ = kKeiner;
    return griff;
  }

  static constexpr std::intptr_t kKeiner = -1;

 private:
  std::intptr_t griff_ = kKeiner;
};

// The calls below fail for an invalid socket and an empty list without
// asking the system, with the code the system gives for those.

// A new socket for the first entry of `liste`, owned by the caller; invalid
// on failure.
Socket socketOeffnen(const Adressliste& liste);
// Binds to the first entry of `liste`. A restarted server must be able to
// bind again at once, and no other program may take the port from under it
// (address reuse where that is safe, exclusive use where it is not).
// Returns 0, or -1 on failure.
int binden(Socket& socket, const Adressliste& liste);
// Fixes the send buffer of `socket` (and of the connections a listening
// socket accepts) at `bytes`, instead of letting the system grow it: a
// client that stops reading then holds no more than that. Returns 0, or -1.
int sendepufferSetzen(Socket& socket, int bytes);
// Sends every write of `socket` (and of the connections a listening socket
// accepts) at once instead of holding small ones back until the last is
// acknowledged: a reply written in pieces then arrives without waiting for
// a delayed acknowledgement. Returns 0, or -1.
int sofortSenden(Socket& socket);
// Listens with the platform's largest backlog. Returns 0, or -1.
int lauschen(Socket& socket);
// Lets a connection whose peer vanished without a word (a phone that left
// the network sends neither FIN nor RST) fail within `grenze` of its last
// sign of life: keep-alive probes after a third of it, and a limit on how
// long sent data may stay unacknowledged. A live peer answers the probes,
// so a client that stays silent is kept. A receive or send on the failed
// connection then gives -1 with the system's time-out or unreachable code.
// `grenze` is at least 3 s. Returns 0, or -1.
int keepAliveSetzen(Socket& socket, std::chrono::seconds grenze);
// A send on `socket` that cannot hand over a single byte for `frist` (the
// peer reads nothing and the buffers are full) gives -1 with the system's
// time-out code instead of waiting for ever. Receives are not limited.
// `frist` is at least 1 ms. Returns 0, or -1.
int sendefristSetzen(Socket& socket, std::chrono::milliseconds frist);
// Waits for and accepts the next client, a socket owned by the caller;
// invalid socket on failure.
Socket annehmen(Socket& lauscher);
// Receives up to `laenge` bytes into the caller's buffer: the count (> 0), 0
// when the peer closed its side, -1 on failure. Interrupted calls are
// resumed.
long empfangen(Socket& socket, char* puffer, std::size_t laenge);
// Sends up to `laenge` bytes once: the count sent (perhaps fewer), or -1 on
// failure. A peer that has gone gives -1, never a signal that ends the
// program.
long senden(Socket& socket, const char* daten, std::size_t laenge);
// Shuts down the sending side. Returns 0, or -1.
int sendeseiteSchliessen(Socket& socket);
// Client side: connects to `host`:`port` over TCP, trying each address the
// resolver gives in its order. A socket owned by the caller, or an invalid
// one on failure; socketFehler() then holds the last connect error, or the
// resolver's code when the host could not be resolved.
Socket verbinden(const char* host, const char* port);
// Waits up to `millisekunden` (negative: without limit) until bytes (or the
// peer's close) can be read: 1 when they can, 0 on time-out, -1 on failure.
int lesbarWarten(Socket& socket, int millisekunden);
// Tells a retried failure only when it differs from the one told last (or
// is the first after vergessen()), so that a port taken for hours or an
// accept that keeps failing does not fill the console. What is told, and
// where, is the caller's `zeile`. One thread at a time.
class Wiederholungsmeldung {
 public:
  using Zeile = std::function<void(const char* operation, int code)>;
  explicit Wiederholungsmeldung(Zeile zeile) : zeile_(std::move(zeile)) {}
  void melden(const char* operation, int code);
  // After a success: the next failure is news again, even the same one.
  void vergessen() { operation_.clear(); }

 private:
  Zeile zeile_;
  std::string operation_;  // empty: nothing told since the last success
  int code_ = 0;
};

// Listens on the passive IPv4 endpoint of `port` for as long as it takes:
// resolves, opens a socket, binds it (exclusively, as binden), hands it to
// `einrichten` when one is given (its -1 is a failed "setsockopt"), and
// listens. A step that fails is told to `meldung` under its operation's
// name ("getaddrinfo" with the resolver's code, "socket", "bind",
// "setsockopt", "listen" with socketFehler()), and everything is tried anew
// after `pause`. Returns the listening socket, owned by the caller. Blocks
// the calling thread; any thread may call.
Socket lauschenBisErfolg(const char* port, std::chrono::milliseconds pause,
                         Wiederholungsmeldung& meldung,
                         const std::function<int(Socket&)>& einrichten = nullptr);

// The code of the calling thread's last failed socket operation; 0 before
// any failed. Any thread may call.
int socketFehler();

// The system's own code of the calling thread's last failed socket call,
// also of one made by another library (errno, or WSAGetLastError).
int systemSocketFehler();

// The system's text for socket error `code` ("Address already in use"),
// in UTF-8, without a final full stop; "error N" when it has none. Any
// thread.
std::string socketFehlerText(int code);

// The process that holds TCP port `port` of this machine (listening or
// bound, IPv4 or IPv6), where the system tells: its id and program file
// ("" when that cannot be told), or pid 0 when nobody holds it or the
// system does not say (Linux shows another user's sockets only to root).
// Hundreds of system calls on a busy machine: only for a port that could
// not be bound. Any thread.
struct Portinhaber {
  std::uint32_t pid = 0;
  std::string programm;
};
Portinhaber portInhaber(unsigned short port);

// Lets this process hold at least `anzahl` sockets at once where the system
// limits the descriptors a process may have open (on Linux the soft limit
// is raised, up to the hard one). Returns how many it may hold now: at least
// `anzahl` when that worked. Any thread may call.
long socketsErlauben(long anzahl);

// This machine's name as the system reports it, always in UTF-8 (Windows:
// its Unicode name; bytes that are not UTF-8, as a Linux name may hold,
// replaced by U+FFFD); empty when it cannot be found. Needs a live
// Netzbibliothek on Windows. Any thread may call.
std::string rechnername();
// This machine's IPv4 addresses other than loopback, in dotted form (the
// addresses under which other devices on the network may reach it); empty
// when there are none. Needs a live Netzbibliothek on Windows.
std::vector<std::string> lokaleAdressen();

}  // namespace plattform
