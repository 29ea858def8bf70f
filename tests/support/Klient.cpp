#include "Klient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

Klient::Klient(int port, std::chrono::milliseconds frist) {
  const auto ende = std::chrono::steady_clock::now() + frist;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  for (;;) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return;
    ::close(fd_);
    fd_ = -1;
    if (std::chrono::steady_clock::now() > ende)
      throw std::runtime_error("cannot connect to port " + std::to_string(port));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

Klient::~Klient() { schliessen(); }

void Klient::schliessen() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void Klient::senden(const std::string& daten) {
  std::size_t gesendet = 0;
  while (gesendet < daten.size()) {
    const ssize_t n = ::send(fd_, daten.data() + gesendet, daten.size() - gesendet, MSG_NOSIGNAL);
    if (n <= 0) throw std::runtime_error("send failed");
    gesendet += static_cast<std::size_t>(n);
  }
}

std::string Klient::empfangen(std::size_t laenge, std::chrono::milliseconds frist) {
  const auto ende = std::chrono::steady_clock::now() + frist;
  std::string daten;
  while (daten.size() < laenge) {
    const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
        ende - std::chrono::steady_clock::now());
    pollfd p{fd_, POLLIN, 0};
    if (rest.count() <= 0 || ::poll(&p, 1, static_cast<int>(rest.count())) <= 0) break;
    char block[4096];
    const ssize_t n = ::recv(fd_, block, sizeof block, 0);
    if (n <= 0) break;
    daten.append(block, static_cast<std::size_t>(n));
  }
  return daten;
}

std::string Klient::alles(std::chrono::milliseconds stille) {
  std::string daten;
  for (;;) {
    std::string mehr = empfangen(1, stille);
    if (mehr.empty()) return daten;
    daten += mehr;
  }
}

std::string Klient::frage(const std::string& anfrage, std::size_t laenge,
                          std::chrono::milliseconds frist) {
  senden(anfrage);
  return empfangen(laenge, frist);
}

bool Klient::geschlossen(std::chrono::milliseconds frist) {
  pollfd p{fd_, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(frist.count())) <= 0) return false;
  char c;
  return ::recv(fd_, &c, 1, MSG_PEEK) == 0;
}

void Klient::zuruecksetzen() {
  linger l{1, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  schliessen();
}
