#include "core/Datenmanager.h"

std::mutex* Datenmanager::lock = new std::mutex[Datenmanager::kAnzahlFelder];

bool Datenmanager::sollPausierenErledigt(std::int32_t erledigt) {
  std::lock_guard<std::mutex> halten(lock[Slot::sollPausieren]);
  if (sollPausieren != erledigt) return false;
  sollPausieren = -1;
  return true;
}
