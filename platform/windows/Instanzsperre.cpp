// The mark is a named mutex in the session's Local namespace, so each
// logged-on user (and each session of the same user) has a copy of its own.
// The system closes the handle when its process ends in any way; the name
// lives as long as a handle to it is open.
#include "platform/backend/Instanzsperre.h"

#include <windows.h>

#include <string>

#include "platform/windows/Griff.h"

namespace plattform {

struct Instanzsperre::Impl {
  Griff mutex;
};

void Instanzsperre::ImplFreigabe::operator()(Impl* impl) const { delete impl; }

Instanzsperre::ImplZeiger backend::instanzsperreNehmen(std::string_view name, bool& andereKopie) {
  const std::string voll = "Local\\" + std::string(name);
  Griff mutex(::CreateMutexA(nullptr, FALSE, voll.c_str()));
  const DWORD fehler = ::GetLastError();
  if (!mutex.gueltig()) {
    // A copy started as administrator made it with a security descriptor
    // that lets only administrators open it.
    andereKopie = fehler == ERROR_ACCESS_DENIED;
    return nullptr;
  }
  if (fehler == ERROR_ALREADY_EXISTS) {
    andereKopie = true;
    return nullptr;
  }
  return Instanzsperre::ImplZeiger(new Instanzsperre::Impl{std::move(mutex)});
}

}  // namespace plattform
