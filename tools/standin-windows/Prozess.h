// What the Windows stand-in tells about its own process.
#pragma once

#include <cstdint>
#include <string>

namespace standin {

// The process id the host system gives this process when it runs under
// Wine (read from /proc/self/stat through Wine's view of the Unix file
// system), or 0 on Windows itself.
std::uint32_t unixProzessId();

// The Windows path of this program's file.
std::string modulPfad();

}  // namespace standin
