#include "simulator/Memory.h"

#include <mutex>

#include "simulator/Orte.h"

Memory* Memory::instanzPointer = nullptr;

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

bool Memory::angebunden() const {
  return prozessHandle != nullptr && prozessId - 1u <= 0xFFFFFFFDu;
}

Memory::ProzessHandle Memory::SpeicherLesenVorbereiten() {
  fensterHandle = plattform::fensterFinden(orte::kFensterTitel);
  const std::uint32_t gefunden = plattform::fensterProzessId(fensterHandle);
  // Like the system call it stands for, a window that is not there leaves
  // the id it would have received unchanged.
  if (gefunden != 0 || fensterHandle != 0) prozessId = gefunden;
  SetPrivilege(plattform::eigenesTokenOeffnen(), "SeDebugPrivilege", 1);
  prozessHandle = plattform::prozessOeffnen(prozessId);
  basis_ = 0;
  basisHandle_.reset();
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
