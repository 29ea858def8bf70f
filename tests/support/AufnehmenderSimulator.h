// A simulator as the record's restore sees it, for tests: it takes what the
// restore hands it (or refuses, to stand for a write that fails) and keeps
// the stop count of every record it took.
#pragma once

#include <cstdint>
#include <vector>

#include "files/Fahrerakteablage.h"

struct AufnehmenderSimulator {
  bool nimmt = true;
  std::vector<std::int32_t> erhalten;

  Fahrerakteablage::Schreiber schreiber() {
    return [this](const FahrerakteDatei& d) {
      if (!nimmt) return false;
      erhalten.push_back(d.zeilen[0] ? d.zeilen[0]->ganz : -1);
      return true;
    };
  }
};
