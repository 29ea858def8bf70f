// Sockets on Windows: Winsock 2, started for as long as a Netzbibliothek
// lives. Socket handles are unsigned values; INVALID_SOCKET is all ones and
// so equals Socket::kKeiner.
#include "platform/Netz.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>

namespace plattform {
namespace {

thread_local int tSocketFehler = 0;

static_assert(static_cast<std::intptr_t>(INVALID_SOCKET) == Socket::kKeiner);

SOCKET s(const Socket& socket) { return static_cast<SOCKET>(socket.griff()); }

// Notes the thread's Winsock error when `fehlgeschlagen`; returns it unchanged.
bool merken(bool fehlgeschlagen) {
  if (fehlgeschlagen) tSocketFehler = ::WSAGetLastError();
  return fehlgeschlagen;
}

Socket neu(SOCKET roh) {
  merken(roh == INVALID_SOCKET);
  return Socket(static_cast<std::intptr_t>(roh));
}

// Winsock counts in int; longer buffers are served in parts by the callers.
int begrenzt(std::size_t laenge) {
  return laenge > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(laenge);
}

}  // namespace

struct Adressliste::Impl {
  addrinfo* liste = nullptr;
  ~Impl() {
    if (liste != nullptr) ::freeaddrinfo(liste);
  }
};

Netzbibliothek::Netzbibliothek() {
  WSADATA daten;
  ergebnis_ = ::WSAStartup(MAKEWORD(2, 2), &daten);
}

Netzbibliothek::~Netzbibliothek() {
  if (ergebnis_ == 0) ::WSACleanup();
}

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
  if (griff_ != kKeiner) ::closesocket(static_cast<SOCKET>(griff_));
  griff_ = kKeiner;
}

Socket socketOeffnen(const Adressliste& liste) {
  const addrinfo* a = liste.impl()->liste;
  return neu(::socket(a->ai_family, a->ai_socktype, a->ai_protocol));
}

int binden(Socket& socket, const Adressliste& liste) {
  // On Windows SO_REUSEADDR would let another program bind the same port
  // and take our clients; exclusive use keeps it ours. A port left only
  // with closed connections can still be bound at once.
  const BOOL an = TRUE;
  ::setsockopt(s(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&an),
               sizeof an);
  const addrinfo* a = liste.impl()->liste;
  return merken(::bind(s(socket), a->ai_addr, static_cast<int>(a->ai_addrlen)) != 0) ? -1 : 0;
}

int sendepufferSetzen(Socket& socket, int bytes) {
  return merken(::setsockopt(s(socket), SOL_SOCKET, SO_SNDBUF,
                             reinterpret_cast<const char*>(&bytes), sizeof bytes) != 0)
             ? -1
             : 0;
}

int sofortSenden(Socket& socket) {
  const BOOL an = TRUE;
  return merken(::setsockopt(s(socket), IPPROTO_TCP, TCP_NODELAY,
                             reinterpret_cast<const char*>(&an), sizeof an) != 0)
             ? -1
             : 0;
}

int lauschen(Socket& socket) { return merken(::listen(s(socket), SOMAXCONN) != 0) ? -1 : 0; }

Socket annehmen(Socket& lauscher) { return neu(::accept(s(lauscher), nullptr, nullptr)); }

long empfangen(Socket& socket, char* puffer, std::size_t laenge) {
  const int n = ::recv(s(socket), puffer, begrenzt(laenge), 0);
  return merken(n == SOCKET_ERROR) ? -1 : n;
}

long senden(Socket& socket, const char* daten, std::size_t laenge) {
  const int n = ::send(s(socket), daten, begrenzt(laenge), 0);
  return merken(n == SOCKET_ERROR) ? -1 : n;
}

int sendeseiteSchliessen(Socket& socket) {
  return merken(::shutdown(s(socket), SD_SEND) != 0) ? -1 : 0;
}

Socket verbinden(const char* host, const char* port) {
  addrinfo hinweise{};
  hinweise.ai_family = AF_UNSPEC;
  hinweise.ai_socktype = SOCK_STREAM;
  hinweise.ai_protocol = IPPROTO_TCP;
  addrinfo* liste = nullptr;
  if (const int code = ::getaddrinfo(host, port, &hinweise, &liste); code != 0) {
    tSocketFehler = code;
    return Socket();
  }
  Socket socket;
  for (const addrinfo* a = liste; a != nullptr; a = a->ai_next) {
    socket = neu(::socket(a->ai_family, a->ai_socktype, a->ai_protocol));
    if (socket.gueltig() &&
        !merken(::connect(s(socket), a->ai_addr, static_cast<int>(a->ai_addrlen)) != 0)) {
      break;
    }
    socket.schliessen();
  }
  ::freeaddrinfo(liste);
  return socket;
}

int lesbarWarten(Socket& socket, int millisekunden) {
  fd_set lesbar;
  FD_ZERO(&lesbar);
  FD_SET(s(socket), &lesbar);
  timeval frist{millisekunden / 1000, (millisekunden % 1000) * 1000};
  const int n = ::select(0, &lesbar, nullptr, nullptr, millisekunden < 0 ? nullptr : &frist);
  if (merken(n == SOCKET_ERROR)) return -1;
  return n > 0 ? 1 : 0;
}

int socketFehler() { return tSocketFehler; }

int systemSocketFehler() { return ::WSAGetLastError(); }

std::string rechnername() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return std::string();
  return name;
}

// The addresses the machine's own name resolves to: every IPv4 address of
// its adapters, without a further library.
std::vector<std::string> lokaleAdressen() {
  std::vector<std::string> adressen;
  const std::string name = rechnername();
  addrinfo hinweise{};
  hinweise.ai_family = AF_INET;
  addrinfo* liste = nullptr;
  if (name.empty() || ::getaddrinfo(name.c_str(), nullptr, &hinweise, &liste) != 0) return adressen;
  for (const addrinfo* a = liste; a != nullptr; a = a->ai_next) {
    const in_addr ip = reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr;
    if ((ntohl(ip.s_addr) >> 24) == 127) continue;
    char text[INET_ADDRSTRLEN] = {};
    if (::inet_ntop(AF_INET, &ip, text, sizeof text) == nullptr) continue;
    if (std::find(adressen.begin(), adressen.end(), text) == adressen.end())
      adressen.emplace_back(text);
  }
  ::freeaddrinfo(liste);
  return adressen;
}

}  // namespace plattform
