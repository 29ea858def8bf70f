// This program's own access token and its privileges.
#include <windows.h>

#include "platform/Fehler.h"
#include "platform/Prozess.h"
#include "platform/windows/Griff.h"

namespace plattform {

struct Zugriffstoken::Impl {
  Griff griff;
};

namespace {

constexpr DWORD kTokenRechte = TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY;

TOKEN_PRIVILEGES einPrivileg(LUID luid, int an) {
  TOKEN_PRIVILEGES tp{};
  tp.PrivilegeCount = 1;
  tp.Privileges[0].Luid = luid;
  tp.Privileges[0].Attributes = an != 0 ? SE_PRIVILEGE_ENABLED : 0;
  return tp;
}

}  // namespace

Zugriffstoken::Zugriffstoken(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Zugriffstoken::~Zugriffstoken() = default;
Zugriffstoken::Zugriffstoken(Zugriffstoken&&) noexcept = default;
Zugriffstoken& Zugriffstoken::operator=(Zugriffstoken&&) noexcept = default;

Zugriffstoken eigenesTokenOeffnen() {
  HANDLE h = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), kTokenRechte, &h)) {
    letztenFehlerSetzen(::GetLastError());
    return Zugriffstoken(nullptr);
  }
  auto impl = std::make_unique<Zugriffstoken::Impl>();
  impl->griff = Griff(h);
  return Zugriffstoken(std::move(impl));
}

int privilegSetzen(const Zugriffstoken& token, const char* name, int an) {
  LUID luid{};
  if (name == nullptr || !::LookupPrivilegeValueA(nullptr, name, &luid)) return 0;
  if (!token.offen()) {
    letztenFehlerSetzen(kUngueltigerGriff);
    return 0;
  }
  TOKEN_PRIVILEGES tp = einPrivileg(luid, an);
  if (!::AdjustTokenPrivileges(token.impl()->griff.h(), FALSE, &tp, sizeof tp, nullptr,
                               nullptr)) {
    letztenFehlerSetzen(::GetLastError());
    return 0;
  }
  // The call succeeds even when the privilege is not held; only the
  // thread's error code tells.
  if (::GetLastError() == ERROR_NOT_ALL_ASSIGNED) {
    letztenFehlerSetzen(kNichtAlleZugewiesen);
    return 0;
  }
  return 1;
}

}  // namespace plattform
