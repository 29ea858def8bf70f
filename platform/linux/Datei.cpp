#include "platform/backend/Datei.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/linux/Dateideskriptor.h"

namespace plattform::backend {
namespace {

bool allesSchreiben(int fd, std::string_view inhalt) {
  while (!inhalt.empty()) {
    const ssize_t n = ::write(fd, inhalt.data(), inhalt.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    inhalt.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

bool dateiSchreibenUndSichern(const char* name, std::string_view inhalt) {
  Dateideskriptor datei(::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!datei.gueltig()) return false;
  const bool gut = allesSchreiben(datei.fd(), inhalt) && ::fsync(datei.fd()) == 0;
  // A failing close can be the first report of a failed write.
  return datei.schliessen() && gut;
}

bool dateiUmbenennen(const char* von, const char* nach) { return std::rename(von, nach) == 0; }

void dateiLoeschen(const char* name) { ::unlink(name); }

}  // namespace plattform::backend
