#include "simulator/Steuerbefehle.h"

#include "core/Datenmanager.h"
#include "simulator/Memory.h"

void steuerbefehlAusfuehren(Steuerbefehl befehl) {
  switch (befehl) {
    case Steuerbefehl::Pausieren:
      return Datenmanager::setSollPausieren(1);
    case Steuerbefehl::Fortsetzen:
      return Datenmanager::setSollPausieren(0);
    case Steuerbefehl::KollisionenAus:
      return Datenmanager::setKollisionAus(true);
    case Steuerbefehl::FreiesSpiel:
      return Datenmanager::setFreiesSpiel(true);
    case Steuerbefehl::Fokussieren:
      Memory::getInstance().SetForegroundWindowInternal();
      return;
  }
}
