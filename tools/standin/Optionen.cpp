#include "Optionen.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "Arbeitsverzeichnis.h"

namespace standin {
namespace {

constexpr std::uint64_t kSeite = 0x1000;
constexpr std::uint64_t kKleinsteBasis = 0x10000;
// The image must end below 4 GiB: every pointer in it is 32 bits wide.
constexpr std::uint64_t kGrenze = 0x100000000ull - 0x470000;

void hilfeZeigen() {
  std::fputs(
      "omsi-standin [--basis 0xADR] [--titel TEXT] [--modul NAME] [--ohne-fenster]\n"
      "             [--geschuetzt] [--fahren [--tempo N]]\n"
      "Stands in for the bus simulator: an \"Omsi.exe\" image in memory, an\n"
      "X11 window, and a line protocol on stdin/stdout (see README.md).\n",
      stderr);
}

std::optional<std::uint32_t> basisLesen(const char* text) {
  errno = 0;
  char* ende = nullptr;
  const unsigned long long wert = std::strtoull(text, &ende, 0);
  if (errno != 0 || ende == text || *ende != '\0' || wert % kSeite != 0 || wert < kKleinsteBasis ||
      wert > kGrenze) {
    std::fprintf(stderr,
                 "omsi-standin: --basis %s: need a page-aligned address from "
                 "0x10000 to 0x%llx\n",
                 text, static_cast<unsigned long long>(kGrenze));
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(wert);
}

}  // namespace

std::optional<Optionen> optionenLesen(int argc, char** argv) {
  Optionen o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hatWert = i + 1 < argc;
    if (arg == "--basis" && hatWert) {
      const auto basis = basisLesen(argv[++i]);
      if (!basis) return std::nullopt;
      o.basis = *basis;
    } else if (arg == "--titel" && hatWert) {
      o.titel = argv[++i];
    } else if (arg == "--modul" && hatWert) {
      o.modul = argv[++i];
      if (!dateinameGueltig(o.modul)) {
        std::fprintf(stderr, "omsi-standin: --modul %s: need a bare file name\n", o.modul.c_str());
        return std::nullopt;
      }
    } else if (arg == "--ohne-fenster") {
      o.fenster = false;
    } else if (arg == "--geschuetzt") {
      o.geschuetzt = true;
    } else if (arg == "--fahren") {
      o.fahren = true;
    } else if (arg == "--tempo" && hatWert) {
      char* ende = nullptr;
      const long tempo = std::strtol(argv[++i], &ende, 10);
      if (*ende != '\0' || tempo < 1 || tempo > 1000) {
        std::fprintf(stderr, "omsi-standin: --tempo %s: need a whole number from 1 to 1000\n",
                     argv[i]);
        return std::nullopt;
      }
      o.tempo = static_cast<unsigned>(tempo);
    } else {
      if (arg != "--hilfe" && arg != "--help") {
        std::fprintf(stderr, "omsi-standin: unknown or incomplete option %s\n", argv[i]);
      }
      hilfeZeigen();
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace standin
