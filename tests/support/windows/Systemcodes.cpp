#include "Systemcodes.h"

#include <winsock2.h>

namespace systemcodes {

const int kVerbindungAbgelehnt = WSAECONNREFUSED;
const int kKeinSocket = WSAENOTSOCK;
const int kKeineAdresse = WSAEDESTADDRREQ;
const int kSendefristAbgelaufen = WSAETIMEDOUT;

bool portBelegt(int code) { return code == WSAEADDRINUSE || code == WSAEACCES; }

}  // namespace systemcodes

unsigned long eigeneProzessId() { return ::GetCurrentProcessId(); }

std::string eigenerPort() { return std::to_string(20000 + eigeneProzessId() % 20000); }
