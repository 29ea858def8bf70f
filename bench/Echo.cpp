#include "Echo.h"

#include <chrono>
#include <stdexcept>
#include <vector>

EchoServer::EchoServer(const std::string& port) {
  plattform::Adressliste adressen;
  if (plattform::aufloesen(port.c_str(), adressen) != 0) throw std::runtime_error("resolve");
  lauscher_ = plattform::socketOeffnen(adressen);
  if (plattform::binden(lauscher_, adressen) != 0 || plattform::lauschen(lauscher_) != 0)
    throw std::runtime_error("echo server cannot listen on " + port);
  faden_ = std::thread([this] {
    std::vector<char> puffer(1024);
    for (;;) {
      plattform::Socket klient = plattform::annehmen(lauscher_);
      for (;;) {
        const long n = plattform::empfangen(klient, puffer.data(), puffer.size());
        if (n <= 0) break;
        plattform::senden(klient, puffer.data(), static_cast<std::size_t>(n));
      }
    }
  });
}

EchoServer::~EchoServer() { faden_.detach(); }

VielfachEcho::VielfachEcho(const std::string& port) {
  plattform::Adressliste adressen;
  if (plattform::aufloesen(port.c_str(), adressen) != 0) throw std::runtime_error("resolve");
  lauscher_ = plattform::socketOeffnen(adressen);
  if (plattform::binden(lauscher_, adressen) != 0 || plattform::lauschen(lauscher_) != 0)
    throw std::runtime_error("echo server cannot listen on " + port);
  faden_ = std::thread([this] {
    for (;;) {
      plattform::Socket klient = plattform::annehmen(lauscher_);
      if (!klient.gueltig()) continue;
      std::thread([klient = std::move(klient)]() mutable {
        std::vector<char> puffer(1024);
        for (;;) {
          const long n = plattform::empfangen(klient, puffer.data(), puffer.size());
          if (n <= 0) break;
          plattform::senden(klient, puffer.data(), static_cast<std::size_t>(n));
        }
      }).detach();
    }
  });
}

VielfachEcho::~VielfachEcho() { faden_.detach(); }

bool rundreise(plattform::Socket& socket, const std::string& anfrage, std::size_t antwortLaenge) {
  if (plattform::senden(socket, anfrage.data(), anfrage.size()) !=
      static_cast<long>(anfrage.size()))
    return false;
  char puffer[4096];
  std::size_t erhalten = 0;
  while (erhalten < antwortLaenge) {
    const long n = plattform::empfangen(socket, puffer, sizeof puffer);
    if (n <= 0) return false;
    erhalten += static_cast<std::size_t>(n);
  }
  return true;
}

plattform::Socket verbindenMitGeduld(const std::string& port) {
  for (int versuch = 0; versuch < 250; ++versuch) {
    plattform::Socket socket = plattform::verbinden("127.0.0.1", port.c_str());
    if (socket.gueltig()) return socket;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  throw std::runtime_error("nothing listens on port " + port);
}
