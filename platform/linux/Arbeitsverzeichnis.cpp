// Autostart entries and user services start in the home folder on Linux,
// which is where the user's files belong: nothing is moved from there. The
// program's own folder is the one the XDG base directories name for a
// program's data.
#include "platform/Arbeitsverzeichnis.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace plattform {

bool arbeitsverzeichnisAusSystemordner() { return false; }

namespace {

std::filesystem::path eigenerOrdner() {
  const char* daten = std::getenv("XDG_DATA_HOME");
  if (daten != nullptr && daten[0] == '/') return std::filesystem::path(daten) / "omsi-server";
  const char* heim = std::getenv("HOME");
  if (heim == nullptr || heim[0] == '\0') return {};
  return std::filesystem::path(heim) / ".local" / "share" / "omsi-server";
}

}  // namespace

bool inEigenenOrdnerWechseln() {
  const std::filesystem::path ordner = eigenerOrdner();
  if (ordner.empty()) return false;
  std::error_code fehler;
  std::filesystem::create_directories(ordner, fehler);
  return ::chdir(ordner.c_str()) == 0;
}

}  // namespace plattform
