// Replacing a file whole: a temporary file beside it, flushed to the disk,
// then moved over the old one in one step.
#include "platform/Datei.h"

#include <string>

#include "platform/backend/Datei.h"

namespace plattform {

bool dateiErsetzen(const char* name, std::string_view inhalt) {
  if (name == nullptr || *name == '\0') return false;
  const std::string temp = std::string(name) + ".neu";
  if (backend::dateiSchreibenUndSichern(temp.c_str(), inhalt) &&
      backend::dateiUmbenennen(temp.c_str(), name)) {
    return true;
  }
  backend::dateiLoeschen(temp.c_str());
  return false;
}

}  // namespace plattform
