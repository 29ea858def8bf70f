// The game as this program's child: CreateProcessW with a command line
// quoted by the rules the C runtime splits it by again, so every word
// reaches the game as it came (Steam's %command% is a quoted path).
#include "platform/Kindprogramm.h"

#include <windows.h>

#include "platform/windows/Griff.h"
#include "platform/windows/Utf8.h"

namespace plattform {

struct Kindprogramm::Impl {
  Griff prozess;
};

void Kindprogramm::ImplFreigabe::operator()(Impl* impl) const { delete impl; }

int Kindprogramm::warten() {
  DWORD code = 127;
  if (impl_ == nullptr || !impl_->prozess.gueltig()) return static_cast<int>(code);
  ::WaitForSingleObject(impl_->prozess.h(), INFINITE);
  ::GetExitCodeProcess(impl_->prozess.h(), &code);
  return static_cast<int>(code);
}

namespace {

std::wstring zitiert(const std::wstring& wort) {
  if (!wort.empty() && wort.find_first_of(L" \t\"") == std::wstring::npos) return wort;
  std::wstring z = L"\"";
  std::size_t striche = 0;
  for (wchar_t c : wort) {
    if (c == L'\\') {
      ++striche;
      continue;
    }
    z.append(c == L'"' ? 2 * striche + 1 : striche, L'\\');
    striche = 0;
    z += c;
  }
  z.append(2 * striche, L'\\');
  return z + L"\"";
}

std::string systemtext(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring t = n > 0 ? std::wstring(text, n) : L"error " + std::to_wstring(code);
  if (text != nullptr) ::LocalFree(text);
  while (!t.empty() && (t.back() == L'\n' || t.back() == L'\r' || t.back() == L'.')) t.pop_back();
  return utf8(t);
}

}  // namespace

std::unique_ptr<Kindprogramm> kindprogrammStarten(const std::vector<std::string>& befehl,
                                                  std::string& fehler) {
  if (befehl.empty() || befehl[0].empty()) {
    fehler = "no command given";
    return nullptr;
  }
  std::wstring zeile;
  for (const std::string& wort : befehl) {
    if (!zeile.empty()) zeile += L' ';
    zeile += zitiert(breit(wort));
  }
  // The game gets this program's standard handles (a console program's
  // console, or what a caller redirected them to); nothing else of this
  // process is inheritable yet.
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  si.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(nullptr, zeile.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                        &pi)) {
    fehler = systemtext(::GetLastError());
    return nullptr;
  }
  ::CloseHandle(pi.hThread);
  return std::make_unique<Kindprogramm>(
      Kindprogramm::ImplZeiger(new Kindprogramm::Impl{Griff(pi.hProcess)}));
}

}  // namespace plattform
