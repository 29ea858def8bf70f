// The start with the session on Windows: a value of the user's own Run key,
// which needs no administrator rights and follows the user, not the PC.
#include "platform/Autostart.h"

#include <windows.h>

#include "platform/Befehlszeile.h"
#include "platform/windows/Utf8.h"

namespace plattform {
namespace {

constexpr wchar_t kSchluessel[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kWert[] = L"omsi-server";
constexpr char kOrt[] = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run, omsi-server";

class Schluessel {
 public:
  explicit Schluessel(REGSAM rechte) {
    ergebnis_ = ::RegCreateKeyExW(HKEY_CURRENT_USER, kSchluessel, 0, nullptr, 0, rechte, nullptr,
                                  &h_, nullptr);
  }
  ~Schluessel() {
    if (ergebnis_ == ERROR_SUCCESS) ::RegCloseKey(h_);
  }
  Schluessel(const Schluessel&) = delete;
  Schluessel& operator=(const Schluessel&) = delete;
  bool offen() const { return ergebnis_ == ERROR_SUCCESS; }
  HKEY h() const { return h_; }

 private:
  HKEY h_ = nullptr;
  LSTATUS ergebnis_;
};

}  // namespace

bool autostartSetzen(bool an, std::string& meldung) {
  Schluessel run(KEY_SET_VALUE);
  if (!run.offen()) {
    meldung = "cannot open the Run key of the user's registry";
    return false;
  }
  if (!an) {
    const LSTATUS e = ::RegDeleteValueW(run.h(), kWert);
    if (e != ERROR_SUCCESS && e != ERROR_FILE_NOT_FOUND) {
      meldung = "cannot remove the value " + std::string(kOrt);
      return false;
    }
    meldung = "off";
    return true;
  }
  const std::string programm = eigenerPfad();
  if (programm.empty()) {
    meldung = "cannot tell this program's path";
    return false;
  }
  // Programs of the Run key start in the system folder: --own-folder
  // keeps the files beside the program.
  const std::wstring befehl = L"\"" + breit(programm) + L"\" --own-folder";
  const auto bytes = static_cast<DWORD>((befehl.size() + 1) * sizeof(wchar_t));
  if (::RegSetValueExW(run.h(), kWert, 0, REG_SZ, reinterpret_cast<const BYTE*>(befehl.c_str()),
                       bytes) != ERROR_SUCCESS) {
    meldung = "cannot write the value " + std::string(kOrt);
    return false;
  }
  meldung = "on: " + std::string(kOrt);
  return true;
}

Autostartlage autostartLage() {
  Schluessel run(KEY_QUERY_VALUE);
  if (!run.offen() ||
      ::RegQueryValueExW(run.h(), kWert, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return {};
  return {true, kOrt};
}

}  // namespace plattform
