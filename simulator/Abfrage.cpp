// The polling loop with its counter and control steps, and the two readers
// the server calls on demand.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <utility>

#include "core/Datenmanager.h"
#include "files/Fahrerakte.h"
#include "platform/Fehler.h"
#include "simulator/Anbindungsstatus.h"
#include "simulator/Fahrtbeobachter.h"
#include "simulator/Feierabend.h"
#include "simulator/Memory.h"
#include "simulator/Orte.h"
#include "simulator/Weckruf.h"
#include "simulator/Zaehlerblock.h"

namespace {
constexpr auto kPause = std::chrono::milliseconds(200);
// Without a simulator, where the window search follows the window system,
// the loop waits this long between passes unless a window changes: all a
// pass could find then is a simulator, and its window wakes the loop.
constexpr auto kPauseOhneSimulator = std::chrono::seconds(1);
constexpr std::int32_t kHoechsteHaltestellen = 1000000;

// Set while the polling thread waits for a window: only then does a change
// of a window wake it (an attached loop has no use for it).
std::atomic<bool> gWartetAufFenster{false};

void fensterGeaendert() {
  if (gWartetAufFenster.load()) Weckruf::wecken();
}
}  // namespace

void Memory::SpeicherLesenThread() {
  while (!Feierabend::angeordnet()) {
    const std::uint64_t stand = plattform::fensterStand();
    SpeicherLesenDurchgang();
    // The pause is counted from the end of the pass, as a sleep would; a
    // control step run meanwhile does not move the next pass.
    const auto ende = std::chrono::steady_clock::now();
    if (ohneSimulatorInRuhe()) {
      OhneSimulatorWarten(stand, ende);
    } else {
      SpeicherLesenWarten(ende + kPause);
    }
  }
  SpeicherLesenSchluss();
}

// A simulator that went with the end (the game the server was started
// with) is seen to have gone by one more pass, which saves its record;
// the record of one that still runs becomes the checkpoint now instead of
// up to kAbstand later, since no later pass will come.
void Memory::SpeicherLesenSchluss() {
  schluss_ = true;
  SpeicherLesenDurchgang();
}

// Nothing to attach to and nothing to save, and a window that appears would
// be announced. A window with the title whose process could not be attached
// (a game still loading its modules) is looked at again in the usual rhythm:
// nothing announces its module.
bool Memory::ohneSimulatorInRuhe() const {
  return !angebunden() && fensterHandle == 0 && !ablage_.ausstehend() &&
         plattform::fensterAenderungenGefolgt();
}

// Waits up to kPauseOhneSimulator after the pass that ended at `ende`, but
// only up to kPause once a window has changed since `stand` (taken before
// that pass), so the next pass looks for it; however often windows change,
// passes stay kPause apart. The flag is set before the count is looked at:
// a change after the look wakes the thread, one before it is seen.
void Memory::OhneSimulatorWarten(std::uint64_t stand, std::chrono::steady_clock::time_point ende) {
  plattform::fensterAenderungMelden(&fensterGeaendert);
  gWartetAufFenster.store(true);
  auto bis = ende + kPauseOhneSimulator;
  for (;;) {
    if (plattform::fensterStand() != stand) bis = std::min(bis, ende + kPause);
    // A control request wakes it too; without a simulator it waits, as
    // ever, for the next attached pass. However fast requests come, the
    // rest ends at its end, so that the next pass looks for the simulator.
    if (!Weckruf::warten(bis) || Feierabend::angeordnet() ||
        std::chrono::steady_clock::now() >= bis)
      break;
  }
  gWartetAufFenster.store(false);
}

void Memory::SpeicherLesenWarten(std::chrono::steady_clock::time_point bis) {
  // The control step itself makes sure the simulator still runs. Requests
  // that come faster than it runs must not hold the thread here: the pause
  // ends at `bis` whatever is waiting, and the next pass, which stores the
  // counters and sees a simulator that has closed, carries them out too.
  while (Weckruf::warten(bis)) {
    if (Feierabend::angeordnet()) return;
    if (prozessId != 0 && angebunden()) Steuerschritt();
    if (std::chrono::steady_clock::now() >= bis) break;
  }
}

void Memory::SpeicherLesenDurchgang() {
  // Attached or not: once the simulator has closed, nothing else would
  // bring a record that could not be saved to the disk.
  FahrerakteNachholen();
  if (!angebunden()) {
    SpeicherLesenVorbereiten(plattform::Frische::gefolgt);
    // Before the restore below: the checkpoint of a simulator that went
    // while no server watched becomes the record this one receives.
    SicherungspunktPruefen();
  }
  Durchgangsbericht bericht;
  if (prozessId == 0 || prozessHandle == nullptr) return durchgangMelden(bericht);
  FahrerakteLaden();
  if (prozessId == 0 || prozessHandle == nullptr) return durchgangMelden(bericht);
  const std::optional<FahrerakteWerte> gespeichert = Zaehlerschritt(bericht);
  wiederhergestelltMelden(bericht);
  // Published with the counters just stored, before the checkpoint and the
  // control step: a reader that sees this pass's record also sees what it
  // was read from.
  durchgangMelden(bericht);
  if (gespeichert) FahrerakteSichern(*gespeichert);
  // Whether or not the counters read: without a drive loaded (the player in
  // a menu) they do not, and pause, resume, collisions and free play must
  // still reach the simulator.
  if (prozessId == 0 || prozessHandle == nullptr) return;
  Steuerschritt();
}

void Memory::wiederhergestelltMelden(Durchgangsbericht& bericht) {
  const std::optional<FahrerakteDatei> datei = std::exchange(wiederhergestellt_, std::nullopt);
  if (!datei || !bericht.akte) return;
  FahrerakteWerte werte = *bericht.akte;
  for (int zeile = 0; zeile < kFahrerakteZeilen; ++zeile) {
    if (!datei->zeilen[zeile]) continue;
    const FahrerakteEintrag& e = *datei->zeilen[zeile];
    // As a read gives it back: the store keeps the float lines as floats.
    werte[zeile] = kFahrerakte[zeile].art == Zaehlerart::Int ? e.ganz : static_cast<float>(e.zahl);
  }
  bericht.wiederhergestellt = werte;
}

void Memory::durchgangMelden(Durchgangsbericht& bericht) {
  Anbindungsstatus::melden(*this);
  anbindungTeilen();
  const std::shared_ptr<Fahrtbeobachter> beobachter = fahrtbeobachter();
  if (!beobachter) return;
  bericht.zeit = std::chrono::system_clock::now();
  bericht.angebunden = prozessId != 0 && angebunden();
  bericht.schluss = schluss_;
  if (!bericht.angebunden) {
    bericht.akte.reset();
    bericht.wiederhergestellt.reset();
    bericht.stelle.reset();
  } else {
    bericht.prozessId = prozessId;
    bericht.startmarke = prozessHandle->startmarke();
    if (ablage_.wiederherstellungOffen({bericht.prozessId, bericht.startmarke})) {
      bericht.akte.reset();
      bericht.wiederhergestellt.reset();
    }
  }
  beobachter->durchgang(bericht);
}

// The one judgement of a counter-block read, for the polling loop and for
// every other reader of the block.
Memory::Zaehlerurteil Memory::zaehlerUrteilen(Zaehlerlage lage, std::int32_t probe) {
  if (lage == Zaehlerlage::ProbeFehlt) return Zaehlerurteil::Unlesbar;
  if (probe > kHoechsteHaltestellen) return Zaehlerurteil::Unplausibel;
  if (probe == 0) return Zaehlerurteil::Leer;
  if (lage == Zaehlerlage::WerteFehlen) return Zaehlerurteil::Teilweise;
  return Zaehlerurteil::Gut;
}

std::optional<FahrerakteWerte> Memory::Zaehlerschritt(Durchgangsbericht& bericht) {
  // Failures are judged from this pass's reads alone: a code left over from
  // an earlier pass must not count as a failure of this one.
  plattform::letztenFehlerSetzen(0);
  FahrerakteWerte werte{};
  std::int32_t probe = 0;
  Zaehlerlage lage = zaehlerLesen(probe, werte, &bericht);
  Zaehlerurteil urteil = zaehlerUrteilen(lage, probe);
  if (urteil == Zaehlerurteil::Unlesbar) {
    // A probe that did not read: attach anew and look again; if the block
    // still cannot be read, the simulator has lost it.
    NeuAnbinden();
    plattform::letztenFehlerSetzen(0);
    lage = zaehlerLesen(probe, werte, &bericht);
    urteil = zaehlerUrteilen(lage, probe);
    // Lost: the record is saved, and the attachment just rebuilt stays for
    // the control step (it is empty when the simulator has gone).
    if (urteil == Zaehlerurteil::Unlesbar) {
      urteil_ = urteil;
      probe_.reset();
      FahrerakteSpeichern();
      return std::nullopt;
    }
  }
  urteil_ = urteil;
  probe_ = lage == Zaehlerlage::ProbeFehlt ? std::nullopt : std::optional<std::int32_t>(probe);
  switch (urteil) {
    case Zaehlerurteil::Unplausibel:
      NeuAnbinden();
      return std::nullopt;
    case Zaehlerurteil::Leer:
      // A drive that has not served a stop yet: not stored, but its counts
      // (all at their start) are what the drive is measured from.
      if (lage == Zaehlerlage::Gelesen) bericht.akte = werte;
      return std::nullopt;
    case Zaehlerurteil::Teilweise:
      // Some place could not be read: nothing of this pass is stored; the
      // record of the last good pass is saved. The simulator may have gone
      // in the middle of the pass.
      FahrerakteSpeichern();
      NeuAnbinden();
      return std::nullopt;
    case Zaehlerurteil::Unlesbar:
    case Zaehlerurteil::Gut:
      break;
  }
  fahrerakteInStore(werte);
  bericht.akte = werte;
  return werte;
}

std::optional<FahrerakteWerte> Memory::fahrerakteLesen() {
  if (prozessId == 0 || !angebunden()) return std::nullopt;
  FahrerakteWerte werte{};
  std::int32_t probe = 0;
  const Zaehlerlage lage = zaehlerLesen(probe, werte);
  if (zaehlerUrteilen(lage, probe) != Zaehlerurteil::Gut) return std::nullopt;
  return werte;
}

std::size_t Memory::blockLesen(std::uint32_t wurzelVersatz, std::span<const Blockstueck> teile,
                               std::uint32_t* hinweis) {
  Block block{wurzelVersatz, teile, hinweis};
  bloeckeLesen({&block, 1});
  return block.gelesen;
}

void Memory::bloeckeLesen(std::span<Block> bloecke) {
  constexpr std::size_t kHoechstensBloecke = 2;
  // A block's pieces: at most the counter block's probe and fifteen lines.
  constexpr std::size_t kHoechstensJeBlock = 1 + kFahrerakteZeilen;
  std::array<plattform::Lesestueck, kHoechstensBloecke + kHoechstensBloecke * kHoechstensJeBlock>
      stuecke;
  std::array<std::uint32_t, kHoechstensBloecke> wurzel{};
  const std::size_t anzahl = std::min(bloecke.size(), kHoechstensBloecke);
  for (Block& b : bloecke) b.gelesen = 0;
  // Addresses are 32 bits: root plus offset wraps around.
  std::size_t n = 0;
  auto dahinter = [&](const Block& b, std::uint32_t ort) {
    const std::size_t beginn = n;
    for (const Blockstueck& teil : b.stuecke.first(std::min(b.stuecke.size(), kHoechstensJeBlock)))
      stuecke[n++] = {static_cast<std::uint32_t>(ort + teil.versatz), teil.ziel, teil.laenge};
    return beginn;
  };
  for (std::size_t i = 0; i < anzahl; ++i) {
    // No module base (not attached): nothing is read at a bare offset.
    const std::optional<std::uint32_t> ort = adresseVon(bloecke[i].wurzel);
    if (!ort) return;
    stuecke[n++] = {*ort, &wurzel[i], sizeof wurzel[i]};
  }
  // Where a block was last time, read with the roots: while the roots still
  // point there, one call has read everything.
  std::array<std::size_t, kHoechstensBloecke> beginn{};
  std::array<bool, kHoechstensBloecke> vermutet{};
  for (std::size_t i = 0; i < anzahl; ++i) {
    vermutet[i] = bloecke[i].hinweis != nullptr && *bloecke[i].hinweis != 0;
    if (vermutet[i]) beginn[i] = dahinter(bloecke[i], *bloecke[i].hinweis);
  }
  const std::size_t erste =
      plattform::speicherLesenVerstreut(prozessHandle.get(), {stuecke.data(), n});
  // The pieces of blocks that were not read behind their root yet.
  std::array<bool, kHoechstensBloecke> nochmal{};
  bool etwasGelesen = false;
  for (std::size_t i = 0; i < anzahl; ++i) {
    Block& b = bloecke[i];
    if (erste <= i) continue;  // the root did not read
    etwasGelesen = true;
    const bool getroffen = vermutet[i] && wurzel[i] == *b.hinweis;
    if (b.hinweis != nullptr) *b.hinweis = wurzel[i];
    // Behind the right root a piece that fails is the block's own failure;
    // one cut off by another block's failure is read again.
    if (getroffen && erste >= beginn[i])
      b.gelesen = std::min(erste - beginn[i], b.stuecke.size());
    else
      nochmal[i] = true;
  }
  if (!etwasGelesen) return;
  n = 0;
  for (std::size_t i = 0; i < anzahl; ++i)
    if (nochmal[i]) beginn[i] = dahinter(bloecke[i], wurzel[i]);
  if (n > 0) {
    const std::size_t zweite =
        plattform::speicherLesenVerstreut(prozessHandle.get(), {stuecke.data(), n});
    for (std::size_t i = 0; i < anzahl; ++i)
      if (nochmal[i] && zweite > beginn[i])
        bloecke[i].gelesen = std::min(zweite - beginn[i], bloecke[i].stuecke.size());
  }
  if (!plattform::prozessLaeuft(*prozessHandle)) {
    plattform::letztenFehlerSetzen(plattform::kTeilkopie);
    for (Block& b : bloecke) b.gelesen = 0;
  }
}

// The probe and the fifteen lines are read in one go, so the record is
// taken at one instant; one look at whether the process still runs then
// vouches for every value.
Memory::Zaehlerlage Memory::zaehlerLesen(std::int32_t& probe, FahrerakteWerte& werte,
                                         Durchgangsbericht* bericht) {
  std::array<std::int32_t, kFahrerakteZeilen> ganz{};
  float einnahmen = 0;
  double fahrstil = 0;
  std::array<Blockstueck, 1 + kFahrerakteZeilen> stuecke;
  stuecke[0] = {orte::zaehler::kHaltestellen, &probe, sizeof probe};
  for (std::size_t i = 0; i < kLeseReihenfolge.size(); ++i) {
    const int zeile = kLeseReihenfolge[i];
    const std::uint32_t versatz = kZaehlerVersatz[zeile];
    switch (kFahrerakte[zeile].art) {
      case Zaehlerart::Int:
        stuecke[1 + i] = {versatz, &ganz[zeile], sizeof ganz[zeile]};
        break;
      case Zaehlerart::Float:
        stuecke[1 + i] = {versatz, &einnahmen, sizeof einnahmen};
        break;
      case Zaehlerart::Double:
        stuecke[1 + i] = {versatz, &fahrstil, sizeof fahrstil};
        break;
    }
  }
  // Line, block, trip and position for the observer of the drive, with the
  // counters: its block behind a root of its own, read in the same calls.
  Fahrtstelle stelle;
  const std::array<Blockstueck, 7> stelleStuecke = {{
      {orte::position::kX, &stelle.x, sizeof stelle.x},
      {orte::position::kY, &stelle.y, sizeof stelle.y},
      {orte::position::kKachel, &stelle.kachel, sizeof stelle.kachel},
      {orte::position::kLinie, &stelle.linie, sizeof stelle.linie},
      {orte::position::kUmlauf, &stelle.umlauf, sizeof stelle.umlauf},
      {orte::position::kTrip, &stelle.trip, sizeof stelle.trip},
      {orte::position::kFahrplanaktivInt, &stelle.fahrplan, sizeof stelle.fahrplan},
  }};
  std::array<Block, 2> bloecke = {{{orte::kZaehlerWurzel, stuecke, &zaehlerHinweis_},
                                   {orte::kPositionWurzel, stelleStuecke, &stelleHinweis_}}};
  bloeckeLesen(std::span(bloecke).first(bericht != nullptr ? 2 : 1));
  if (bericht != nullptr) {
    bericht->stelle.reset();
    if (bloecke[1].gelesen == stelleStuecke.size()) bericht->stelle = stelle;
  }
  const std::size_t gelesen = bloecke[0].gelesen;
  if (gelesen == 0) return Zaehlerlage::ProbeFehlt;
  if (gelesen < stuecke.size()) return Zaehlerlage::WerteFehlen;
  for (int zeile = 0; zeile < kFahrerakteZeilen; ++zeile) {
    switch (kFahrerakte[zeile].art) {
      case Zaehlerart::Int:
        werte[zeile] = ganz[zeile];
        break;
      case Zaehlerart::Float:
        werte[zeile] = einnahmen;
        break;
      case Zaehlerart::Double:
        // The store keeps a float: rounded to the nearest one here.
        werte[zeile] = static_cast<float>(fahrstil);
        break;
    }
  }
  return Zaehlerlage::Gelesen;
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

// Everything the step needs to decide is read first, in as few calls as the
// places allow (the five bytes and the two chains' roots at once, then the
// free-play chain's second link, then its byte); one look at whether the
// process still runs then vouches for the reads and guards the writes that
// follow. What is already as wanted is not written again, so an idle pass
// writes nothing; what ends up in the simulator is the same.
void Memory::Steuerschritt() {
  // Without the module's base there is no place of the simulator to write.
  const std::optional<std::uint32_t> basis = adresseVon(0);
  if (!basis) return;
  const auto ort = [basis = *basis](std::uint32_t modulVersatz) {
    return static_cast<std::uint32_t>(basis + modulVersatz);
  };
  std::uint8_t schalter[5] = {};  // 0x462801, 0x462802, 0x462804, 0x462803, 0x462819
  std::uint32_t pauseWurzel = 0;
  std::uint32_t freiWurzel = 0;
  const plattform::Lesestueck erste[] = {
      {ort(orte::kKollision1), &schalter[0], 1},
      {ort(orte::kKollision2), &schalter[1], 1},
      // The third byte holds 0x462804 and the fourth 0x462803, in this order
      // on purpose: each is compared with, and written back to, its own place.
      {ort(orte::kKollision4), &schalter[2], 1},
      {ort(orte::kKollision3), &schalter[3], 1},
      {ort(orte::kRuecksetz), &schalter[4], 1},
      {ort(orte::kPauseWurzel), &pauseWurzel, sizeof pauseWurzel},
      {ort(orte::kFreiesSpielWurzel), &freiWurzel, sizeof freiWurzel},
  };
  const std::size_t gelesen = plattform::speicherLesenVerstreut(prozessHandle.get(), erste);
  const bool schalterGelesen = gelesen >= 5;
  const bool pauseGelesen = gelesen >= 6;
  const bool freiGelesen = gelesen >= 7;

  std::uint32_t freiZeiger = 0;
  const plattform::Lesestueck zweites{
      static_cast<std::uint32_t>(freiWurzel + orte::kFreiesSpielVersatz1), &freiZeiger,
      sizeof freiZeiger};
  const bool freiZeigerGelesen =
      freiGelesen && plattform::speicherLesenVerstreut(prozessHandle.get(), {&zweites, 1}) == 1;
  const std::uint32_t freiOrt = freiZeiger + orte::kFreiesSpielVersatz2;
  std::uint8_t frei = 0;
  const plattform::Lesestueck drittes{freiOrt, &frei, sizeof frei};
  const bool freiByteGelesen = freiZeigerGelesen && plattform::speicherLesenVerstreut(
                                                        prozessHandle.get(), {&drittes, 1}) == 1;

  // A simulator that has gone keeps its requests for the next one.
  if (!plattform::prozessLaeuft(*prozessHandle)) return;

  if (schalterGelesen) {
    kollisionByte1 = schalter[0];
    kollisionByte2 = schalter[1];
    kollisionByte3 = schalter[2];
    kollisionByte4 = schalter[3];
    ruecksetzByte = schalter[4];
    const std::uint8_t soll = Datenmanager::isKollisionAus() ? 0 : 1;
    if (kollisionByte1 != soll) schreibenJetzt(ort(orte::kKollision1), soll);
    if (kollisionByte3 != soll) schreibenJetzt(ort(orte::kKollision4), soll);
    if (kollisionByte4 != soll) schreibenJetzt(ort(orte::kKollision3), soll);
    if (ruecksetzByte == 1) schreibenJetzt(ort(orte::kRuecksetz), 0);
  }

  // The request is reset only if it is still the one carried out, so a
  // request that arrives meanwhile is carried out next (it woke the loop).
  // Like a failed write, a root that did not read uses the request up.
  const std::int32_t pause = Datenmanager::isSollPausieren();
  if (pause == 1 || pause == 0) {
    if (pauseGelesen)
      schreibenJetzt(static_cast<std::uint32_t>(pauseWurzel + orte::kPauseVersatz),
                     static_cast<std::uint8_t>(pause));
    Datenmanager::sollPausierenErledigt(pause);
  }

  // Level-held: whatever the simulator did with the byte, it holds the
  // wanted value after every pass. A byte that did not read is written.
  const std::uint8_t freiSoll = Datenmanager::isFreiesSpiel() ? 1 : 0;
  if (freiZeigerGelesen && (!freiByteGelesen || frei != freiSoll))
    schreibenJetzt(freiOrt, freiSoll);
}

// Each value is stored as the primitive read would leave its slot: the value
// when it read, else what the slot held (the last value of its kind read
// by this copy), so the results are those of one read per value; the reads
// themselves are one gathered read after the root.
bool Memory::positionAktualisieren() {
  if (!angebunden()) SpeicherLesenVorbereiten();
  if (prozessId == 0 || prozessHandle == nullptr) return false;
  plattform::letztenFehlerSetzen(0);
  std::int32_t kachel = 0;
  float wert[4] = {};
  const std::array<Blockstueck, 5> stuecke = {{
      {orte::position::kKachel, &kachel, sizeof kachel},
      {orte::position::kX, &wert[0], sizeof(float)},
      {orte::position::kY, &wert[1], sizeof(float)},
      {orte::position::kZeile45, &wert[2], sizeof(float)},
      {orte::position::kZeile47, &wert[3], sizeof(float)},
  }};
  std::size_t gelesen = blockLesen(orte::kPositionWurzel, stuecke);
  if (gelesen >= 1) intWert = kachel;
  Datenmanager::setKachel(intWert);
  // A tile that did not read stays as it was even when a new attachment
  // reads the rest.
  const bool alle = gelesen == stuecke.size();
  if (gelesen == 0) {
    // The following reads use the new attachment.
    SpeicherLesenVorbereiten();
    gelesen = blockLesen(orte::kPositionWurzel, std::span(stuecke).subspan(1)) + 1;
  }
  void (*const setzen[4])(float) = {&Datenmanager::setX, &Datenmanager::setY,
                                    &Datenmanager::setZeile45, &Datenmanager::setZeile47};
  for (std::size_t i = 0; i < 4; ++i) {
    if (gelesen >= 2 + i) floatWert = wert[i];
    setzen[i](floatWert);
  }
  return alle;
}

bool Memory::stellungLesen(std::uint32_t& wurzel) {
  if (prozessId == 0 || !angebunden()) return false;
  std::int32_t ganz[5] = {};  // tile, line, block, trip, timetable
  float wert[4] = {};         // x, y, the two further values
  const std::array<Blockstueck, 9> stuecke = {{
      {orte::position::kKachel, &ganz[0], sizeof ganz[0]},
      {orte::position::kX, &wert[0], sizeof wert[0]},
      {orte::position::kY, &wert[1], sizeof wert[1]},
      {orte::position::kZeile45, &wert[2], sizeof wert[2]},
      {orte::position::kZeile47, &wert[3], sizeof wert[3]},
      {orte::position::kLinie, &ganz[1], sizeof ganz[1]},
      {orte::position::kUmlauf, &ganz[2], sizeof ganz[2]},
      {orte::position::kTrip, &ganz[3], sizeof ganz[3]},
      {orte::position::kFahrplanaktivInt, &ganz[4], sizeof ganz[4]},
  }};
  if (blockLesen(orte::kPositionWurzel, stuecke, &wurzel) != stuecke.size()) return false;
  Datenmanager::setKachel(ganz[0]);
  Datenmanager::setX(wert[0]);
  Datenmanager::setY(wert[1]);
  Datenmanager::setZeile45(wert[2]);
  Datenmanager::setZeile47(wert[3]);
  Datenmanager::setLinie(ganz[1]);
  Datenmanager::setUmlauf(ganz[2]);
  Datenmanager::setTrip(ganz[3]);
  Datenmanager::setFahrplanaktivInt(ganz[4]);
  return true;
}

bool Memory::linieAktualisieren() {
  if (!angebunden()) SpeicherLesenVorbereiten();
  std::int32_t wert[4] = {};
  const std::array<Blockstueck, 4> stuecke = {{
      {orte::position::kLinie, &wert[0], sizeof wert[0]},
      {orte::position::kUmlauf, &wert[1], sizeof wert[1]},
      {orte::position::kTrip, &wert[2], sizeof wert[2]},
      {orte::position::kFahrplanaktivInt, &wert[3], sizeof wert[3]},
  }};
  const std::size_t gelesen = blockLesen(orte::kPositionWurzel, stuecke);
  void (*const setzen[4])(std::int32_t) = {&Datenmanager::setLinie, &Datenmanager::setUmlauf,
                                           &Datenmanager::setTrip,
                                           &Datenmanager::setFahrplanaktivInt};
  for (std::size_t i = 0; i < 4; ++i) {
    adresse = orte::kPositionWurzel;
    versatz = stuecke[i].versatz;
    if (gelesen >= 1 + i) intWert = wert[i];
    setzen[i](intWert);
  }
  return gelesen == stuecke.size();
}
