// Opening another process and finding its modules: the ids no system hands
// out, and the empty name, are refused here before the backend asks the
// system.
#include "platform/Prozess.h"

#include "platform/Fehler.h"
#include "platform/backend/Prozess.h"

namespace plattform {
namespace {

bool gibtEsNie(std::uint32_t pid) { return pid == 0 || pid == 0xFFFFFFFFu; }

}  // namespace

std::shared_ptr<const Prozess> prozessOeffnen(std::uint32_t pid) {
  if (gibtEsNie(pid)) {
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

std::uint64_t modulBasis(std::string_view modulName, std::uint32_t pid) {
  if (modulName.empty() || gibtEsNie(pid)) return 0;
  return backend::modulBasis(modulName, pid);
}

}  // namespace plattform
