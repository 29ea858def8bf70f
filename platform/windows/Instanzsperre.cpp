// The mark is a named mutex in the session's Local namespace, so each
// logged-on user (and each session of the same user) has a copy of its own.
// The system closes the handle when its process ends in any way; the name
// lives as long as a handle to it is open.
#include "platform/Instanzsperre.h"

#include <windows.h>

#include <string>

#include "platform/windows/Griff.h"

namespace plattform {

struct Instanzsperre::Impl {
  Griff mutex;
};

Instanzsperre::Instanzsperre(std::string_view name) {
  const std::string voll = "Local\\" + std::string(name);
  Griff mutex(::CreateMutexA(nullptr, FALSE, voll.c_str()));
  const DWORD fehler = ::GetLastError();
  if (!mutex.gueltig()) {
    // A copy started as administrator made it with a security descriptor
    // that lets only administrators open it.
    andereKopie_ = fehler == ERROR_ACCESS_DENIED;
  } else if (fehler == ERROR_ALREADY_EXISTS) {
    andereKopie_ = true;
  } else {
    impl_ = std::make_unique<Impl>(Impl{std::move(mutex)});
  }
}

Instanzsperre::~Instanzsperre() = default;
Instanzsperre::Instanzsperre(Instanzsperre&&) noexcept = default;
Instanzsperre& Instanzsperre::operator=(Instanzsperre&&) noexcept = default;

}  // namespace plattform
