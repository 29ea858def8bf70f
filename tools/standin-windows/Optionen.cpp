#include "Optionen.h"

#include <cstdio>
#include <string_view>

namespace standin {

std::optional<Optionen> optionenLesen(int argc, char** argv) {
  Optionen o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--titel" && i + 1 < argc) {
      o.titel = argv[++i];
    } else if (arg == "--ohne-fenster") {
      o.fenster = false;
    } else if (arg == "--fahren") {
      o.fahren = true;
    } else {
      std::fprintf(stderr,
                   "Omsi.exe: unknown option %s\n"
                   "Omsi.exe [--titel TEXT] [--ohne-fenster] [--fahren]\n",
                   argv[i]);
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace standin
