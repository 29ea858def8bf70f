#include "files/Kollisionsanfrage.h"

namespace {
constexpr char kAnfrage[] = "nc";
constexpr char kQuittung[] = "ncc";
}  // namespace

bool kollisionsanfrageAnnehmen(plattform::Dateisystem& dateien) {
  if (!dateien.lesen(kAnfrage, 0)) return false;
  dateien.loeschen(kAnfrage);
  dateien.anlegen(kQuittung);
  return true;
}
