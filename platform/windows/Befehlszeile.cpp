// The wide-character forms throughout: a path may hold any letter, and the
// `argv` of main only those of the local code page.
#include "platform/Befehlszeile.h"

// windows.h first: the shell's headers need its declarations.
// clang-format off
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
// clang-format on

#include "platform/windows/Utf8.h"

namespace plattform {

std::vector<std::string> befehlszeile(int argc, char** argv) {
  int anzahl = 0;
  LPWSTR* woerter = ::CommandLineToArgvW(::GetCommandLineW(), &anzahl);
  if (woerter == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> ergebnis;
  for (int i = 0; i < anzahl; ++i) ergebnis.push_back(utf8(woerter[i]));
  ::LocalFree(woerter);
  return ergebnis;
}

std::string eigenerPfad() {
  std::wstring pfad(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, pfad.data(), static_cast<DWORD>(pfad.size()));
    if (n == 0) return {};
    if (n < pfad.size()) return utf8(std::wstring_view(pfad.data(), n));
    pfad.resize(pfad.size() * 2);  // cut short: try a longer buffer
  }
}

bool adresseOeffnen(const std::string& adresse) {
  // The shell's handlers may be COM objects: this thread gets COM first,
  // as ShellExecute asks.
  const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  // The handler registered for the address's scheme (the default browser
  // for http); values above 32 mean it was started.
  const auto ergebnis = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(nullptr, L"open", breit(adresse).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (SUCCEEDED(com)) ::CoUninitialize();
  return ergebnis > 32;
}

}  // namespace plattform
