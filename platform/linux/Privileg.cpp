// The debug privilege on Linux: held when this program may read other
// processes' memory, which is what the simulator access needs.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/Fehler.h"
#include "platform/Prozess.h"

namespace plattform {

struct Zugriffstoken::Impl {
  bool debugAn = false;
};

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
bool yamaErlaubtGleichenBenutzer() {
  std::ifstream datei("/proc/sys/kernel/yama/ptrace_scope");
  if (!datei) return true;
  int scope = -1;
  datei >> scope;
  return scope == 0;
}

bool darfFremdenSpeicherLesen() {
  return ::geteuid() == 0 || hatPtraceFaehigkeit() ||
         yamaErlaubtGleichenBenutzer();
}

}  // namespace

Zugriffstoken::Zugriffstoken(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Zugriffstoken::~Zugriffstoken() = default;
Zugriffstoken::Zugriffstoken(Zugriffstoken&&) noexcept = default;
Zugriffstoken& Zugriffstoken::operator=(Zugriffstoken&&) noexcept = default;

Zugriffstoken eigenesTokenOeffnen() {
  return Zugriffstoken(std::make_unique<Zugriffstoken::Impl>());
}

int privilegSetzen(const Zugriffstoken& token, const char* name, int an) {
  if (name == nullptr || std::strcmp(name, "SeDebugPrivilege") != 0) return 0;
  if (!token.offen()) {
    letztenFehlerSetzen(kUngueltigerGriff);
    return 0;
  }
  if (an != 0 && !darfFremdenSpeicherLesen()) {
    letztenFehlerSetzen(kNichtAlleZugewiesen);
    return 0;
  }
  token.impl()->debugAn = an != 0;
  return 1;
}

}  // namespace plattform
