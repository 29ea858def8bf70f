// Drive mode: a bus that moves and collects counters, for live demos. Both
// stand-ins drive the same way, so both show the same numbers.
#pragma once

#include <chrono>

#include "Abbild.h"

namespace standin {

// Changes the values in `abbild` as a bus driving a wide circle would: about
// 12 m/s, a new tile every 300 m, a stop every 5 s with tickets sold. Does
// not own `abbild`. Main thread only.
class Fahrt {
 public:
  using Uhr = std::chrono::steady_clock;

  // The first step is due 100 ms from now; with `tempo` above 1 the drive
  // runs that many times faster (a step every 100 ms / tempo), for
  // benchmarks that need hours of driving in minutes.
  explicit Fahrt(Abbild& abbild, unsigned tempo = 1);

  // When the next step is due.
  Uhr::time_point faellig() const { return faellig_; }
  // Takes the step that is due by now, if any, and schedules the next one
  // a step's time after it (at once, when the caller is further behind).
  void weiter();

 private:
  // One step of 100 ms. Nothing moves while "pause" is nonzero; counters are
  // left alone while their block is not readable.
  void schritt();
  void bewegen();
  void zaehlen();
  double wert(const char* name) const;
  void setze(const char* name, double wert);
  void erhoehe(const char* name, double um);

  Abbild& abbild_;
  Uhr::duration schrittDauer_;
  Uhr::time_point faellig_;
  unsigned takt_ = 0;
  double winkel_ = 0;
  double strecke_ = 0;  // metres, kept here since the counter is whole metres
};

}  // namespace standin
