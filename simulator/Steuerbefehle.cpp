#include "simulator/Steuerbefehle.h"

#include <chrono>

#include "core/Datenmanager.h"
#include "simulator/Anbindungsstatus.h"
#include "simulator/Fahrtbeobachter.h"
#include "simulator/Memory.h"
#include "simulator/Weckruf.h"

namespace {

Befehlsergebnis ausfuehren(Steuerbefehl befehl) {
  switch (befehl) {
    case Steuerbefehl::Pausieren:
      Datenmanager::setSollPausieren(1);
      break;
    case Steuerbefehl::Fortsetzen:
      Datenmanager::setSollPausieren(0);
      break;
    case Steuerbefehl::KollisionenAus:
      Datenmanager::setKollisionAus(true);
      break;
    case Steuerbefehl::FreiesSpiel:
      Datenmanager::setFreiesSpiel(true);
      break;
    case Steuerbefehl::Fokussieren: {
      // The polling thread's window where it is attached; a copy of that
      // attachment leaves it as it was for the requests after this one.
      Memory kopie = Memory::gueltigeAnbindung();
      kopie.SetForegroundWindowInternal();
      return kopie.fensterHandle != 0 ? Befehlsergebnis::Ausgefuehrt : Befehlsergebnis::Gescheitert;
    }
  }
  // After the store holds the request, so the control step it wakes sees it.
  Weckruf::wecken();
  return Anbindungsstatus::lesen().angebunden ? Befehlsergebnis::Ausgefuehrt
                                              : Befehlsergebnis::Wartet;
}

}  // namespace

Befehlsergebnis steuerbefehlAusfuehren(Steuerbefehl befehl, Herkunft herkunft) {
  const Befehlsergebnis ergebnis = ausfuehren(befehl);
  if (const std::shared_ptr<Fahrtbeobachter> beobachter = fahrtbeobachter())
    beobachter->befehl(befehl, herkunft, std::chrono::system_clock::now());
  return ergebnis;
}
