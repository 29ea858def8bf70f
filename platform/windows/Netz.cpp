// Sockets on Windows: Winsock 2, started for as long as a Netzbibliothek
// lives. Socket handles are unsigned values; INVALID_SOCKET is all ones and
// so equals Socket::kKeiner, and SOCKET_ERROR is negative.
#include "platform/Netz.h"

#include <winsock2.h>
// winsock2.h first: mstcpip.h builds on it.
#include <mstcpip.h>
#include <ws2tcpip.h>

#include <iterator>
#include <string>

#include "platform/backend/Netz.h"
#include "platform/windows/Utf8.h"

namespace plattform::backend {
namespace {

static_assert(static_cast<std::intptr_t>(INVALID_SOCKET) == Socket::kKeiner);
static_assert(sizeof(SOCKADDR_STORAGE) <= sizeof(Adresse::bytes));

SOCKET s(std::intptr_t griff) { return static_cast<SOCKET>(griff); }

const sockaddr* systemAdresse(const Adresse& adresse) {
  return reinterpret_cast<const sockaddr*>(adresse.bytes.data());
}

}  // namespace

int bibliothekStarten() {
  WSADATA daten;
  return ::WSAStartup(MAKEWORD(2, 2), &daten);
}

void bibliothekBeenden() { ::WSACleanup(); }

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
  return static_cast<std::intptr_t>(::socket(adresse.familie, adresse.typ, adresse.protokoll));
}

void socketSchliessen(std::intptr_t griff) { ::closesocket(s(griff)); }

int binden(std::intptr_t griff, const Adresse& adresse) {
  // On Windows SO_REUSEADDR would let another program bind the same port
  // and take our clients; exclusive use keeps it ours. A port left only
  // with closed connections can still be bound at once.
  const BOOL an = TRUE;
  ::setsockopt(s(griff), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&an),
               sizeof an);
  return ::bind(s(griff), systemAdresse(adresse), static_cast<int>(adresse.laenge));
}

int sendepufferSetzen(std::intptr_t griff, int bytes) {
  return ::setsockopt(s(griff), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&bytes),
                      sizeof bytes);
}

int sofortSenden(std::intptr_t griff) {
  const BOOL an = TRUE;
  return ::setsockopt(s(griff), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&an),
                      sizeof an);
}

// Windows sends ten probes, a number it does not let be changed before
// version 1703, and has no limit for unacknowledged data short of its own
// retransmission rules; the interval is chosen for ten.
int keepAliveSetzen(std::intptr_t griff, int leerlaufMs, int abstandMs, int, int) {
  tcp_keepalive werte{};
  werte.onoff = 1;
  werte.keepalivetime = static_cast<ULONG>(leerlaufMs);
  werte.keepaliveinterval = static_cast<ULONG>(abstandMs);
  DWORD erhalten = 0;
  return ::WSAIoctl(s(griff), SIO_KEEPALIVE_VALS, &werte, sizeof werte, nullptr, 0, &erhalten,
                    nullptr, nullptr);
}

int sendefristSetzen(std::intptr_t griff, int millisekunden) {
  const DWORD frist = static_cast<DWORD>(millisekunden);
  return ::setsockopt(s(griff), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&frist),
                      sizeof frist);
}

int verbinden(std::intptr_t griff, const Adresse& adresse) {
  return ::connect(s(griff), systemAdresse(adresse), static_cast<int>(adresse.laenge));
}

int lauschen(std::intptr_t griff) { return ::listen(s(griff), SOMAXCONN); }

std::intptr_t annehmen(std::intptr_t lauscher) {
  return static_cast<std::intptr_t>(::accept(s(lauscher), nullptr, nullptr));
}

long empfangen(std::intptr_t griff, char* puffer, int laenge) {
  return ::recv(s(griff), puffer, laenge, 0);
}

long senden(std::intptr_t griff, const char* daten, int laenge) {
  return ::send(s(griff), daten, laenge, 0);
}

int sendeseiteSchliessen(std::intptr_t griff) { return ::shutdown(s(griff), SD_SEND); }

int lesbarWarten(std::intptr_t griff, int millisekunden) {
  fd_set lesbar;
  FD_ZERO(&lesbar);
  FD_SET(s(griff), &lesbar);
  timeval frist{millisekunden / 1000, (millisekunden % 1000) * 1000};
  const int n = ::select(0, &lesbar, nullptr, nullptr, millisekunden < 0 ? nullptr : &frist);
  return n > 0 ? 1 : n;
}

// Winsock sets no limit of its own on the number of sockets.
long descriptorenErlauben(long anzahl) { return anzahl; }

namespace {

// The name in Unicode: the ANSI gethostname gives "J\xFCrgen-PC" in the
// system's code page for a PC named "Jürgen-PC".
std::wstring rechnernameBreit() {
  wchar_t name[256] = {};
  DWORD laenge = static_cast<DWORD>(std::size(name));
  if (!::GetComputerNameExW(ComputerNameDnsHostname, name, &laenge)) return std::wstring();
  return std::wstring(name, laenge);
}

}  // namespace

std::string rechnernameLesen() { return utf8(rechnernameBreit()); }

// The addresses the machine's own name resolves to: every IPv4 address of
// its adapters, without a further library.
std::vector<std::uint32_t> ipv4Adressen() {
  std::vector<std::uint32_t> adressen;
  const std::wstring name = rechnernameBreit();
  if (name.empty()) return adressen;
  ADDRINFOW hinweise{};
  hinweise.ai_family = AF_INET;
  ADDRINFOW* liste = nullptr;
  if (::GetAddrInfoW(name.c_str(), nullptr, &hinweise, &liste) != 0) return adressen;
  for (const ADDRINFOW* a = liste; a != nullptr; a = a->ai_next) {
    adressen.push_back(ntohl(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr));
  }
  ::FreeAddrInfoW(liste);
  return adressen;
}

}  // namespace plattform::backend
