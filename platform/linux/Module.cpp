// Finding a module's base address in /proc/<pid>/maps. The listing is
// sorted by address, so the first line that maps the file is its lowest
// mapping; reading stops there instead of taking in thousands of lines.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "platform/backend/Prozess.h"
#include "platform/linux/Dateideskriptor.h"
#include "platform/linux/MapsZeile.h"

namespace plattform {
namespace {

// Longer than any line the kernel writes for a path of PATH_MAX bytes; a
// longer line (a path full of escaped characters) is skipped.
constexpr std::size_t kPuffer = 8192;

Dateideskriptor mapsOeffnen(std::uint32_t pid) {
  std::string pfad = "/proc/" + std::to_string(pid) + "/maps";
  return Dateideskriptor(::open(pfad.c_str(), O_RDONLY | O_CLOEXEC));
}

ssize_t lesen(int fd, char* ziel, std::size_t laenge) {
  ssize_t n;
  do {
    n = ::read(fd, ziel, laenge);
  } while (n < 0 && errno == EINTR);
  return n;
}

// Feeds each line of `fd` to `pruefen` until it returns a value.
template <typename Pruefen>
std::optional<std::uint64_t> zeilenweise(int fd, Pruefen pruefen) {
  std::array<char, kPuffer> puffer;
  std::size_t belegt = 0;
  bool ueberlang = false;  // dropping the rest of a line that did not fit
  for (;;) {
    ssize_t n = lesen(fd, puffer.data() + belegt, puffer.size() - belegt);
    if (n <= 0) {  // end of the listing, or the process went away
      if (belegt == 0 || ueberlang) return std::nullopt;
      return pruefen(std::string_view(puffer.data(), belegt));
    }
    belegt += static_cast<std::size_t>(n);
    std::size_t anfang = 0;
    while (auto* nl =
               static_cast<char*>(std::memchr(puffer.data() + anfang, '\n', belegt - anfang))) {
      std::size_t ende = static_cast<std::size_t>(nl - puffer.data());
      std::string_view zeile(puffer.data() + anfang, ende - anfang);
      if (!ueberlang) {
        if (auto treffer = pruefen(zeile)) return treffer;
      }
      ueberlang = false;
      anfang = ende + 1;
    }
    std::memmove(puffer.data(), puffer.data() + anfang, belegt - anfang);
    belegt -= anfang;
    if (belegt == puffer.size()) {
      ueberlang = true;
      belegt = 0;
    }
  }
}

}  // namespace

std::uint64_t backend::modulBasis(std::string_view modulName, std::uint32_t pid) {
  // No pid_t holds a larger one.
  if (pid > static_cast<std::uint32_t>(INT_MAX)) return 0;
  Dateideskriptor datei = mapsOeffnen(pid);
  if (!datei.gueltig()) return 0;
  auto basis = zeilenweise(datei.fd(), [modulName](std::string_view zeile) {
    return maps::basisWennModul(zeile, modulName);
  });
  return basis.value_or(0);
}

}  // namespace plattform
