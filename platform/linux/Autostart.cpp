// The start with the session on Linux: the package's systemd user unit
// where systemd runs the session and the unit is installed, else an XDG
// autostart entry, which every desktop that follows the XDG rules starts.
#include "platform/Autostart.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/Befehlszeile.h"

extern char** environ;

namespace plattform {
namespace {

namespace fs = std::filesystem;

constexpr char kEinheit[] = "omsi-server.service";

fs::path konfigurationsordner() {
  const char* konfig = std::getenv("XDG_CONFIG_HOME");
  if (konfig != nullptr && konfig[0] == '/') return konfig;
  const char* heim = std::getenv("HOME");
  if (heim == nullptr || heim[0] == '\0') return {};
  return fs::path(heim) / ".config";
}

fs::path eintrag() {
  const fs::path ordner = konfigurationsordner();
  return ordner.empty() ? ordner : ordner / "autostart" / "omsi-server.desktop";
}

// systemd runs the system (sd_booted's test), and the unit is where the
// user manager finds it.
bool einheitDa() {
  std::error_code f;
  if (!fs::is_directory("/run/systemd/system", f)) return false;
  const fs::path orte[] = {"/usr/lib/systemd/user", "/lib/systemd/user", "/etc/systemd/user",
                           konfigurationsordner() / "systemd" / "user"};
  for (const fs::path& ort : orte) {
    if (fs::exists(ort / kEinheit, f)) return true;
  }
  return false;
}

// Runs systemctl --user with `was` on the unit; true for exit code 0.
bool systemctl(const char* was) {
  std::array<char*, 6> argv = {const_cast<char*>("systemctl"), const_cast<char*>("--user"),
                               const_cast<char*>("--quiet"),   const_cast<char*>(was),
                               const_cast<char*>(kEinheit),    nullptr};
  pid_t pid = -1;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  pid_t fertig;
  do {
    fertig = ::waitpid(pid, &status, 0);
  } while (fertig < 0 && errno == EINTR);
  return fertig == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A word of an Exec line, quoted by the Desktop Entry rules.
std::string zitiert(const std::string& wort) {
  std::string z = "\"";
  for (char c : wort) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') z += '\\';
    z += c;
  }
  return z + "\"";
}

bool eintragSchreiben(std::string& meldung) {
  const fs::path datei = eintrag();
  const std::string programm = eigenerPfad();
  if (datei.empty() || programm.empty()) {
    meldung = "cannot tell the home folder or this program's path";
    return false;
  }
  std::error_code f;
  fs::create_directories(datei.parent_path(), f);
  std::ofstream aus(datei, std::ios::trunc);
  aus << "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Omsi companion server\n"
         "Comment=Serves the driving data of Omsi 2 to phones, browsers and overlays\n"
      << "Exec=" << zitiert(programm) << " --own-folder\n"
      << "Terminal=false\n"
         "NoDisplay=true\n"
         "X-GNOME-Autostart-enabled=true\n";
  aus.close();
  if (!aus) {
    meldung = "cannot write " + datei.string();
    return false;
  }
  meldung = "on: " + datei.string();
  return true;
}

bool eintragEntfernen() {
  std::error_code f;
  fs::remove(eintrag(), f);
  return !f;
}

}  // namespace

bool autostartSetzen(bool an, std::string& meldung) {
  const bool einheit = einheitDa();
  if (an) {
    if (einheit && systemctl("enable")) {
      eintragEntfernen();  // one way is enough
      meldung = "on: systemd user unit omsi-server.service";
      return true;
    }
    return eintragSchreiben(meldung);
  }
  if (einheit && systemctl("is-enabled") && !systemctl("disable")) {
    meldung = "systemctl --user disable omsi-server.service failed";
    return false;
  }
  if (!eintragEntfernen()) {
    meldung = "cannot remove " + eintrag().string();
    return false;
  }
  meldung = "off";
  return true;
}

Autostartlage autostartLage() {
  if (einheitDa() && systemctl("is-enabled"))
    return {true, "systemd user unit omsi-server.service"};
  std::error_code f;
  const fs::path datei = eintrag();
  if (!datei.empty() && fs::exists(datei, f)) return {true, datei.string()};
  return {};
}

}  // namespace plattform
