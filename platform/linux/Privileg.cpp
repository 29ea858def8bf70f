// The debug privilege on Linux: held when this program may read other
// processes' memory, which is what the simulator access needs. There is no
// token to open; the state is the program's own.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/Fehler.h"
#include "platform/Zugriff.h"
#include "platform/backend/Prozess.h"

namespace plattform {

struct Zugriffstoken::Impl {
  bool debugAn = false;
};

void Zugriffstoken::ImplFreigabe::operator()(Impl* impl) const { delete impl; }

namespace {

constexpr int kCapSysPtrace = 19;

bool hatPtraceFaehigkeit() {
  std::ifstream status("/proc/self/status");
  std::string zeile;
  while (std::getline(status, zeile)) {
    if (zeile.rfind("CapEff:", 0) != 0) continue;
    unsigned long long maske = std::strtoull(zeile.c_str() + 7, nullptr, 16);
    return (maske >> kCapSysPtrace) & 1U;
  }
  return false;
}

// Without Yama, or with its scope 0, a process may read every process of
// its own user; any stricter scope needs the capability.
bool yamaErlaubtGleichenBenutzer() { return ptraceScope() == 0; }

bool darfFremdenSpeicherLesen() {
  return ::geteuid() == 0 || hatPtraceFaehigkeit() || yamaErlaubtGleichenBenutzer();
}

}  // namespace

namespace backend {

Zugriffstoken::ImplZeiger eigenesTokenOeffnen(std::uint32_t&) {
  return Zugriffstoken::ImplZeiger(new Zugriffstoken::Impl);
}

std::optional<Privileg> privilegSuchen(const char* name) {
  if (std::strcmp(name, "SeDebugPrivilege") != 0) return std::nullopt;
  return Privileg{0};
}

std::uint32_t privilegSetzen(Zugriffstoken::Impl& token, Privileg, bool an) {
  if (an && !darfFremdenSpeicherLesen()) return kNichtAlleZugewiesen;
  token.debugAn = an;
  return 0;
}

}  // namespace backend
}  // namespace plattform
