#include "files/Beiseite.h"

namespace {

constexpr int kHoechstensNamen = 100;

std::string name(std::string_view stamm, int nummer) {
  std::string n(stamm);
  if (nummer > 1) {
    n += '.';
    n += std::to_string(nummer);
  }
  return n;
}

bool vorhanden(plattform::Dateisystem& dateien, const std::string& name) {
  return dateien.lesen(name.c_str(), 0).has_value();
}

}  // namespace

std::optional<std::string> beiseitelegen(plattform::Dateisystem& dateien, const char* datei,
                                         std::string_view stamm) {
  for (int nummer = 1; nummer <= kHoechstensNamen; ++nummer) {
    std::string ziel = name(stamm, nummer);
    if (dateien.umbenennen(datei, ziel.c_str())) return ziel;
    // The name was free: the folder refused, and will for the next name too.
    if (!vorhanden(dateien, ziel)) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> beiseiteSchreiben(plattform::Dateisystem& dateien,
                                             std::string_view inhalt, std::string_view stamm) {
  for (int nummer = 1; nummer <= kHoechstensNamen; ++nummer) {
    std::string ziel = name(stamm, nummer);
    if (vorhanden(dateien, ziel)) continue;
    if (dateien.ersetzen(ziel.c_str(), inhalt)) return ziel;
    return std::nullopt;
  }
  return std::nullopt;
}
