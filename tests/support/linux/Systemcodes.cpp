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

std::string eigenerPort() { return std::to_string(20000 + eigeneProzessId() % 20000); }
