// A process's line in /proc/<pid>/stat: its state and its start time. Shared
// by the files of this backend only.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace plattform {

struct Prozessstat {
  char zustand = 0;             // field 3: R, S, D, Z (exited, not reaped), X ...
  std::uint64_t startzeit = 0;  // field 22: clock ticks since boot
};

// Parses the line. The name in field 2 may hold blanks and parentheses, so
// the fields are counted after its last ')'. Nothing when the line is short
// or a field is not a number.
std::optional<Prozessstat> prozessstatZerlegen(std::string_view zeile);

// Reads and parses /proc/<pid>/stat. Nothing when it cannot be read (errno
// then says why: ENOENT or ESRCH when there is no such process) or parsed
// (errno 0).
std::optional<Prozessstat> prozessstatLesen(pid_t pid);

}  // namespace plattform
