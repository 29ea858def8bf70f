#include "WinProzess.h"

#include <stdexcept>
#include <thread>
#include <utility>

namespace {

void zu(HANDLE& h) {
  if (h != nullptr && h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  h = nullptr;
}

// Quotes one argument by the rules the C runtime uses to split it again.
std::string zitiert(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string z = "\"";
  std::size_t striche = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++striche;
      continue;
    }
    z.append(c == '"' ? 2 * striche + 1 : striche, '\\');
    striche = 0;
    z += c;
  }
  z.append(2 * striche, '\\');
  return z + "\"";
}

struct Rohr {
  HANDLE lesen = nullptr;
  HANDLE schreiben = nullptr;
};

// A pipe with one end for the child to inherit (the read end when
// `kindLiest`); the other end stays ours alone.
Rohr rohr(bool kindLiest) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  Rohr r;
  if (!::CreatePipe(&r.lesen, &r.schreiben, &sa, 0)) throw std::runtime_error("CreatePipe");
  ::SetHandleInformation(kindLiest ? r.schreiben : r.lesen, HANDLE_FLAG_INHERIT, 0);
  return r;
}

HANDLE dateiFuerKind(const std::string& name) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE h = ::CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + name);
  return h;
}

}  // namespace

std::string windowsPfad(const std::string& pfad) {
  if (pfad.empty() || pfad[0] != '/') return pfad;
  std::string w = "Z:" + pfad;
  for (char& c : w) {
    if (c == '/') c = '\\';
  }
  return w;
}

WinProzess::Start WinProzess::server(const std::filesystem::path& verzeichnis,
                                     const char* konsole) {
  Start start;
  start.programm = OMSI_SERVER_WINDOWS_PFAD;
  start.verzeichnis = verzeichnis.string();
  start.ausgabeDatei = (verzeichnis / konsole).string();
  return start;
}

WinProzess::WinProzess(const Start& start) {
  Rohr ein = rohr(true);
  HANDLE kindAus = nullptr;
  if (start.ausgabeDatei.empty()) {
    Rohr aus = rohr(false);
    ausgabe_ = aus.lesen;
    kindAus = aus.schreiben;
  } else {
    kindAus = dateiFuerKind(windowsPfad(start.ausgabeDatei));
  }
  eingabe_ = ein.schreiben;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = ein.lesen;
  si.hStdOutput = kindAus;
  si.hStdError = kindAus;
  const std::string programm = windowsPfad(start.programm);
  std::string zeile = zitiert(programm);
  for (const std::string& a : start.argumente) {
    zeile += ' ';
    zeile += zitiert(a);
  }
  PROCESS_INFORMATION pi{};
  const std::string verzeichnis = windowsPfad(start.verzeichnis);
  const BOOL ok =
      ::CreateProcessA(programm.c_str(), zeile.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       verzeichnis.empty() ? nullptr : verzeichnis.c_str(), &si, &pi);
  const DWORD fehler = ::GetLastError();
  zu(ein.lesen);
  zu(kindAus);
  if (!ok) {
    schliessen();
    throw std::runtime_error("cannot start " + programm + " (error " + std::to_string(fehler) +
                             ")");
  }
  ::CloseHandle(pi.hThread);
  prozess_ = pi.hProcess;
  pid_ = pi.dwProcessId;
}

WinProzess::~WinProzess() {
  toeten();
  schliessen();
}

WinProzess::WinProzess(WinProzess&& anderer) noexcept
    : prozess_(std::exchange(anderer.prozess_, nullptr)),
      pid_(std::exchange(anderer.pid_, 0)),
      eingabe_(std::exchange(anderer.eingabe_, nullptr)),
      ausgabe_(std::exchange(anderer.ausgabe_, nullptr)),
      puffer_(std::move(anderer.puffer_)) {}

WinProzess& WinProzess::operator=(WinProzess&& anderer) noexcept {
  if (this != &anderer) {
    toeten();
    schliessen();
    prozess_ = std::exchange(anderer.prozess_, nullptr);
    pid_ = std::exchange(anderer.pid_, 0);
    eingabe_ = std::exchange(anderer.eingabe_, nullptr);
    ausgabe_ = std::exchange(anderer.ausgabe_, nullptr);
    puffer_ = std::move(anderer.puffer_);
  }
  return *this;
}

void WinProzess::schliessen() {
  zu(eingabe_);
  zu(ausgabe_);
  zu(prozess_);
}

bool WinProzess::schreiben(const std::string& text) {
  DWORD geschrieben = 0;
  return eingabe_ != nullptr &&
         ::WriteFile(eingabe_, text.data(), static_cast<DWORD>(text.size()), &geschrieben,
                     nullptr) &&
         geschrieben == text.size();
}

std::optional<std::string> WinProzess::zeile(std::chrono::milliseconds frist) {
  const auto ende = std::chrono::steady_clock::now() + frist;
  for (;;) {
    if (const auto nl = puffer_.find('\n'); nl != std::string::npos) {
      std::string z = puffer_.substr(0, nl);
      puffer_.erase(0, nl + 1);
      if (!z.empty() && z.back() == '\r') z.pop_back();
      return z;
    }
    DWORD verfuegbar = 0;
    if (ausgabe_ == nullptr ||
        !::PeekNamedPipe(ausgabe_, nullptr, 0, nullptr, &verfuegbar, nullptr)) {
      return std::nullopt;  // the pipe has ended
    }
    if (verfuegbar > 0) {
      std::string stueck(verfuegbar, '\0');
      DWORD gelesen = 0;
      if (!::ReadFile(ausgabe_, stueck.data(), verfuegbar, &gelesen, nullptr)) return std::nullopt;
      puffer_.append(stueck, 0, gelesen);
      continue;
    }
    if (std::chrono::steady_clock::now() >= ende) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

bool WinProzess::laeuft() const {
  return prozess_ != nullptr && ::WaitForSingleObject(prozess_, 0) == WAIT_TIMEOUT;
}

std::optional<DWORD> WinProzess::ende(std::chrono::milliseconds frist) const {
  DWORD code = 0;
  if (prozess_ == nullptr ||
      ::WaitForSingleObject(prozess_, static_cast<DWORD>(frist.count())) != WAIT_OBJECT_0 ||
      !::GetExitCodeProcess(prozess_, &code)) {
    return std::nullopt;
  }
  return code;
}

void WinProzess::toeten() {
  if (!laeuft()) return;
  ::TerminateProcess(prozess_, 137);
  ::WaitForSingleObject(prozess_, 10000);
}
