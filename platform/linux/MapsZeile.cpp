#include "platform/linux/MapsZeile.h"

namespace plattform::maps {
namespace {

constexpr std::string_view kGeloescht = " (deleted)";

int hexWert(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses the hexadecimal start address up to the '-' of the range field.
std::optional<std::uint64_t> startadresse(std::string_view zeile) {
  std::uint64_t wert = 0;
  std::size_t i = 0;
  for (; i < zeile.size() && zeile[i] != '-'; ++i) {
    int ziffer = hexWert(zeile[i]);
    if (ziffer < 0 || i >= 16) return std::nullopt;
    wert = (wert << 4) | static_cast<std::uint64_t>(ziffer);
  }
  if (i == 0 || i == zeile.size()) return std::nullopt;
  return wert;
}

// Drops `anzahl` space-separated fields and the blanks after them.
std::string_view felderUeberspringen(std::string_view rest, int anzahl) {
  for (int feld = 0; feld < anzahl; ++feld) {
    std::size_t ende = rest.find(' ');
    if (ende == 0 || ende == std::string_view::npos) return {};
    rest.remove_prefix(ende);
    std::size_t text = rest.find_first_not_of(' ');
    rest.remove_prefix(text == std::string_view::npos ? rest.size() : text);
  }
  return rest;
}

}  // namespace

std::string_view dateiname(std::string_view zeile) {
  if (!zeile.empty() && zeile.back() == '\n') zeile.remove_suffix(1);
  // range, permissions, offset, device, inode; the path is all that follows.
  std::string_view pfad = felderUeberspringen(zeile, 5);
  if (pfad.empty() || pfad.front() != '/') return {};
  if (pfad.size() > kGeloescht.size() && pfad.ends_with(kGeloescht)) {
    pfad.remove_suffix(kGeloescht.size());
  }
  return pfad.substr(pfad.rfind('/') + 1);
}

std::optional<std::uint64_t> basisWennModul(std::string_view zeile, std::string_view name) {
  if (name.empty() || dateiname(zeile) != name) return std::nullopt;
  return startadresse(zeile);
}

}  // namespace plattform::maps
