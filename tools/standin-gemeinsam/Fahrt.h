// Drive mode: a bus that moves and collects counters, for live demos. Shared
// by both stand-ins, so both show the same numbers; "Abbild.h" is each
// stand-in's own memory image, found on its include path.
#pragma once

#include "Abbild.h"

namespace standin {

// Changes the values in `abbild` as a bus driving a wide circle would: about
// 12 m/s, a new tile every 300 m, a stop every 5 s with tickets sold. Does
// not own `abbild`. Main thread only.
class Fahrt {
 public:
  explicit Fahrt(Abbild& abbild) : abbild_(abbild) {}
  // One step of 100 ms. Nothing moves while "pause" is nonzero; counters are
  // left alone while their block is not readable.
  void schritt();

 private:
  void bewegen();
  void zaehlen();
  double wert(const char* name) const;
  void setze(const char* name, double wert);
  void erhoehe(const char* name, double um);

  Abbild& abbild_;
  unsigned takt_ = 0;
  double winkel_ = 0;
  double strecke_ = 0;  // metres, kept here since the counter is whole metres
};

}  // namespace standin
