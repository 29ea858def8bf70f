// What each backend provides behind platform/Netz.h: the socket system calls
// alone, on the system's socket handles carried as Socket::griff() values
// (Socket::kKeiner for none). The public functions in platform/Netz.cpp
// check the arguments, keep the address list, own the sockets and note the
// codes of failed calls; only they call these.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace plattform::backend {

// One resolved address: what a socket for it is made of, and a copy of the
// system's address structure (a sockaddr), as the resolver gave them.
struct Adresse {
  Adresse(int familie, int typ, int protokoll, const void* systemAdresse, std::size_t laenge)
      : familie(familie), typ(typ), protokoll(protokoll), laenge(std::min(laenge, bytes.size())) {
    std::memcpy(bytes.data(), systemAdresse, this->laenge);
  }

  int familie;
  int typ;
  int protokoll;
  alignas(8) std::array<unsigned char, 128> bytes{};
  std::size_t laenge;
};

enum class Adressart {
  lauschenIPv4,  // every local IPv4 address, for a server
  beliebig,      // IPv4 or IPv6, as the resolver orders them, for a client
};

// Starts the socket library: 0, or the system's code. Ended by
// bibliothekBeenden once for each start that gave 0.
int bibliothekStarten();
void bibliothekBeenden();

// Appends the TCP addresses of `host` (null: this machine) and `port` to
// `ziel`. 0, or the resolver's own code.
int aufloesen(const char* host, const char* port, Adressart art, std::vector<Adresse>& ziel);

// The part of aufloesen that is the same on every system: both offer the
// same resolver, each with its own types. Asks `fragen` (getaddrinfo) with
// `hinweise` and copies its answer into `ziel` before `freigeben`
// (freeaddrinfo) frees it. 0, or the resolver's code.
template <typename Addrinfo, typename Fragen, typename Freigeben>
int adressenHolen(Fragen fragen, Freigeben freigeben, const Addrinfo& hinweise, const char* host,
                  const char* port, std::vector<Adresse>& ziel) {
  Addrinfo* liste = nullptr;
  if (const int code = fragen(host, port, &hinweise, &liste); code != 0) return code;
  for (const Addrinfo* a = liste; a != nullptr; a = a->ai_next) {
    ziel.emplace_back(a->ai_family, a->ai_socktype, a->ai_protocol, a->ai_addr, a->ai_addrlen);
  }
  freigeben(liste);
  return 0;
}

// The calls below return, as the system does, a negative value (or
// Socket::kKeiner) on failure; socketfehler() then gives the code, if asked
// at once. Interrupted calls are resumed, and the program never receives a
// signal from a socket.
std::intptr_t socketOeffnen(const Adresse& adresse);
void socketSchliessen(std::intptr_t griff);
// Binds with the option that keeps the port ours and lets a restarted
// server bind again at once.
int binden(std::intptr_t griff, const Adresse& adresse);
int sendepufferSetzen(std::intptr_t griff, int bytes);
int sofortSenden(std::intptr_t griff);
// Keep-alive on: the first probe after `leerlaufMs` without traffic, then
// one every `abstandMs`, `proben` of them (where the system lets that be
// set); sent data unacknowledged for `endeMs` ends the connection too
// (where the system has such a limit).
int keepAliveSetzen(std::intptr_t griff, int leerlaufMs, int abstandMs, int proben, int endeMs);
// A send that hands over nothing for `millisekunden` fails.
int sendefristSetzen(std::intptr_t griff, int millisekunden);
int verbinden(std::intptr_t griff, const Adresse& adresse);
int lauschen(std::intptr_t griff);
std::intptr_t annehmen(std::intptr_t lauscher);
long empfangen(std::intptr_t griff, char* puffer, int laenge);
long senden(std::intptr_t griff, const char* daten, int laenge);
int sendeseiteSchliessen(std::intptr_t griff);
// 1 when bytes or the peer's close can be read, 0 after `millisekunden`
// (negative: no limit), negative on failure.
int lesbarWarten(std::intptr_t griff, int millisekunden);

// Raises the limit of open descriptors to at least `anzahl` where the
// system has one and allows that; the limit now (`anzahl` where there is
// none).
long descriptorenErlauben(long anzahl);

// This machine's name as the system gives it, in UTF-8 where the system
// knows the name's characters (Windows: its Unicode name); on Linux the
// bytes as set, which need not be UTF-8. Empty when it cannot be found.
std::string rechnernameLesen();
// This machine's IPv4 addresses, as numbers in host order (127.0.0.1 is
// 0x7F000001), in the system's order; loopback ones too.
std::vector<std::uint32_t> ipv4Adressen();

// The id of the process that holds TCP port `port`, 0 when none is found.
std::uint32_t portInhaber(unsigned short port);

// The code of the socket call that failed last on this thread.
int socketfehler();
// The system's codes for a call refused before it was made: no socket, and
// an empty address list.
extern const int kSocketfehlerKeinSocket;
extern const int kSocketfehlerKeineAdresse;

}  // namespace plattform::backend
