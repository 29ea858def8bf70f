// Windows and the Alt key: window 0 is refused here, and the Alt events are
// put in order here, for every system alike.
#include "platform/Fenster.h"

#include "platform/backend/Fenster.h"

namespace plattform {

std::uint32_t fensterProzessId(Fenster fenster) {
  return fenster == 0 ? 0 : backend::fensterProzessId(fenster);
}

bool fensterNachVorne(Fenster fenster) {
  return fenster != 0 && backend::fensterNachVorne(fenster);
}

unsigned altTasteSenden(AltTaste art) {
  backend::Tastenereignis ereignisse[2];
  std::size_t anzahl = 0;
  if (art != AltTaste::loslassen) ereignisse[anzahl++] = backend::Tastenereignis::druecken;
  if (art != AltTaste::druecken) ereignisse[anzahl++] = backend::Tastenereignis::loslassen;
  return backend::altTasteSenden(ereignisse, anzahl);
}

}  // namespace plattform
