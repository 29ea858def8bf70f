// The polling loop with its counter and control steps, and the two readers
// the server calls on demand.
#include <chrono>

#include "core/Datenmanager.h"
#include "files/Fahrerakte.h"
#include "platform/Fehler.h"
#include "simulator/Anbindungsstatus.h"
#include "simulator/Memory.h"
#include "simulator/Orte.h"
#include "simulator/Weckruf.h"
#include "simulator/Zaehlerblock.h"

namespace {
constexpr auto kPause = std::chrono::milliseconds(200);
constexpr std::int32_t kHoechsteHaltestellen = 1000000;
}  // namespace

void Memory::SpeicherLesenThread() {
  for (;;) {
    SpeicherLesenDurchgang();
    Anbindungsstatus::melden(*this);
    // The pause is counted from the end of the pass, as a sleep would; a
    // control step run meanwhile does not move the next pass.
    SpeicherLesenWarten(std::chrono::steady_clock::now() + kPause);
  }
}

void Memory::SpeicherLesenWarten(std::chrono::steady_clock::time_point bis) {
  while (Weckruf::warten(bis)) {
    if (prozessId == 0 || !angebunden() || !plattform::prozessLaeuft(*prozessHandle)) continue;
    Steuerschritt();
  }
}

void Memory::SpeicherLesenDurchgang() {
  // Attached or not: once the simulator has closed, nothing else would
  // bring a record that could not be saved to the disk.
  FahrerakteNachholen();
  if (!angebunden()) {
    SpeicherLesenVorbereiten();
    // Before the restore below: the checkpoint of a simulator that went
    // while no server watched becomes the record this one receives.
    SicherungspunktPruefen();
  }
  if (prozessId == 0 || prozessHandle == nullptr) return;
  FahrerakteLaden();
  if (prozessId == 0 || prozessHandle == nullptr) return;
  Zaehlerschritt();
  // Whether or not the counters read: without a drive loaded (the player in
  // a menu) they do not, and pause, resume, collisions and free play must
  // still reach the simulator.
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
    NeuAnbinden();
    plattform::letztenFehlerSetzen(0);
    probe = readMemoryIntOffset(orte::kZaehlerWurzel, orte::zaehler::kHaltestellen);
    // Lost: the record is saved, and the attachment just rebuilt stays for
    // the control step (it is empty when the simulator has gone).
    if (plattform::letzterFehler() != 0) return FahrerakteSpeichern();
  }
  if (probe > kHoechsteHaltestellen) return NeuAnbinden();
  if (probe == 0) return;

  plattform::letztenFehlerSetzen(0);
  FahrerakteWerte werte{};
  for (int zeile : kLeseReihenfolge) {
    const std::uint32_t versatz = kZaehlerVersatz[zeile];
    switch (kFahrerakte[zeile].art) {
      case Zaehlerart::Int:
        werte[zeile] = readMemoryIntOffset(orte::kZaehlerWurzel, versatz);
        break;
      case Zaehlerart::Float:
        werte[zeile] = readMemoryFloatOffset(orte::kZaehlerWurzel, versatz);
        break;
      case Zaehlerart::Double:
        // The store keeps a float: rounded to the nearest one here.
        werte[zeile] = static_cast<float>(readMemoryDoubleOffset(orte::kZaehlerWurzel, versatz));
        break;
    }
  }
  // Some place could not be read: its slot holds another field's value, so
  // nothing of this pass is stored; the record of the last good pass is
  // saved. The simulator may have gone in the middle of the pass.
  if (plattform::letzterFehler() != 0) {
    FahrerakteSpeichern();
    return NeuAnbinden();
  }
  fahrerakteInStore(werte);
  FahrerakteSichern(werte);
}

// Attaches through the simulator's window alone. The previous process id
// is dropped first: attaching leaves it in place when no window is found,
// and a simulator that has gone must leave the attachment empty, never
// pointing at whatever process the system gives its id next.
void Memory::NeuAnbinden() {
  prozessId = 0;
  prozessHandle = nullptr;
  SpeicherLesenVorbereiten();
}

void Memory::Steuerschritt() {
  kollisionByte1 = readMemoryByte(orte::kKollision1);
  kollisionByte2 = readMemoryByte(orte::kKollision2);
  // The third byte holds 0x462804 and the fourth 0x462803, in this order on
  // purpose: each is compared with, and written back to, its own place.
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
