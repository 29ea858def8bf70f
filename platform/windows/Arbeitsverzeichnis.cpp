// Wide-character paths throughout: a user's folder may hold any letter.
#include "platform/Arbeitsverzeichnis.h"

#include <windows.h>

#include <string>

namespace plattform {

namespace {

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

}  // namespace

bool arbeitsverzeichnisAusSystemordner() {
  if (!liegtIn(aktuellesVerzeichnis(), windowsOrdner())) return false;
  const std::wstring ziel = programmOrdner();
  return !ziel.empty() && ::SetCurrentDirectoryW(ziel.c_str()) != 0;
}

bool inEigenenOrdnerWechseln() {
  const std::wstring ziel = programmOrdner();
  return !ziel.empty() && ::SetCurrentDirectoryW(ziel.c_str()) != 0;
}

}  // namespace plattform
