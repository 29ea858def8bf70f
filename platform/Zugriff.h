// Why this program may or may not read another process's memory, and what
// that process runs: for telling the player why the simulator cannot be
// attached. Only asked where an attachment failed, never while attached.
#pragma once

#include <cstdint>
#include <string>

namespace plattform {

// What keeps this program from reading a process's memory.
enum class Zugriffshindernis {
  keines,           // it may be read
  prozessWeg,       // it has ended meanwhile
  andererBenutzer,  // it runs as another user (Windows: or another session's)
  ptraceScope,      // Linux: Yama's ptrace_scope forbids it (see scope)
  faehigkeitFehlt,  // Linux: same user, yet refused (the process guards itself)
  erhoeht,          // Windows: it runs elevated, this program does not
  andereRechte,     // Windows: refused for another reason
};

struct Zugriffsbefund {
  Zugriffshindernis hindernis = Zugriffshindernis::keines;
  int ptraceScope = 0;  // Yama's scope as read (0 without Yama)
  bool operator==(const Zugriffsbefund&) const = default;
};

// Tries to open `pid` for reading its memory and, when that is refused,
// looks why: Linux compares its owner with this program's user and reads
// The operating system, its version and the machine ("Linux 6.1.0
// (x86_64)", "Windows 10.0.19045"), for the diagnosis.
std::string betriebssystem();

// Whether this is the Windows build (the guides and fixes differ).
bool aufWindows();

// Yama's ptrace_scope; Windows compares the elevation of both. A few system
// calls. Any thread.
Zugriffsbefund zugriffPruefen(std::uint32_t pid);

// The bare file name of the program `pid` runs ("Omsi.exe", "nautilus"),
// or "" when it cannot be told. Any thread.
std::string programmName(std::uint32_t pid);

// Where Yama's ptrace_scope is read (Linux; by default the kernel's own
// file), for tests that cannot change the machine's. Not thread-safe:
// call before anything attaches.
void ptraceScopeDateiSetzen(std::string pfad);
// The operating system, its version and the machine ("Linux 6.1.0
// (x86_64)", "Windows 10.0.19045"), for the diagnosis.
std::string betriebssystem();

// Whether this is the Windows build (the guides and fixes differ).
bool aufWindows();

// Yama's ptrace_scope (0 without Yama; Linux only, 0 elsewhere).
int ptraceScope();

}  // namespace plattform
