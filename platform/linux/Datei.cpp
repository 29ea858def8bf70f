#include "platform/backend/Datei.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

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

// The folder of `name` on the disk: a rename is a change of the folder, and
// only the folder's own fsync makes it survive a power cut. File systems
// that cannot sync a folder say so; the rename has happened all the same.
void ordnerSichern(const char* name) {
  const std::string_view pfad(name);
  const std::size_t schraeg = pfad.rfind('/');
  const std::string ordner = schraeg == std::string_view::npos ? "."
                             : schraeg == 0                    ? "/"
                                            : std::string(pfad.substr(0, schraeg));
  const Dateideskriptor fd(::open(ordner.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.gueltig()) ::fsync(fd.fd());
}

}  // namespace

Neuanlage dateiNeuSchreibenUndSichern(const char* name, std::string_view inhalt) {
  Dateideskriptor datei(::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (!datei.gueltig()) return errno == EEXIST ? Neuanlage::vorhanden : Neuanlage::gescheitert;
  const bool gut = allesSchreiben(datei.fd(), inhalt) && ::fsync(datei.fd()) == 0;
  // A failing close can be the first report of a failed write.
  return datei.schliessen() && gut ? Neuanlage::geschrieben : Neuanlage::gescheitert;
}

bool dateiUmbenennen(const char* von, const char* nach) {
  if (std::rename(von, nach) != 0) return false;
  ordnerSichern(nach);
  return true;
}

bool dateiNeuBenennen(const char* alt, const char* neu) {
  if (::renameat2(AT_FDCWD, alt, AT_FDCWD, neu, RENAME_NOREPLACE) == 0) return true;
  // File systems without the flag (some network and FUSE ones): look first.
  // Only this program names these files, so nothing comes in between.
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
  if (::access(neu, F_OK) == 0 || errno != ENOENT) return false;
  return std::rename(alt, neu) == 0;
}

void dateiLoeschen(const char* name) { ::unlink(name); }

}  // namespace plattform::backend
