// Enabling a privilege in this program's own token: the checks and the
// last-error code here, the token's system calls in the backend.
#include "platform/Fehler.h"
#include "platform/Prozess.h"
#include "platform/backend/Prozess.h"

namespace plattform {

Zugriffstoken eigenesTokenOeffnen() {
  std::uint32_t fehler = 0;
  Zugriffstoken::ImplZeiger impl = backend::eigenesTokenOeffnen(fehler);
  if (impl == nullptr) letztenFehlerSetzen(fehler);
  return Zugriffstoken(std::move(impl));
}

int privilegSetzen(const Zugriffstoken& token, const char* name, int an) {
  if (name == nullptr) return 0;
  // An unknown name is looked at before the token, and leaves the code alone.
  const std::optional<backend::Privileg> privileg = backend::privilegSuchen(name);
  if (!privileg) return 0;
  std::uint32_t fehler = kUngueltigerGriff;
  if (token.offen()) fehler = backend::privilegSetzen(*token.impl(), *privileg, an != 0);
  if (fehler == 0) return 1;
  letztenFehlerSetzen(fehler);
  return 0;
}

}  // namespace plattform
