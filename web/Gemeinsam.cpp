#include "web/Gemeinsam.h"

#include <algorithm>
#include <utility>

#include "web/Strom.h"

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// A client on this machine reaches the server through loopback, or under
// one of the machine's own addresses, which is then its own source address
// too. A socket whose ends cannot be told counts as another device's.
bool vonDiesemRechner(const tcp::socket& socket) {
  boost::system::error_code fehler, auchFehler;
  const net::ip::address fern = socket.remote_endpoint(fehler).address();
  const net::ip::address nah = socket.local_endpoint(auchFehler).address();
  if (fehler || auchFehler) return false;
  return fern.is_loopback() || fern == nah;
}

net::ip::address fernVon(const tcp::socket& socket) {
  boost::system::error_code fehler;
  return socket.remote_endpoint(fehler).address();
}

}  // namespace

void Gemeinsam::stroemeAnstossen() {
  std::erase_if(stroeme_, [](const std::weak_ptr<Strom>& s) { return s.expired(); });
  for (const std::weak_ptr<Strom>& schwach : stroeme_)
    if (auto strom = schwach.lock()) strom->anstossen();
}

Anschluss::Anschluss(tcp::socket socket, Gemeinsam& gemeinsam)
    : socket(std::move(socket)),
      fern(fernVon(this->socket)),
      vonDiesemRechner(::vonDiesemRechner(this->socket)),
      gemeinsam_(&gemeinsam) {}

Anschluss::Anschluss(Anschluss&& anderer) noexcept
    : socket(std::move(anderer.socket)),
      fern(anderer.fern),
      vonDiesemRechner(anderer.vonDiesemRechner),
      karte(std::move(anderer.karte)),
      gemeinsam_(std::exchange(anderer.gemeinsam_, nullptr)) {}

Anschluss::~Anschluss() {
  if (gemeinsam_ != nullptr) gemeinsam_->plaetze.release();
}
