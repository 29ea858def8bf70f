// The polling loop with its counter and control steps, and the two readers
// the server calls on demand.
#include <chrono>
#include <thread>

#include "core/Datenmanager.h"
#include "files/Fahrerakte.h"
#include "platform/Fehler.h"
#include "simulator/Memory.h"
#include "simulator/Orte.h"

namespace {
constexpr auto kPause = std::chrono::milliseconds(200);
constexpr std::int32_t kHoechsteHaltestellen = 1000000;
}  // namespace

void Memory::SpeicherLesenThread() {
  for (;;) {
    SpeicherLesenDurchgang();
    std::this_thread::sleep_for(kPause);
  }
}

void Memory::SpeicherLesenDurchgang() {
  if (!angebunden()) SpeicherLesenVorbereiten();
  if (prozessId == 0 || prozessHandle == nullptr) return;
  FahrerakteLaden();
  if (prozessId == 0 || prozessHandle == nullptr) return;
  Zaehlerschritt();
  if (prozessId == 0 || prozessHandle == nullptr) return;
  Steuerschritt();
}

void Memory::Zaehlerschritt() {
  // Failures are judged from this pass's reads alone: a code left over from
  // an earlier pass must not count as a failure of this one.
  plattform::letztenFehlerSetzen(0);
  std::int32_t probe = readMemoryIntOffset(orte::kZaehlerWurzel, orte::zaehler::kHaltestellen);
  if (plattform::letzterFehler() != 0) {
    // A failed probe leaves another count in its slot (often the early
    // count, read last, and often 0, which would skip the save): attach
    // anew and look again; if the block still cannot be read, the simulator
    // has lost it.
    SpeicherLesenVorbereiten();
    plattform::letztenFehlerSetzen(0);
    probe = readMemoryIntOffset(orte::kZaehlerWurzel, orte::zaehler::kHaltestellen);
    if (plattform::letzterFehler() != 0) return ZaehlerVerloren();
  }
  if (probe > kHoechsteHaltestellen) {
    prozessId = 0;
    prozessHandle = nullptr;
    SpeicherLesenVorbereiten();
    return;
  }
  if (probe == 0) return;

  plattform::letztenFehlerSetzen(0);
  FahrerakteWerte werte{};
  for (int zeile : kLeseReihenfolge) {
    const FahrerakteFeld& feld = kFahrerakte[zeile];
    switch (feld.art) {
      case Zaehlerart::Int:
        werte[zeile] = readMemoryIntOffset(orte::kZaehlerWurzel, feld.versatz);
        break;
      case Zaehlerart::Float:
        werte[zeile] = readMemoryFloatOffset(orte::kZaehlerWurzel, feld.versatz);
        break;
      case Zaehlerart::Double:
        // The store keeps a float: rounded to the nearest one here.
        werte[zeile] = static_cast<float>(readMemoryDoubleOffset(orte::kZaehlerWurzel, feld.versatz));
        break;
    }
  }
  // Some place could not be read: its slot holds another field's value, so
  // nothing of this pass is stored.
  if (plattform::letzterFehler() != 0) return ZaehlerVerloren();
  fahrerakteInStore(werte);
}

// The record of the last good pass is saved and the attachment dropped, to
// be rebuilt next pass.
void Memory::ZaehlerVerloren() {
  FahrerakteSpeichern();
  prozessId = 0;
}

void Memory::Steuerschritt() {
  kollisionByte1 = readMemoryByte(orte::kKollision1);
  kollisionByte2 = readMemoryByte(orte::kKollision2);
  kollisionByte3 = readMemoryByte(orte::kKollision4);
  kollisionByte4 = readMemoryByte(orte::kKollision3);
  ruecksetzByte = readMemoryByte(orte::kRuecksetz);

  const std::uint8_t soll = Datenmanager::isKollisionAus() ? 0 : 1;
  if (kollisionByte1 != soll) writeMemoryByte(orte::kKollision1, soll);
  if (kollisionByte3 != soll) writeMemoryByte(orte::kKollision4, soll);
  if (kollisionByte4 != soll) writeMemoryByte(orte::kKollision3, soll);
  if (ruecksetzByte == 1) writeMemoryByte(orte::kRuecksetz, 0);

  // The request is reset only if it is still the one carried out, so a
  // request that arrives meanwhile waits for the next pass.
  if (Datenmanager::isSollPausieren() == 1) {
    writeMemoryByte1Offset(orte::kPauseWurzel, orte::kPauseVersatz, 1);
    Datenmanager::sollPausierenErledigt(1);
  } else if (Datenmanager::isSollPausieren() == 0) {
    writeMemoryByte1Offset(orte::kPauseWurzel, orte::kPauseVersatz, 0);
    Datenmanager::sollPausierenErledigt(0);
  }

  writeMemoryByte2Offset(orte::kFreiesSpielWurzel, orte::kFreiesSpielVersatz1,
                         orte::kFreiesSpielVersatz2, Datenmanager::isFreiesSpiel() ? 1 : 0);
}

void Memory::positionAktualisieren() {
  if (!angebunden()) SpeicherLesenVorbereiten();
  if (prozessId == 0 || prozessHandle == nullptr) return;
  plattform::letztenFehlerSetzen(0);
  Datenmanager::setKachel(readMemoryIntOffset(orte::kPositionWurzel, orte::position::kKachel));
  if (plattform::letzterFehler() == plattform::kTeilkopie) SpeicherLesenVorbereiten();
  Datenmanager::setX(readMemoryFloatOffset(orte::kPositionWurzel, orte::position::kX));
  Datenmanager::setY(readMemoryFloatOffset(orte::kPositionWurzel, orte::position::kY));
  Datenmanager::setZeile45(readMemoryFloatOffset(orte::kPositionWurzel, orte::position::kZeile45));
  Datenmanager::setZeile47(readMemoryFloatOffset(orte::kPositionWurzel, orte::position::kZeile47));
}

void Memory::linieAktualisieren() {
  if (!angebunden()) SpeicherLesenVorbereiten();
  const auto lesen = [this](std::uint32_t ort) {
    adresse = orte::kPositionWurzel;
    versatz = ort;
    return readMemoryIntOffset(adresse, versatz);
  };
  Datenmanager::setLinie(lesen(orte::position::kLinie));
  Datenmanager::setUmlauf(lesen(orte::position::kUmlauf));
  Datenmanager::setTrip(lesen(orte::position::kTrip));
  Datenmanager::setFahrplanaktivInt(lesen(orte::position::kFahrplanaktivInt));
}
