#include "simulator/Memory.h"

#include <mutex>
#include <vector>

#include "platform/Zugriff.h"
#include "simulator/Orte.h"

Memory* Memory::instanzPointer = nullptr;

namespace {

// The polling thread's attachment, for the on-demand requests to reuse while
// that thread still holds it: it holds no handle of its own, so it never
// keeps a process open.
struct LetzteAnbindung {
  std::mutex sperre;
  std::uint32_t prozessId = 0;
  plattform::Fenster fenster = 0;
  std::weak_ptr<const plattform::Prozess> prozess;
  std::uint64_t basis = 0;
};

LetzteAnbindung& letzteAnbindung() {
  static LetzteAnbindung anbindung;
  return anbindung;
}

// Whether window `fund` still carries the simulator's title and still names
// its owner, as a search made now would find it.
bool fensterNochDa(const plattform::Fensterfund& fund) {
  return plattform::fensterGilt(fund, orte::kFensterTitel);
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
  {
    const std::lock_guard<std::mutex> halten(letzte.sperre);
    kopie.prozessId = letzte.prozessId;
    kopie.fensterHandle = letzte.fenster;
    kopie.prozessHandle = letzte.prozess.lock();
    kopie.basis_ = letzte.basis;
  }
  kopie.basisId_ = kopie.prozessId;
  kopie.basisHandle_ = kopie.prozessHandle;
  return kopie;
}

Memory Memory::gueltigeAnbindung() {
  Memory kopie = anbindungUebernehmen();
  // A handle pins its process: while it runs, the id cannot be another's.
  if (kopie.prozessHandle != nullptr && plattform::prozessLaeuft(*kopie.prozessHandle) &&
      fensterNochDa({kopie.fensterHandle, kopie.prozessId}))
    return kopie;
  return getInstance();
}

void Memory::anbindungTeilen() const {
  LetzteAnbindung& letzte = letzteAnbindung();
  const std::lock_guard<std::mutex> halten(letzte.sperre);
  const bool da = angebunden();
  letzte.prozessId = da ? prozessId : 0;
  letzte.fenster = da ? fensterHandle : 0;
  letzte.prozess = da ? prozessHandle : nullptr;
  letzte.basis = da ? basis_ : 0;
}

bool Memory::angebunden() const {
  return prozessHandle != nullptr && prozessId - 1u <= 0xFFFFFFFDu;
}

Memory::ProzessHandle Memory::SpeicherLesenVorbereiten(plattform::Frische frische) {
  const std::vector<plattform::Fensterfund> fenster =
      plattform::fensterAlleFinden(orte::kFensterTitel, frische);
  // Only a process found through the simulator's window is ever opened: an
  // id kept from an earlier attachment may by now name any other process.
  fensterHandle = fenster.empty() ? 0 : fenster.front().fenster;
  prozessId = 0;
  prozessHandle = nullptr;
  basis_ = 0;
  basisHandle_.reset();
  zaehlerHinweis_ = 0;
  stelleHinweis_ = 0;
  bool privileg = false;
  // The first window's is the reason told: the search's first answer.
  std::optional<Anbindungsbefund> hindernis;
  for (const plattform::Fensterfund& fund : fenster) {
    if (fund.prozessId == 0) continue;
    // Only needed to open a process: without one, a pass asks for nothing.
    if (!privileg) SetPrivilege(plattform::eigenesTokenOeffnen(), "SeDebugPrivilege", 1);
    privileg = true;
    if (anbindenAn(fund)) {
      befund_ = Anbindungsbefund::mit(Anbindungsgrund::Liest, prozessId, programmVon(prozessId));
      return prozessHandle;
    }
    if (!hindernis) hindernis = hindernisVon(fund);
  }
  if (hindernis)
    befund_ = *hindernis;
  else if (!fenster.empty())  // a window that names no process
    befund_ = Anbindungsbefund::mit(Anbindungsgrund::FremdesFenster);
  else
    befund_ = {};
  return prozessHandle;
}

Anbindungsbefund Memory::hindernisVon(const plattform::Fensterfund& fund) const {
  // Passes without a simulator come five times a second; the same window's
  // process is looked at once.
  if (befund_.prozessId == fund.prozessId && befund_.grund != Anbindungsgrund::Liest &&
      befund_.grund != Anbindungsgrund::KeinFenster)
    return Anbindungsbefund::mit(befund_.grund, befund_.prozessId, befund_.programm,
                                 befund_.ptraceScope);
  const plattform::Zugriffsbefund zugriff = plattform::zugriffPruefen(fund.prozessId);
  Anbindungsbefund b =
      Anbindungsbefund::mit(Anbindungsgrund::FremdesFenster, fund.prozessId,
                            plattform::programmName(fund.prozessId), zugriff.ptraceScope);
  using H = plattform::Zugriffshindernis;
  switch (zugriff.hindernis) {
    case H::keines:
      break;
    case H::prozessWeg:
      return {};
    case H::andererBenutzer:
      b.grund = Anbindungsgrund::AndererBenutzer;
      break;
    case H::ptraceScope:
      b.grund = Anbindungsgrund::PtraceScope;
      break;
    case H::erhoeht:
      b.grund = Anbindungsgrund::Erhoeht;
      break;
    case H::faehigkeitFehlt:
    case H::andereRechte:
      b.grund = Anbindungsgrund::Verweigert;
      break;
  }
  return b;
}

std::string Memory::programmVon(std::uint32_t pid) const {
  if (befund_.prozessId == pid && !befund_.programm.empty()) return befund_.programm;
  return plattform::programmName(pid);
}

Anbindungsbefund Memory::befund() const {
  if (prozessId == 0 || !angebunden()) return befund_;
  Anbindungsbefund b =
      Anbindungsbefund::mit(Anbindungsgrund::Liest, befund_.prozessId, befund_.programm);
  if (urteil_ != Zaehlerurteil::Gut && urteil_ != Zaehlerurteil::Leer) {
    b.grund = Anbindungsgrund::MenueOderLaden;
    b.gelesen = probe_;
  }
  return b;
}

// Another program's window may carry the title. A process whose module
// cannot be found is no simulator to this program (or not one yet): every
// place would be a bare offset into its memory, and the control step would
// write into its code.
bool Memory::anbindenAn(const plattform::Fensterfund& fund) {
  ProzessHandle prozess = plattform::prozessOeffnen(fund.prozessId);
  if (prozess == nullptr) return false;
  const std::uint64_t basis = basisVon(fund.prozessId, *prozess);
  // The handle pins the process it names. Had the simulator ended between
  // the look at its window and the opening, its id could already be another
  // process's; its window would be gone by now.
  if (basis == 0 || !fensterNochDa(fund)) return false;
  fensterHandle = fund.fenster;
  prozessId = fund.prozessId;
  prozessHandle = std::move(prozess);
  basis_ = basis;
  basisId_ = prozessId;
  basisHandle_ = prozessHandle;
  return true;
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
