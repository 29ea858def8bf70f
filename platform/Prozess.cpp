// Opening another process: the ids no system hands out are refused here,
// before the backend asks the system.
#include "platform/Prozess.h"

#include "platform/Fehler.h"
#include "platform/backend/Prozess.h"

namespace plattform {

std::shared_ptr<const Prozess> prozessOeffnen(std::uint32_t pid) {
  if (pid == 0 || pid == 0xFFFFFFFFu) {
    letztenFehlerSetzen(kUngueltigerParameter);
    return nullptr;
  }
  backend::GeoeffneterProzess geoeffnet = backend::prozessOeffnen(pid);
  if (geoeffnet.impl == nullptr) {
    letztenFehlerSetzen(geoeffnet.fehler);
    return nullptr;
  }
  auto prozess = std::make_shared<Prozess>(pid, std::move(geoeffnet.impl));
  prozess->startmarkeSetzen(geoeffnet.startmarke);
  return prozess;
}

}  // namespace plattform
