#include "platform/windows/Systemfehler.h"

#include <winsock2.h>

#include "platform/Fehler.h"
#include "platform/backend/Netz.h"

namespace plattform::backend {

// The program counts in the system's own numbering.
static_assert(kTeilkopie == ERROR_PARTIAL_COPY);
static_assert(kUngueltigerGriff == ERROR_INVALID_HANDLE);
static_assert(kNichtAlleZugewiesen == ERROR_NOT_ALL_ASSIGNED);
static_assert(kUngueltigerParameter == ERROR_INVALID_PARAMETER);
static_assert(kZugriffVerweigert == ERROR_ACCESS_DENIED);

std::uint32_t systemfehler(DWORD code) { return static_cast<std::uint32_t>(code); }

int socketfehler() { return ::WSAGetLastError(); }

const int kSocketfehlerKeinSocket = WSAENOTSOCK;
const int kSocketfehlerKeineAdresse = WSAEDESTADDRREQ;

}  // namespace plattform::backend
