// The web front: HTTP on port 4042 (all local IPv4 addresses) for browsers,
// phones and the overlays of streaming software. The live page and the
// overlay page, the state as JSON, the state pushed as Server-Sent Events,
// and the five control commands by POST.
#pragma once

namespace plattform {
class Annahme;
}

class WebOmsi {
 public:
  WebOmsi() {}

  // The web front's thread body on port 4042. Never returns: a port that
  // cannot be bound is tried again every few seconds (each failure line is
  // printed once until it changes), as on port 4041; an accept that fails is
  // tried again after a growing pause, and the port stays open throughout.
  static void WebStarten();
  // The same on another port, accepting through `annahme` (a test's
  // wrapper), for tests and benchmarks.
  static void WebStartenAuf(const char* port);
  static void WebStartenAuf(const char* port, plattform::Annahme& annahme);
};
