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

// Below the range the system hands out to connections (32768 and up on
// Linux, 49152 and up on Windows): a test elsewhere that opens a thousand
// connections never takes it by chance.
std::string eigenerPort() { return std::to_string(20000 + eigeneProzessId() % 6000); }
