// Autostart entries and user services start in the home folder on Linux,
// which is where the user's files belong: nothing is moved.
#include "platform/Arbeitsverzeichnis.h"

namespace plattform {

bool arbeitsverzeichnisAusSystemordner() { return false; }

}  // namespace plattform
