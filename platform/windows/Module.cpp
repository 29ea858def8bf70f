// Finding a module's base address through a Toolhelp snapshot of the
// process's module list.
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <cstring>
#include <string>

#include "platform/backend/Prozess.h"
#include "platform/windows/Griff.h"

namespace plattform {
namespace {

// The ANSI entry, whose layout (and so dwSize) the system checks.
static_assert(sizeof(void*) != 8 || sizeof(MODULEENTRY32) == 568);

// A snapshot of a process that is loading or unloading a module at that
// moment fails with ERROR_BAD_LENGTH; a second try then succeeds.
constexpr int kVersuche = 3;

// The simulator is a 32-bit process, this program a 64-bit one. Of such a
// process TH32CS_SNAPMODULE lists the 64-bit modules and TH32CS_SNAPMODULE32
// the 32-bit ones; that the main image shows in the first list as well is a
// habit of today's Windows that nobody promises to keep.
Griff schnappschuss(std::uint32_t pid) {
  for (int versuch = 1;; ++versuch) {
    Griff s(::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, pid));
    if (s.gueltig() || ::GetLastError() != ERROR_BAD_LENGTH || versuch == kVersuche) return s;
  }
}

}  // namespace

std::uint64_t backend::modulBasis(std::string_view modulName, std::uint32_t pid) {
  const std::string name(modulName);
  Griff s = schnappschuss(pid);
  if (!s.gueltig()) return 0;
  MODULEENTRY32 eintrag;
  std::memset(&eintrag, 0, sizeof eintrag);
  eintrag.dwSize = sizeof eintrag;
  for (BOOL weiter = ::Module32First(s.h(), &eintrag); weiter;
       weiter = ::Module32Next(s.h(), &eintrag)) {
    // Compared byte for byte: "omsi.exe" is not the simulator's module.
    if (std::strcmp(eintrag.szModule, name.c_str()) == 0) {
      return reinterpret_cast<std::uintptr_t>(eintrag.modBaseAddr);
    }
  }
  return 0;
}

}  // namespace plattform
