// The signals are blocked in every thread (the mask is inherited by the
// threads started later) and taken by one thread with sigwait, so the
// request reaches ordinary code instead of a signal handler.
#include "platform/Endesignal.h"

#include <pthread.h>
#include <signal.h>

#include <thread>
#include <utility>

namespace plattform {

void endesignalAbfangen(std::function<void()> beenden) {
  sigset_t signale;
  sigemptyset(&signale);
  sigaddset(&signale, SIGTERM);
  sigaddset(&signale, SIGINT);
  sigaddset(&signale, SIGHUP);
  if (::pthread_sigmask(SIG_BLOCK, &signale, nullptr) != 0) return;
  std::thread([signale, beenden = std::move(beenden)] {
    for (;;) {
      int signal = 0;
      if (::sigwait(&signale, &signal) == 0) beenden();
    }
  }).detach();
}

}  // namespace plattform
