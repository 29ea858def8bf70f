#include "platform/windows/Systemfehler.h"

#include <winsock2.h>

#include "platform/backend/Netz.h"

namespace plattform::backend {

std::uint32_t systemfehler(DWORD code) { return static_cast<std::uint32_t>(code); }

int socketfehler() { return ::WSAGetLastError(); }

const int kSocketfehlerKeinSocket = WSAENOTSOCK;
const int kSocketfehlerKeineAdresse = WSAEDESTADDRREQ;

}  // namespace plattform::backend
