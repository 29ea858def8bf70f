// Access to another process on Windows: a process opens for reading unless
// it runs elevated while this program does not, or belongs to another user
// (another session's); which of the two is told by the tokens.
#include "platform/Zugriff.h"

#include <windows.h>

#include <string>

#include "platform/windows/Griff.h"
#include "platform/windows/Utf8.h"

namespace plattform {
namespace {

constexpr DWORD kLesen =
    PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_VM_OPERATION | PROCESS_QUERY_INFORMATION;

bool erhoeht(HANDLE prozess) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(prozess, TOKEN_QUERY, &token)) return false;
  const Griff griff(token);
  TOKEN_ELEVATION erhebung{};
  DWORD laenge = 0;
  return ::GetTokenInformation(token, TokenElevation, &erhebung, sizeof erhebung, &laenge) &&
         erhebung.TokenIsElevated != 0;
}

}  // namespace

bool aufWindows() { return true; }

std::string betriebssystem() {
  // GetVersionEx tells an unmanifested program an old version; ntdll the truth.
  using RtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  auto holen = ntdll ? reinterpret_cast<RtlGetVersion>(
                           reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion")))
                     : nullptr;
  OSVERSIONINFOW v{};
  v.dwOSVersionInfoSize = sizeof v;
  if (holen == nullptr || holen(&v) != 0) return "Windows";
  return "Windows " + std::to_string(v.dwMajorVersion) + "." + std::to_string(v.dwMinorVersion) +
         "." + std::to_string(v.dwBuildNumber);
}

void ptraceScopeDateiSetzen(std::string) {}
int ptraceScope() { return 0; }

Zugriffsbefund zugriffPruefen(std::uint32_t pid) {
  const Griff voll(::OpenProcess(kLesen, FALSE, pid));
  if (voll.gueltig()) return {};
  if (::GetLastError() != ERROR_ACCESS_DENIED) return {Zugriffshindernis::prozessWeg, 0};
  // The limited right is granted across elevation, not across users.
  const Griff wenig(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!wenig.gueltig()) return {Zugriffshindernis::andererBenutzer, 0};
  if (!erhoeht(::GetCurrentProcess())) return {Zugriffshindernis::erhoeht, 0};
  return {Zugriffshindernis::andereRechte, 0};
}

std::string programmName(std::uint32_t pid) {
  const Griff prozess(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!prozess.gueltig()) return {};
  wchar_t pfad[MAX_PATH];
  DWORD laenge = MAX_PATH;
  if (!::QueryFullProcessImageNameW(prozess.h(), 0, pfad, &laenge)) return {};
  std::wstring voll(pfad, laenge);
  return utf8(voll.substr(voll.find_last_of(L"\\/") + 1));
}

}  // namespace plattform
