// The system's accept with faults on request, as the program meets them: a
// connection reset before it was accepted (ECONNABORTED on Linux, and on
// Windows every kind of failure) takes the connection off the backlog and
// fails the accept. Forwards everything else to the system. Faults may be
// asked for from another thread or a signal handler.
#pragma once

#include <atomic>

#include "platform/Annahme.h"

class GestoerteAnnahme : public plattform::Annahme {
 public:
  explicit GestoerteAnnahme(int code) : code_(code) {}

  // The next `anzahl` connections are taken and closed, each accept failing
  // with the code.
  void stoeren(int anzahl) { offen_.fetch_add(anzahl); }

  plattform::Socket annehmen(plattform::Socket& lauscher) override {
    plattform::Socket klient = plattform::Annahme::standard().annehmen(lauscher);
    if (!klient.gueltig() || offen_.load() <= 0) return klient;
    offen_.fetch_sub(1);
    return scheitern(code_);
  }

 private:
  static_assert(std::atomic<int>::is_always_lock_free);
  const int code_;
  std::atomic<int> offen_{0};
};
