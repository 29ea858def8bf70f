#include "Echo.h"

#include <chrono>
#include <stdexcept>
#include <vector>

namespace {

// A socket listening on `port` of every IPv4 address; throws when it cannot.
plattform::Socket lauschenAuf(const std::string& port) {
  plattform::Adressliste adressen;
  if (plattform::aufloesen(port.c_str(), adressen) != 0) throw std::runtime_error("resolve");
  plattform::Socket lauscher = plattform::socketOeffnen(adressen);
  if (plattform::binden(lauscher, adressen) != 0 || plattform::lauschen(lauscher) != 0)
    throw std::runtime_error("echo server cannot listen on " + port);
  return lauscher;
}

// Sends back whatever the client sends, until it leaves.
void zurueckSenden(plattform::Socket& klient) {
  std::vector<char> puffer(1024);
  for (;;) {
    const long n = plattform::empfangen(klient, puffer.data(), puffer.size());
    if (n <= 0) return;
    plattform::senden(klient, puffer.data(), static_cast<std::size_t>(n));
  }
}

}  // namespace

EchoServer::EchoServer(const std::string& port) {
  lauscher_ = lauschenAuf(port);
  faden_ = std::thread([this] {
    for (;;) {
      plattform::Socket klient = plattform::annehmen(lauscher_);
      zurueckSenden(klient);
    }
  });
}

EchoServer::~EchoServer() { faden_.detach(); }

VielfachEcho::VielfachEcho(const std::string& port) {
  lauscher_ = lauschenAuf(port);
  faden_ = std::thread([this] {
    for (;;) {
      plattform::Socket klient = plattform::annehmen(lauscher_);
      if (!klient.gueltig()) continue;
      std::thread([klient = std::move(klient)]() mutable { zurueckSenden(klient); }).detach();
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
