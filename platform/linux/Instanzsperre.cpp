// The mark is a name bound in the abstract Unix socket namespace: the kernel
// frees it with the last descriptor, so a killed copy leaves nothing behind,
// and no file is needed for it. That namespace belongs to the network
// namespace, the same scope as port 4041: a copy in another one is as
// separate as one on another machine. The user id in the name keeps the
// copies of different users apart.
#include "platform/backend/Instanzsperre.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>

#include "platform/linux/Dateideskriptor.h"

namespace plattform {

struct Instanzsperre::Impl {
  Dateideskriptor name;
};

void Instanzsperre::ImplFreigabe::operator()(Impl* impl) const { delete impl; }

Instanzsperre::ImplZeiger backend::instanzsperreNehmen(std::string_view name, bool& andereKopie) {
  Dateideskriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.gueltig()) return nullptr;
  const std::string voll = std::string(name) + "-" + std::to_string(::getuid());
  sockaddr_un adresse{};
  adresse.sun_family = AF_UNIX;
  // A leading zero byte puts the name in the abstract namespace; its length
  // is given by the address length, not by a terminator.
  const std::size_t laenge = std::min(voll.size(), sizeof adresse.sun_path - 1);
  voll.copy(adresse.sun_path + 1, laenge);
  const auto adresslaenge = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + laenge);
  if (::bind(fd.fd(), reinterpret_cast<const sockaddr*>(&adresse), adresslaenge) != 0) {
    andereKopie = errno == EADDRINUSE;
    return nullptr;
  }
  return Instanzsperre::ImplZeiger(new Instanzsperre::Impl{std::move(fd)});
}

}  // namespace plattform
