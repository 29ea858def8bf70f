// A process's identity on Windows: its id and its creation time, which is
// absolute, so no run of the system is needed beside it.
#include "platform/backend/Prozesskennung.h"

#include <windows.h>

#include "platform/windows/Griff.h"
#include "platform/windows/ProzessImpl.h"

namespace plattform::backend {

std::string systemlaufLesen() { return {}; }

Startabfrage startmarkeAbfragen(std::uint32_t pid) {
  const Griff prozess(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid));
  if (!prozess.gueltig()) {
    // No process has the id; anything else (access denied) says nothing.
    const bool fehlt = ::GetLastError() == ERROR_INVALID_PARAMETER;
    return {fehlt ? Prozesslage::beendet : Prozesslage::unbekannt, 0};
  }
  // A process that has exited stays while any handle to it is open (a
  // launcher's, a debugger's): its object is signalled then.
  if (::WaitForSingleObject(prozess.h(), 0) == WAIT_OBJECT_0) return {Prozesslage::beendet, 0};
  return {Prozesslage::laeuft, erzeugungszeit(prozess.h())};
}

std::uint32_t eigeneProzessId() { return ::GetCurrentProcessId(); }

}  // namespace plattform::backend
