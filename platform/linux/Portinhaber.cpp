// Who holds a port on Linux: the kernel's socket tables (/proc/net/tcp and
// tcp6) give the inode of the socket bound to it, and the process whose
// descriptor links to "socket:[inode]" holds it. Another user's descriptors
// are visible to root alone.
#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/Netz.h"
#include "platform/backend/Netz.h"

namespace plattform {
namespace {

// An open directory, closed with its owner.
struct OrdnerSchliessen {
  void operator()(DIR* ordner) const { ::closedir(ordner); }
};
using Ordner = std::unique_ptr<DIR, OrdnerSchliessen>;
Ordner oeffnen(const std::string& pfad) { return Ordner(::opendir(pfad.c_str())); }

constexpr char kHorchend[] = "0A";
constexpr char kGebunden[] = "07";  // bound, neither listening nor connected

// The inodes of the sockets bound to `port` in table `datei`.
void inodesLesen(const char* datei, unsigned short port, std::vector<std::string>& inodes) {
  std::ifstream tabelle(datei);
  std::string zeile;
  std::getline(tabelle, zeile);  // the heading
  while (std::getline(tabelle, zeile)) {
    std::istringstream felder(zeile);
    std::string nummer, lokal, fern, zustand, warteschlangen, zeitgeber, neu, uid, frist, inode;
    felder >> nummer >> lokal >> fern >> zustand >> warteschlangen >> zeitgeber >> neu >> uid >>
        frist >> inode;
    const std::size_t doppelpunkt = lokal.rfind(':');
    if (doppelpunkt == std::string::npos || inode.empty() || inode == "0") continue;
    if (zustand != kHorchend && zustand != kGebunden) continue;
    if (std::strtoul(lokal.c_str() + doppelpunkt + 1, nullptr, 16) != port) continue;
    inodes.push_back("socket:[" + inode + "]");
  }
}

// Whether a descriptor of process `pid` (a directory under /proc) links to
// one of `ziele`.
bool haelt(const std::string& pid, const std::vector<std::string>& ziele) {
  const std::string ordner = "/proc/" + pid + "/fd";
  const Ordner fds = oeffnen(ordner);
  if (!fds) return false;
  bool gefunden = false;
  while (!gefunden) {
    const dirent* eintrag = ::readdir(fds.get());
    if (eintrag == nullptr) break;
    char ziel[64];
    const ssize_t n = ::readlink((ordner + "/" + eintrag->d_name).c_str(), ziel, sizeof ziel - 1);
    if (n <= 0) continue;
    const std::string link(ziel, static_cast<std::size_t>(n));
    for (const std::string& z : ziele) gefunden = gefunden || link == z;
  }
  return gefunden;
}

}  // namespace

std::string socketFehlerText(int code) {
  std::string text = std::system_category().message(code);
  while (!text.empty() && (text.back() == '.' || text.back() == '\n')) text.pop_back();
  return text.empty() ? "error " + std::to_string(code) : text;
}

namespace backend {

std::uint32_t portInhaber(unsigned short port) {
  std::vector<std::string> inodes;
  inodesLesen("/proc/net/tcp", port, inodes);
  inodesLesen("/proc/net/tcp6", port, inodes);
  if (inodes.empty()) return 0;
  const Ordner prozesse = oeffnen("/proc");
  if (!prozesse) return 0;
  std::uint32_t inhaber = 0;
  while (inhaber == 0) {
    const dirent* eintrag = ::readdir(prozesse.get());
    if (eintrag == nullptr) break;
    const std::string name = eintrag->d_name;
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (haelt(name, inodes)) inhaber = static_cast<std::uint32_t>(std::stoul(name));
  }
  return inhaber;
}

}  // namespace backend
}  // namespace plattform
