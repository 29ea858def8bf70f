#include "platform/Dateisystem.h"

#include <cstdio>
#include <fstream>

#include "platform/Datei.h"

namespace plattform {
namespace {

class Systemdateien final : public Dateisystem {
 public:
  std::optional<std::string> lesen(const char* name, std::size_t hoechstens) override {
    std::ifstream datei(name, std::ios::binary);
    if (!datei) return std::nullopt;
    std::string inhalt(hoechstens, '\0');
    datei.read(inhalt.data(), static_cast<std::streamsize>(hoechstens));
    inhalt.resize(static_cast<std::size_t>(datei.gcount()));
    return inhalt;
  }
  bool ersetzen(const char* name, std::string_view inhalt) override {
    return dateiErsetzen(name, inhalt);
  }
  bool anlegen(const char* name) override {
    std::FILE* datei = std::fopen(name, "w");
    return datei != nullptr && std::fclose(datei) == 0;
  }
  bool loeschen(const char* name) override { return std::remove(name) == 0; }
  bool umbenennen(const char* alt, const char* neu) override { return dateiNeuBenennen(alt, neu); }
};

}  // namespace

Dateisystem& Dateisystem::standard() {
  static Systemdateien dateien;
  return dateien;
}

}  // namespace plattform
