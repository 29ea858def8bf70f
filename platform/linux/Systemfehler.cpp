#include "platform/linux/Systemfehler.h"

#include <cerrno>

#include "platform/Fehler.h"
#include "platform/backend/Netz.h"

namespace plattform::backend {

std::uint32_t systemfehler(int errnoWert) {
  return (errnoWert == EACCES || errnoWert == EPERM) ? kZugriffVerweigert : kUngueltigerParameter;
}

int socketfehler() { return errno; }

const int kSocketfehlerKeinSocket = EBADF;
const int kSocketfehlerKeineAdresse = EDESTADDRREQ;

}  // namespace plattform::backend
