// This program's own access token and its privileges.
#include <windows.h>

#include "platform/backend/Prozess.h"
#include "platform/windows/Griff.h"
#include "platform/windows/Systemfehler.h"

namespace plattform {

struct Zugriffstoken::Impl {
  Griff griff;
};

void Zugriffstoken::ImplFreigabe::operator()(Impl* impl) const { delete impl; }

namespace {

constexpr DWORD kTokenRechte = TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY;

LUID luidAus(backend::Privileg privileg) {
  LUID luid{};
  luid.LowPart = static_cast<DWORD>(privileg);
  luid.HighPart = static_cast<LONG>(privileg >> 32);
  return luid;
}

TOKEN_PRIVILEGES einPrivileg(LUID luid, bool an) {
  TOKEN_PRIVILEGES tp{};
  tp.PrivilegeCount = 1;
  tp.Privileges[0].Luid = luid;
  tp.Privileges[0].Attributes = an ? SE_PRIVILEGE_ENABLED : 0;
  return tp;
}

}  // namespace

namespace backend {

Zugriffstoken::ImplZeiger eigenesTokenOeffnen(std::uint32_t& fehler) {
  HANDLE h = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), kTokenRechte, &h)) {
    fehler = systemfehler(::GetLastError());
    return nullptr;
  }
  return Zugriffstoken::ImplZeiger(new Zugriffstoken::Impl{Griff(h)});
}

std::optional<Privileg> privilegSuchen(const char* name) {
  LUID luid{};
  if (!::LookupPrivilegeValueA(nullptr, name, &luid)) return std::nullopt;
  return (Privileg{static_cast<std::uint32_t>(luid.HighPart)} << 32) | luid.LowPart;
}

std::uint32_t privilegSetzen(Zugriffstoken::Impl& token, Privileg privileg, bool an) {
  TOKEN_PRIVILEGES tp = einPrivileg(luidAus(privileg), an);
  if (!::AdjustTokenPrivileges(token.griff.h(), FALSE, &tp, sizeof tp, nullptr, nullptr)) {
    return systemfehler(::GetLastError());
  }
  // The call succeeds even when the privilege is not held; only the
  // thread's error code tells (kNichtAlleZugewiesen).
  const DWORD code = ::GetLastError();
  return code == ERROR_NOT_ALL_ASSIGNED ? systemfehler(code) : 0;
}

}  // namespace backend
}  // namespace plattform
