#include "core/Ports.h"

#include <mutex>

#include "core/Hinweise.h"

namespace {

std::mutex sperre;
Portlage lagen[2];

Portlage& lage(Portrolle rolle) { return lagen[rolle == Portrolle::Befehle ? 0 : 1]; }

Hinweisart art(Portrolle rolle) {
  return rolle == Portrolle::Befehle ? Hinweisart::BefehlsportBelegt : Hinweisart::WebportBelegt;
}

}  // namespace

void portGebunden(Portrolle rolle, int port) {
  {
    const std::lock_guard<std::mutex> halten(sperre);
    lage(rolle) = Portlage{port, true, {}, 0, {}};
  }
  hinweisAufheben(art(rolle));
}

void portNichtGebunden(Portrolle rolle, int port, const char* operation, int code,
                       const std::string& text, std::uint32_t inhaberPid,
                       const std::string& inhaber) {
  const std::string fehler =
      std::string(operation) + ": " + text + " (" + std::to_string(code) + ")";
  {
    const std::lock_guard<std::mutex> halten(sperre);
    lage(rolle) = Portlage{port, false, fehler, inhaberPid, inhaber};
  }
  hinweisSetzen(art(rolle), Hinweisangaben::mit(std::to_string(port), fehler, inhaberPid,
                                                inhaber.empty() ? "?" : inhaber));
}

Portlage portlage(Portrolle rolle) {
  const std::lock_guard<std::mutex> halten(sperre);
  return lage(rolle);
}
