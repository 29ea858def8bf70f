#include "platform/Prozesskennung.h"

#include "platform/Prozess.h"
#include "platform/backend/Prozesskennung.h"

namespace plattform {

const std::string& systemlauf() {
  // The boot id cannot change while this program runs.
  static const std::string lauf = backend::systemlaufLesen();
  return lauf;
}

Prozesskennung kennungVon(const Prozess& prozess) {
  return {prozess.id(), prozess.startmarke(), systemlauf()};
}

Prozesslage prozessLage(const Prozesskennung& kennung) {
  if (kennung.id == 0 || kennung.id == 0xFFFFFFFFu) return Prozesslage::beendet;
  if (kennung.systemlauf != systemlauf()) return Prozesslage::beendet;
  const backend::Startabfrage jetzt = backend::startmarkeAbfragen(kennung.id);
  if (jetzt.lage != Prozesslage::laeuft) return jetzt.lage;
  if (kennung.startmarke == 0 || jetzt.startmarke == 0) return Prozesslage::unbekannt;
  return jetzt.startmarke == kennung.startmarke ? Prozesslage::laeuft : Prozesslage::beendet;
}

}  // namespace plattform
