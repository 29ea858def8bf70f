// The /proc/<pid>/maps line reader with any bytes as a line, and with a
// well-formed line built from the input around a path that ends in
// "Omsi.exe". A match must give the line's own start address and belong to
// a line that maps a file of exactly that bare name; the built line must
// always match.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "Pruefen.h"
#include "platform/linux/MapsZeile.h"

using fuzz::pruefen;
using plattform::maps::basisWennModul;
using plattform::maps::dateiname;

namespace {

constexpr std::string_view kModul = "Omsi.exe";
constexpr std::string_view kGeloescht = " (deleted)";

bool hexZiffer(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The hexadecimal start address before the range's '-': 1 to 16 digits.
std::optional<std::uint64_t> referenzStart(std::string_view zeile) {
  const std::size_t strich = zeile.find('-');
  if (strich == std::string_view::npos || strich == 0 || strich > 16) return std::nullopt;
  for (char c : zeile.substr(0, strich))
    if (!hexZiffer(c)) return std::nullopt;
  return std::strtoull(std::string(zeile.substr(0, strich)).c_str(), nullptr, 16);
}

// Whether the line ends in a path whose last component is `name`, with the
// kernel's " (deleted)" mark and the newline allowed after it.
bool endetMitDatei(std::string_view zeile, std::string_view name) {
  if (zeile.ends_with('\n')) zeile.remove_suffix(1);
  if (zeile.ends_with(kGeloescht)) zeile.remove_suffix(kGeloescht.size());
  return zeile.size() > name.size() && zeile.ends_with(name) &&
         zeile[zeile.size() - name.size() - 1] == '/';
}

void rohePruefen(std::string_view zeile) {
  const std::optional<std::uint64_t> treffer = basisWennModul(zeile, kModul);
  const std::string_view name = dateiname(zeile);
  const std::optional<std::uint64_t> start = referenzStart(zeile);
  if (!name.empty()) {
    pruefen(name.data() >= zeile.data() && name.data() + name.size() <= zeile.data() + zeile.size(),
            "bare name is not a view into the line", zeile);
    pruefen(name.find('/') == std::string_view::npos, "bare name holds a '/'", zeile);
    pruefen(endetMitDatei(zeile, name), "bare name is not the end of the line's path", zeile);
    // Asked for the name it reads, the line matches whenever its start reads.
    pruefen(basisWennModul(zeile, name) == start, "line does not match its own bare name", zeile);
  }
  if (!treffer) return;
  pruefen(start.has_value() && *treffer == *start, "match is not the line's start address", zeile);
  pruefen(name == kModul && endetMitDatei(zeile, kModul), "match for a line that maps no Omsi.exe",
          zeile);
}

std::string hex(std::uint64_t wert, int breite) {
  return fuzz::gedruckt("%0*llx", breite, static_cast<unsigned long long>(wert));
}

// A line as the kernel writes it for a file mapping whose file is Omsi.exe
// in a directory taken from the input (blanks, Wine drive paths, anything
// but a newline).
void gebautePruefen(FuzzedDataProvider& daten) {
  static constexpr const char* kRechte[] = {"r--p", "r-xp", "rw-p", "rw-s", "---p"};
  const std::uint64_t start = daten.ConsumeIntegral<std::uint64_t>();
  const int breite = daten.ConsumeIntegralInRange(1, 16);
  std::string zeile = hex(start, breite) + "-" + hex(start + 0x1000, breite) + " ";
  zeile += kRechte[daten.ConsumeIntegralInRange<std::size_t>(0, std::size(kRechte) - 1)];
  zeile += " " + hex(daten.ConsumeIntegral<std::uint32_t>(), 8) + " 00:2a ";
  zeile += std::to_string(daten.ConsumeIntegralInRange<std::uint64_t>(1, UINT64_MAX));
  zeile += std::string(daten.ConsumeIntegralInRange(1, 30), ' ');
  const bool geloescht = daten.ConsumeBool();
  const bool zeilenende = daten.ConsumeBool();
  std::string verzeichnis = daten.ConsumeRandomLengthString(300);
  for (char& c : verzeichnis)
    if (c == '\n') c = '_';
  zeile += "/" + verzeichnis + "/" + std::string(kModul);
  if (geloescht) zeile += kGeloescht;
  if (zeilenende) zeile += '\n';
  pruefen(basisWennModul(zeile, kModul) == start, "well-formed Omsi.exe line not found", zeile);
  pruefen(dateiname(zeile) == kModul, "well-formed line's bare name is not Omsi.exe", zeile);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t laenge) {
  rohePruefen(std::string_view(reinterpret_cast<const char*>(bytes), laenge));
  FuzzedDataProvider daten(bytes, laenge);
  gebautePruefen(daten);
  return 0;
}
