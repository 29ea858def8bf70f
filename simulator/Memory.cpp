#include "simulator/Memory.h"

#include <mutex>

#include "simulator/Orte.h"

Memory* Memory::instanzPointer = nullptr;

namespace {

// The last attachment any copy made, for the on-demand requests to reuse
// while a copy still holds it (the polling thread keeps its own): it holds
// no handle of its own, so it never keeps a process open.
struct LetzteAnbindung {
  std::mutex sperre;
  std::uint32_t prozessId = 0;
  plattform::Fenster fenster = 0;
  std::weak_ptr<const plattform::Prozess> prozess;
};

LetzteAnbindung& letzteAnbindung() {
  static LetzteAnbindung anbindung;
  return anbindung;
}

}  // namespace

Memory::Memory()
    : prozessId(0xFFFFFFFFu),
      fensterHandle(0),
      prozessHandle(),
      zeiger(0),
      zeiger2(0),
      intWert(0),
      floatWert(0),
      doubleWert(0),
      byteWert(0),
      adresse(0),
      versatz(0),
      kollisionByte1(0),
      kollisionByte2(0),
      kollisionByte3(0),
      kollisionByte4(0),
      ruecksetzByte(0) {}

Memory Memory::getInstance() {
  static std::once_flag erstellt;
  std::call_once(erstellt, [] { instanzPointer = new Memory(); });
  return *instanzPointer;
}

Memory Memory::anbindungUebernehmen() {
  Memory kopie = getInstance();
  LetzteAnbindung& letzte = letzteAnbindung();
  const std::lock_guard<std::mutex> halten(letzte.sperre);
  kopie.prozessId = letzte.prozessId;
  kopie.fensterHandle = letzte.fenster;
  kopie.prozessHandle = letzte.prozess.lock();
  return kopie;
}

Memory Memory::gueltigeAnbindung() {
  Memory kopie = anbindungUebernehmen();
  // A handle pins its process: while it runs, the id cannot be another's.
  // Its window must still be the simulator's too, as an attachment made now
  // would find it (on Linux a look that asks the X server nothing while no
  // window changed).
  if (kopie.prozessHandle != nullptr && plattform::prozessLaeuft(*kopie.prozessHandle) &&
      plattform::fensterFinden(orte::kFensterTitel) == kopie.fensterHandle)
    return kopie;
  return getInstance();
}

bool Memory::angebunden() const {
  return prozessHandle != nullptr && prozessId - 1u <= 0xFFFFFFFDu;
}

Memory::ProzessHandle Memory::SpeicherLesenVorbereiten(plattform::Frische frische) {
  fensterHandle = plattform::fensterFinden(orte::kFensterTitel, frische);
  // Only a process found through the simulator's window is ever opened: an
  // id kept from an earlier attachment may by now name any other process.
  prozessId = fensterHandle != 0 ? plattform::fensterProzessId(fensterHandle) : 0;
  // Only needed to open a process: without one, a pass asks for nothing.
  if (prozessId != 0) SetPrivilege(plattform::eigenesTokenOeffnen(), "SeDebugPrivilege", 1);
  prozessHandle = plattform::prozessOeffnen(prozessId);
  // The handle pins the process it names. Had the simulator ended between
  // the look at its window and the opening, its id could already be another
  // process's; its window would be gone by now. (A second search, as the
  // first, costs no round trip to the X server while nothing changed.)
  if (prozessHandle != nullptr && (plattform::fensterFinden(orte::kFensterTitel) != fensterHandle ||
                                   plattform::fensterProzessId(fensterHandle) != prozessId))
    prozessHandle = nullptr;
  if (prozessHandle != nullptr) {
    LetzteAnbindung& letzte = letzteAnbindung();
    const std::lock_guard<std::mutex> halten(letzte.sperre);
    letzte.prozessId = prozessId;
    letzte.fenster = fensterHandle;
    letzte.prozess = prozessHandle;
  }
  basis_ = 0;
  basisHandle_.reset();
  zaehlerHinweis_ = 0;
  stelleHinweis_ = 0;
  return prozessHandle;
}

int Memory::SetPrivilege(const plattform::Zugriffstoken& token, const char* name, int an) {
  return plattform::privilegSetzen(token, name, an);
}

std::uint64_t Memory::GetModuleBase(const char* name, std::uint32_t pid) {
  return plattform::modulBasis(name, pid);
}

unsigned Memory::SetForegroundWindowInternal() {
  if (prozessId == 0 || prozessId == 0xFFFFFFFFu) SpeicherLesenVorbereiten();
  return plattform::fensterNachVorneHolen(fensterHandle);
}
