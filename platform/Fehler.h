// Thread-local last-error code of the process, memory, window and privilege
// operations of this layer, in the numbering the rest of the program tests.
#pragma once

#include <cstdint>

namespace plattform {

// A read or write that could not copy its whole range (unmapped page, process
// gone, no access). Every backend reports exactly this code for that case, so
// the polling loop can rely on it whatever the operating system said.
inline constexpr std::uint32_t kTeilkopie = 299;
// The operation was handed no process (a null handle).
inline constexpr std::uint32_t kUngueltigerGriff = 6;
// A privilege that exists but is not held by this program.
inline constexpr std::uint32_t kNichtAlleZugewiesen = 1300;
// No such process, or an argument this layer refuses before any system call.
inline constexpr std::uint32_t kUngueltigerParameter = 87;
// The process exists, but this program may not open it.
inline constexpr std::uint32_t kZugriffVerweigert = 5;

// The calling thread's last-error code. Operations of this layer set it when
// they fail and leave it alone when they succeed, as the system's own
// last-error code behaves. Any thread may call.
std::uint32_t letzterFehler();
// Sets the calling thread's code; 0 clears it.
void letztenFehlerSetzen(std::uint32_t code);

}  // namespace plattform
