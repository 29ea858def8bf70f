// Wide-character paths throughout: a user's folder may hold any letter.
#include "platform/Arbeitsverzeichnis.h"

// windows.h first: the shell's headers need its declarations.
// clang-format off
#include <windows.h>
#include <shlobj.h>
// clang-format on

#include <string>

namespace plattform {

namespace {

constexpr wchar_t kInstallationsmarke[] = L"omsi-server.installed";

// The working directory, or "" when it cannot be read.
std::wstring aktuellesVerzeichnis() {
  std::wstring pfad(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetCurrentDirectoryW(static_cast<DWORD>(pfad.size()), pfad.data());
    if (n == 0) return {};
    if (n < pfad.size()) return pfad.substr(0, n);
    pfad.resize(n);  // n counts the terminator when the buffer was too small
  }
}

// The Windows folder shared by every session (not a per-user one that
// terminal servers hand to old programs), or "".
std::wstring windowsOrdner() {
  std::wstring pfad(MAX_PATH, L'\0');
  const UINT n = ::GetSystemWindowsDirectoryW(pfad.data(), static_cast<UINT>(pfad.size()));
  if (n == 0 || n >= pfad.size()) return {};
  return pfad.substr(0, n);
}

// The folder of this program's file, or "".
std::wstring programmOrdner() {
  std::wstring pfad(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, pfad.data(), static_cast<DWORD>(pfad.size()));
    if (n == 0) return {};
    if (n < pfad.size()) {
      pfad.resize(n);
      break;
    }
    pfad.resize(pfad.size() * 2);  // cut short: try a longer buffer
  }
  const std::size_t strich = pfad.find_last_of(L'\\');
  if (strich == std::wstring::npos) return {};
  // A drive's root keeps its backslash ("C:\"), or it would name the
  // drive's current folder instead.
  return pfad.substr(0, strich == 2 && pfad[1] == L':' ? 3 : strich);
}

// Whether `pfad` is `ordner` or lies below it, letters compared as the file
// system compares them (without regard to case).
bool liegtIn(const std::wstring& pfad, std::wstring ordner) {
  while (!ordner.empty() && ordner.back() == L'\\') ordner.pop_back();
  if (ordner.empty() || pfad.size() < ordner.size()) return false;
  const int n = static_cast<int>(ordner.size());
  return ::CompareStringOrdinal(pfad.data(), n, ordner.data(), n, TRUE) == CSTR_EQUAL &&
         (pfad.size() == ordner.size() || pfad[ordner.size()] == L'\\');
}

// Whether the installer set this copy up: it leaves this file beside the
// program. A copy in Program Files cannot write beside itself, so there the
// program's files go to the user's data folder instead.
bool installiert(const std::wstring& programm) {
  if (programm.empty()) return false;
  const std::wstring marke = programm + L"\\" + kInstallationsmarke;
  const DWORD art = ::GetFileAttributesW(marke.c_str());
  return art != INVALID_FILE_ATTRIBUTES && (art & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// %LOCALAPPDATA%\omsi-server, made where it is missing; "" when the system
// names no such folder or it cannot be made.
std::wstring datenOrdner() {
  PWSTR lokal = nullptr;
  std::wstring ordner;
  if (::SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &lokal) == S_OK)
    ordner = std::wstring(lokal) + L"\\omsi-server";
  ::CoTaskMemFree(lokal);
  if (ordner.empty()) return {};
  if (::CreateDirectoryW(ordner.c_str(), nullptr) == 0 && ::GetLastError() != ERROR_ALREADY_EXISTS)
    return {};
  return ordner;
}

// The folder the program keeps its files in: the data folder for an
// installed copy, the program's own folder for a portable one.
std::wstring eigenerOrdner() {
  const std::wstring programm = programmOrdner();
  return installiert(programm) ? datenOrdner() : programm;
}

bool wechseln(const std::wstring& ziel) {
  return !ziel.empty() && ::SetCurrentDirectoryW(ziel.c_str()) != 0;
}

}  // namespace

bool arbeitsverzeichnisAusSystemordner() {
  const std::wstring hier = aktuellesVerzeichnis();
  if (liegtIn(hier, windowsOrdner())) return wechseln(eigenerOrdner());
  // Opened from Explorer, an installed copy starts in its own folder,
  // which it may not write.
  const std::wstring programm = programmOrdner();
  if (installiert(programm) && liegtIn(hier, programm)) return wechseln(datenOrdner());
  return false;
}

bool inEigenenOrdnerWechseln() { return wechseln(eigenerOrdner()); }

}  // namespace plattform
