// Test-only access to a Memory copy (declared its friend).
#pragma once

#include "platform/Dateisystem.h"
#include "simulator/Memory.h"

struct MemoryTestzugang {
  // The copy's files go through `dateien` from now on; it must outlive the
  // copy's use.
  static void dateisystem(Memory& m, plattform::Dateisystem& dateien) { m.dateien_ = &dateien; }
  // The copy keeps no checkpoint of the record: to measure what it costs.
  static void sicherungAbschalten(Memory& m) { m.sicherungAn_ = false; }
};
