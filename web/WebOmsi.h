// The web front: HTTP on port 4042 (all local IPv4 addresses) for browsers,
// phones and the overlays of streaming software. The live page and the
// overlay page, the state as JSON, the state pushed as Server-Sent Events,
// and the five control commands by POST.
#pragma once

class WebOmsi {
 public:
  WebOmsi() {}

  // The web front's thread body on port 4042. Never returns: a port that
  // cannot be bound is tried again every few seconds (each failure line is
  // printed once until it changes), as on port 4041; a listening socket that
  // fails is bound anew.
  static void WebStarten();
  // The same on another port, for tests and benchmarks.
  static void WebStartenAuf(const char* port);
};
