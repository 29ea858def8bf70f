#include "Systemcodes.h"

#include <unistd.h>

#include <cerrno>

namespace systemcodes {

const int kVerbindungAbgelehnt = ECONNREFUSED;
const int kKeinSocket = EBADF;
const int kKeineAdresse = EDESTADDRREQ;
const int kSendefristAbgelaufen = EAGAIN;

bool portBelegt(int code) { return code == EADDRINUSE; }

}  // namespace systemcodes

unsigned long eigeneProzessId() { return static_cast<unsigned long>(::getpid()); }

// Below the range the system hands out to connections (32768 and up on
// Linux, 49152 and up on Windows): a test elsewhere that opens a thousand
// connections never takes it by chance.
std::string eigenerPort() { return std::to_string(20000 + eigeneProzessId() % 6000); }
