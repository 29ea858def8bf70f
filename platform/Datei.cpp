// Replacing a file whole: a temporary file beside it, flushed to the disk,
// then moved over the old one in one step.
#include "platform/Datei.h"

#include <string>

#include "platform/backend/Datei.h"

namespace plattform {
namespace {

bool keinName(const char* name) { return name == nullptr || *name == '\0'; }

}  // namespace

bool dateiErsetzen(const char* name, std::string_view inhalt) {
  if (keinName(name)) return false;
  const std::string temp = std::string(name) + ".neu";
  if (backend::dateiSchreibenUndSichern(temp.c_str(), inhalt) &&
      backend::dateiUmbenennen(temp.c_str(), name)) {
    return true;
  }
  backend::dateiLoeschen(temp.c_str());
  return false;
}

bool dateiNeuBenennen(const char* alt, const char* neu) {
  if (keinName(alt) || keinName(neu)) return false;
  return backend::dateiNeuBenennen(alt, neu);
}

}  // namespace plattform
