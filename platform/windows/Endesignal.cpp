// A console program's control events arrive on a thread the system makes
// for them. For the close of its console, log-off and shut-down the
// system ends the program when the handler returns: the handler then
// waits, and the program ends itself (after its record is written) before
// the system's grace of about five seconds runs out.
#include "platform/Endesignal.h"

#include <windows.h>

#include <utility>

namespace plattform {
namespace {

std::function<void()>* gBeenden = nullptr;

BOOL WINAPI steuerung(DWORD ereignis) {
  if (gBeenden == nullptr) return FALSE;
  (*gBeenden)();
  if (ereignis == CTRL_CLOSE_EVENT || ereignis == CTRL_LOGOFF_EVENT ||
      ereignis == CTRL_SHUTDOWN_EVENT)
    ::Sleep(INFINITE);
  return TRUE;
}

}  // namespace

void endesignalAbfangen(std::function<void()> beenden) {
  gBeenden = new std::function<void()>(std::move(beenden));
  ::SetConsoleCtrlHandler(&steuerung, TRUE);
}

}  // namespace plattform
