// Sockets on Linux: BSD sockets. The socket library needs no start.
#include "platform/Netz.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace plattform {
namespace {
thread_local int tSocketFehler = 0;

// Returns `ergebnis` after noting errno when it signals a failure.
template <typename T>
T merken(T ergebnis) {
  if (ergebnis < 0) tSocketFehler = errno;
  return ergebnis;
}

int fd(const Socket& socket) { return static_cast<int>(socket.griff()); }
}  // namespace

struct Adressliste::Impl {
  addrinfo* liste = nullptr;
  ~Impl() {
    if (liste != nullptr) ::freeaddrinfo(liste);
  }
};

Netzbibliothek::Netzbibliothek() : ergebnis_(0) {}
Netzbibliothek::~Netzbibliothek() = default;

Adressliste::Adressliste() = default;
Adressliste::Adressliste(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Adressliste::~Adressliste() = default;
Adressliste::Adressliste(Adressliste&&) noexcept = default;
Adressliste& Adressliste::operator=(Adressliste&&) noexcept = default;

int aufloesen(const char* port, Adressliste& liste) {
  addrinfo hinweise{};
  hinweise.ai_flags = AI_PASSIVE;
  hinweise.ai_family = AF_INET;
  hinweise.ai_socktype = SOCK_STREAM;
  hinweise.ai_protocol = IPPROTO_TCP;
  auto impl = std::make_unique<Adressliste::Impl>();
  const int ergebnis = ::getaddrinfo(nullptr, port, &hinweise, &impl->liste);
  if (ergebnis != 0) return ergebnis;
  liste = Adressliste(std::move(impl));
  return 0;
}

void Socket::schliessen() {
  if (griff_ != kKeiner) ::close(static_cast<int>(griff_));
  griff_ = kKeiner;
}

Socket socketOeffnen(const Adressliste& liste) {
  const addrinfo* a = liste.impl()->liste;
  return Socket(merken(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol)));
}

int binden(Socket& socket, const Adressliste& liste) {
  // A restarted server must bind at once although the old connections still
  // linger in TIME_WAIT; Linux never lets a second listener share the port
  // through this option.
  const int an = 1;
  ::setsockopt(fd(socket), SOL_SOCKET, SO_REUSEADDR, &an, sizeof an);
  const addrinfo* a = liste.impl()->liste;
  return merken(::bind(fd(socket), a->ai_addr, a->ai_addrlen)) < 0 ? -1 : 0;
}

int sendepufferSetzen(Socket& socket, int bytes) {
  return merken(::setsockopt(fd(socket), SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes)) < 0 ? -1 : 0;
}

int sofortSenden(Socket& socket) {
  const int an = 1;
  return merken(::setsockopt(fd(socket), IPPROTO_TCP, TCP_NODELAY, &an, sizeof an)) < 0 ? -1 : 0;
}

int lauschen(Socket& socket) { return merken(::listen(fd(socket), SOMAXCONN)) < 0 ? -1 : 0; }

Socket annehmen(Socket& lauscher) {
  for (;;) {
    const int klient = ::accept4(fd(lauscher), nullptr, nullptr, SOCK_CLOEXEC);
    if (klient >= 0 || errno != EINTR) return Socket(merken(klient));
  }
}

long empfangen(Socket& socket, char* puffer, std::size_t laenge) {
  for (;;) {
    const ssize_t n = ::recv(fd(socket), puffer, laenge, 0);
    if (n >= 0 || errno != EINTR) return merken(static_cast<long>(n));
  }
}

long senden(Socket& socket, const char* daten, std::size_t laenge) {
  for (;;) {
    const ssize_t n = ::send(fd(socket), daten, laenge, MSG_NOSIGNAL);
    if (n >= 0 || errno != EINTR) return merken(static_cast<long>(n));
  }
}

int sendeseiteSchliessen(Socket& socket) {
  return merken(::shutdown(fd(socket), SHUT_WR)) < 0 ? -1 : 0;
}

Socket verbinden(const char* host, const char* port) {
  addrinfo hinweise{};
  hinweise.ai_family = AF_UNSPEC;
  hinweise.ai_socktype = SOCK_STREAM;
  addrinfo* liste = nullptr;
  if (const int code = ::getaddrinfo(host, port, &hinweise, &liste); code != 0) {
    tSocketFehler = code;
    return Socket();
  }
  Socket socket;
  for (const addrinfo* a = liste; a != nullptr; a = a->ai_next) {
    socket = Socket(merken(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol)));
    if (socket.gueltig() && merken(::connect(fd(socket), a->ai_addr, a->ai_addrlen)) == 0) break;
    socket.schliessen();
  }
  ::freeaddrinfo(liste);
  return socket;
}

int lesbarWarten(Socket& socket, int millisekunden) {
  pollfd p{fd(socket), POLLIN, 0};
  for (;;) {
    const int n = ::poll(&p, 1, millisekunden);
    if (n >= 0 || errno != EINTR) return merken(n) > 0 ? 1 : n;
  }
}

int socketFehler() { return tSocketFehler; }

int systemSocketFehler() { return errno; }

std::string rechnername() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return std::string();
  return name;
}

std::vector<std::string> lokaleAdressen() {
  std::vector<std::string> adressen;
  ifaddrs* liste = nullptr;
  if (::getifaddrs(&liste) != 0) return adressen;
  for (const ifaddrs* a = liste; a != nullptr; a = a->ifa_next) {
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) continue;
    const in_addr ip = reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr;
    if ((ntohl(ip.s_addr) >> 24) == 127) continue;
    char text[INET_ADDRSTRLEN] = {};
    if (::inet_ntop(AF_INET, &ip, text, sizeof text) != nullptr) adressen.emplace_back(text);
  }
  ::freeifaddrs(liste);
  return adressen;
}

}  // namespace plattform
