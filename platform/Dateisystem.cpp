#include "platform/Dateisystem.h"

#include <cstdio>
#include <memory>

#include "platform/Datei.h"

namespace plattform {
namespace {

class Systemdateien final : public Dateisystem {
 public:
  // C's stdio rather than a stream: the file thread looks for its marker
  // every three seconds, mostly in vain, and a stream would set up a buffer
  // and a locale each time just to find nothing there.
  std::optional<std::string> lesen(const char* name, std::size_t hoechstens) override {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> datei(std::fopen(name, "rb"),
                                                                &std::fclose);
    if (datei == nullptr) return std::nullopt;
    std::string inhalt(hoechstens, '\0');
    inhalt.resize(std::fread(inhalt.data(), 1, hoechstens, datei.get()));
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
