// The one place where this backend turns the system's error codes into the
// ones the rest of the program sees. The program's numbering is the Windows
// one, so the codes pass unchanged; socket calls report the WSA code.
#pragma once

#include <windows.h>

#include <cstdint>

namespace plattform::backend {

// The code of letzterFehler() for the system's `code` (GetLastError()).
std::uint32_t systemfehler(DWORD code);

}  // namespace plattform::backend
