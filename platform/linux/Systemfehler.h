// The one place where this backend turns errno values into the codes the
// rest of the program sees (the numbering of letzterFehler(), which is the
// Windows one the program was first written against). Socket calls keep
// errno as it is: socketFehler() reports the system's own code.
#pragma once

#include <cstdint>

namespace plattform::backend {

// kZugriffVerweigert for a refusal (EACCES, EPERM), kUngueltigerParameter
// for everything else (no such process, a pid the system cannot hold).
std::uint32_t systemfehler(int errnoWert);

}  // namespace plattform::backend
