// The page files under web/seiten/, embedded into the program when it is
// built: the program needs no files beside it and loads nothing from the
// internet.
#pragma once

#include <cstddef>
#include <string_view>

struct Seite {
  std::string_view pfad;  // the URL path it is served under
  std::string_view typ;   // its content type
  std::string_view inhalt;
};

// Every embedded file. Generated at build time from the files themselves.
extern const Seite kSeiten[];
extern const std::size_t kSeitenAnzahl;
