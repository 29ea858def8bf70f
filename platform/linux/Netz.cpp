// Sockets on Linux: BSD sockets, which need no library start. Every
// descriptor is made close-on-exec, so a program the server starts never
// holds the port.
#include "platform/backend/Netz.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace plattform::backend {
namespace {

static_assert(sizeof(sockaddr_storage) <= sizeof(Adresse::bytes));

int fd(std::intptr_t griff) { return static_cast<int>(griff); }

const sockaddr* systemAdresse(const Adresse& adresse) {
  return reinterpret_cast<const sockaddr*>(adresse.bytes.data());
}

// Calls `aufruf` again for as long as a signal interrupts it.
template <typename Aufruf>
auto fortgesetzt(Aufruf aufruf) {
  for (;;) {
    const auto ergebnis = aufruf();
    if (ergebnis >= 0 || errno != EINTR) return ergebnis;
  }
}

}  // namespace

int bibliothekStarten() { return 0; }
void bibliothekBeenden() {}

int aufloesen(const char* host, const char* port, Adressart art, std::vector<Adresse>& ziel) {
  addrinfo hinweise{};
  hinweise.ai_socktype = SOCK_STREAM;
  hinweise.ai_protocol = IPPROTO_TCP;
  if (art == Adressart::lauschenIPv4) {
    hinweise.ai_flags = AI_PASSIVE;
    hinweise.ai_family = AF_INET;
  }
  return adressenHolen(::getaddrinfo, ::freeaddrinfo, hinweise, host, port, ziel);
}

std::intptr_t socketOeffnen(const Adresse& adresse) {
  return ::socket(adresse.familie, adresse.typ | SOCK_CLOEXEC, adresse.protokoll);
}

void socketSchliessen(std::intptr_t griff) { ::close(fd(griff)); }

int binden(std::intptr_t griff, const Adresse& adresse) {
  // A restarted server must bind at once although the old connections still
  // linger in TIME_WAIT; Linux never lets a second listener share the port
  // through this option.
  const int an = 1;
  ::setsockopt(fd(griff), SOL_SOCKET, SO_REUSEADDR, &an, sizeof an);
  return ::bind(fd(griff), systemAdresse(adresse), static_cast<socklen_t>(adresse.laenge));
}

int sendepufferSetzen(std::intptr_t griff, int bytes) {
  return ::setsockopt(fd(griff), SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
}

int sofortSenden(std::intptr_t griff) {
  const int an = 1;
  return ::setsockopt(fd(griff), IPPROTO_TCP, TCP_NODELAY, &an, sizeof an);
}

int keepAliveSetzen(std::intptr_t griff, int leerlaufMs, int abstandMs, int proben, int endeMs) {
  // The probe timings count whole seconds here.
  const int an = 1;
  const int leerlauf = std::max(1, leerlaufMs / 1000);
  const int abstand = std::max(1, abstandMs / 1000);
  // Once the probes have begun, the unacknowledged-data limit decides when
  // to give up, and it also ends a connection whose replies are never
  // acknowledged.
  const unsigned ende = static_cast<unsigned>(endeMs);
  if (::setsockopt(fd(griff), SOL_SOCKET, SO_KEEPALIVE, &an, sizeof an) != 0 ||
      ::setsockopt(fd(griff), IPPROTO_TCP, TCP_KEEPIDLE, &leerlauf, sizeof leerlauf) != 0 ||
      ::setsockopt(fd(griff), IPPROTO_TCP, TCP_KEEPINTVL, &abstand, sizeof abstand) != 0 ||
      ::setsockopt(fd(griff), IPPROTO_TCP, TCP_KEEPCNT, &proben, sizeof proben) != 0)
    return -1;
  return ::setsockopt(fd(griff), IPPROTO_TCP, TCP_USER_TIMEOUT, &ende, sizeof ende);
}

int sendefristSetzen(std::intptr_t griff, int millisekunden) {
  const timeval frist{millisekunden / 1000, (millisekunden % 1000) * 1000};
  return ::setsockopt(fd(griff), SOL_SOCKET, SO_SNDTIMEO, &frist, sizeof frist);
}

int verbinden(std::intptr_t griff, const Adresse& adresse) {
  return ::connect(fd(griff), systemAdresse(adresse), static_cast<socklen_t>(adresse.laenge));
}

int lauschen(std::intptr_t griff) { return ::listen(fd(griff), SOMAXCONN); }

std::intptr_t annehmen(std::intptr_t lauscher) {
  return fortgesetzt([&] { return ::accept4(fd(lauscher), nullptr, nullptr, SOCK_CLOEXEC); });
}

long empfangen(std::intptr_t griff, char* puffer, int laenge) {
  return fortgesetzt(
      [&] { return ::recv(fd(griff), puffer, static_cast<std::size_t>(laenge), 0); });
}

long senden(std::intptr_t griff, const char* daten, int laenge) {
  return fortgesetzt(
      [&] { return ::send(fd(griff), daten, static_cast<std::size_t>(laenge), MSG_NOSIGNAL); });
}

int sendeseiteSchliessen(std::intptr_t griff) { return ::shutdown(fd(griff), SHUT_WR); }

int lesbarWarten(std::intptr_t griff, int millisekunden) {
  pollfd p{fd(griff), POLLIN, 0};
  const int n = fortgesetzt([&] { return ::poll(&p, 1, millisekunden); });
  return n > 0 ? 1 : n;
}

long descriptorenErlauben(long anzahl) {
  rlimit grenze{};
  if (::getrlimit(RLIMIT_NOFILE, &grenze) != 0) return 0;
  const rlim_t gewuenscht = static_cast<rlim_t>(anzahl);
  if (grenze.rlim_cur != RLIM_INFINITY && grenze.rlim_cur < gewuenscht) {
    rlimit neu = grenze;
    neu.rlim_cur =
        grenze.rlim_max == RLIM_INFINITY ? gewuenscht : std::min(gewuenscht, grenze.rlim_max);
    if (::setrlimit(RLIMIT_NOFILE, &neu) == 0) grenze = neu;
  }
  return grenze.rlim_cur == RLIM_INFINITY ? anzahl : static_cast<long>(grenze.rlim_cur);
}

std::string rechnernameLesen() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return std::string();
  return name;
}

std::vector<std::uint32_t> ipv4Adressen() {
  std::vector<std::uint32_t> adressen;
  ifaddrs* liste = nullptr;
  if (::getifaddrs(&liste) != 0) return adressen;
  for (const ifaddrs* a = liste; a != nullptr; a = a->ifa_next) {
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) continue;
    adressen.push_back(ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr));
  }
  ::freeifaddrs(liste);
  return adressen;
}

}  // namespace plattform::backend
