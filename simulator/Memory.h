// Class Memory: a state copy of the attachment to the simulator, the memory
// primitives that read and write its places, the polling loop, the on-demand
// readers, the control step, the file thread and the driver record.
//
// A plain, copyable value. Each thread and each server command works on a
// copy of its own from getInstance(); nothing is shared between copies but
// the process handle, whose ownership is shared so that it closes when the
// last copy holding it lets go (a discarded or re-attached copy never closes
// a handle another copy still uses). A copy belongs to one thread at a time.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "files/Fahrerakte.h"
#include "files/Fahrerakteablage.h"
#include "files/Sicherungsablage.h"
#include "platform/Dateisystem.h"
#include "platform/Fenster.h"
#include "platform/Prozess.h"
#include "simulator/Anbindungsgrund.h"

struct Durchgangsbericht;

class Memory {
 public:
  using ProzessHandle = std::shared_ptr<const plattform::Prozess>;

  // prozessId all ones (not looked up yet); everything else zero.
  Memory();

  // A copy of the shared instance, created on the first call (safe against
  // two first calls at once) and never changed afterwards: every copy starts
  // unattached. Any thread may call.
  static Memory getInstance();

  // Thread bodies; each returns once Feierabend::anordnen() was called (the
  // polling thread after its closing pass, SpeicherLesenSchluss).
  void SpeicherLesenThread();
  void DateiLesenThread();

  // One pass of each thread, without its pause. The polling pass publishes
  // its attachment (Anbindungsstatus) once it has stored the counters, or
  // when it ends without a simulator.
  void SpeicherLesenDurchgang();
  void DateiLesenDurchgang();
  // The polling thread's pause: waits until `bis`, and whenever a control
  // request wakes it meanwhile (Weckruf), runs the control step at once if
  // this copy is attached to a simulator that still runs; a request for a
  // simulator that has gone waits for the next attached pass.
  void SpeicherLesenWarten(std::chrono::steady_clock::time_point bis);
  // The pause while no simulator is attached and no record waits to be
  // saved, where the window search follows the window system: up to a
  // second, ended 200 ms after the pass once a window has changed since
  // `stand` (plattform::fensterStand() before the pass that ended at
  // `ende`). Polling thread only.
  bool ohneSimulatorInRuhe() const;
  void OhneSimulatorWarten(std::uint64_t stand, std::chrono::steady_clock::time_point ende);
  // The polling thread's last pass at an orderly end: a pass as any other,
  // whose record, read from a simulator that still runs, is kept as the
  // checkpoint at once. Polling thread only.
  void SpeicherLesenSchluss();

  // Attachment: finds the windows titled "Omsi 2" and, where there is one,
  // enables the debug privilege and opens the process of each in the
  // search's order until one holds the module "Omsi.exe"; that one is
  // attached, with its window and its module base. Returns the new process
  // handle, or null when no window's process could be opened and holds the
  // module (a folder of that name open in a file manager, a game still
  // loading its modules): the copy is then not attached, its id is 0, and
  // its window is the first with the title, if any (for the focus, which
  // writes nothing). Replaces the previous handles and base. A process
  // whose window no longer names it once it is open is let go again.
  // `frische` is the first search's (the polling loop, which looks again in
  // 200 ms, lets it lag; the look after the opening is always up to date).
  ProzessHandle SpeicherLesenVorbereiten(plattform::Frische frische = plattform::Frische::aktuell);
  // A copy for an on-demand request: attached as the polling thread's copy
  // was at the end of its last pass, as long as that copy still holds the
  // attachment, the process still runs (its handle pins it, so it is the
  // same process by its start mark) and its window still carries the
  // title; else a fresh copy that attaches when used. Costs one system call
  // where the attachment holds: no window search, privilege check or file.
  // No other copy's attachment is shared. Any thread.
  static Memory gueltigeAnbindung();
  // A copy attached to what the last attachment of any copy found, as long
  // as some copy still holds it, without looking whether it still runs
  // (else unattached): for a reader that only reads through it and judges
  // its reads. No system call. Any thread.
  static Memory anbindungUebernehmen();
  // Attached: a process handle and an id that is neither 0 nor all ones.
  bool angebunden() const;
  // Why this copy is or is not reading the simulator after its last pass:
  // what the last attachment found, and while attached what the counter
  // block's last read told (a drive, or none: a menu or a map loading).
  Anbindungsbefund befund() const;
  // 1 when `name` is now enabled (or disabled) in `token`, else 0.
  static int SetPrivilege(const plattform::Zugriffstoken& token, const char* name, int an);
  // Base of module `name` in process `pid`, or 0.
  static std::uint64_t GetModuleBase(const char* name, std::uint32_t pid);
  // Attaches if no process was found yet, then brings the window to the
  // front with the Alt key's help (plattform::fensterNachVorneHolen; with no
  // window the keys are sent all the same). Returns the number of key events
  // inserted.
  unsigned SetForegroundWindowInternal();

  // Memory primitives. Offsets are unsigned 32-bit; addresses are computed
  // modulo 2^32 from the module base. A failed read leaves its slot (and a
  // failed pointer read its link) unchanged and returns the slot; failure
  // shows only in the thread's last-error code (299: not readable), which
  // they never clear. Without a module base (no process, or none that holds
  // the module) nothing is read or written at all: 299, or 6 without a
  // process.
  float readMemoryFloat(std::uint32_t modulVersatz);
  std::int32_t readMemoryInt(std::uint32_t modulVersatz);
  std::uint8_t readMemoryByte(std::uint32_t modulVersatz);
  float readMemoryFloatOffset(std::uint32_t modulVersatz, std::uint32_t versatz);
  double readMemoryDoubleOffset(std::uint32_t modulVersatz, std::uint32_t versatz);
  std::int32_t readMemoryIntOffset(std::uint32_t modulVersatz, std::uint32_t versatz);
  std::uint8_t readMemoryByteOffset(std::uint32_t modulVersatz, std::uint32_t versatz);
  bool writeMemoryByte(std::uint32_t modulVersatz, std::uint8_t wert);
  bool writeMemoryByte1Offset(std::uint32_t modulVersatz, std::uint32_t versatz, std::uint8_t wert);
  bool writeMemoryByte2Offset(std::uint32_t modulVersatz, std::uint32_t versatz,
                              std::uint32_t versatz2, std::uint8_t wert);
  bool writeMemoryInt1Offset(std::uint32_t modulVersatz, std::uint32_t versatz, std::int32_t wert);
  bool writeMemoryFloat1Offset(std::uint32_t modulVersatz, std::uint32_t versatz, float wert);
  bool writeMemoryDouble1Offset(std::uint32_t modulVersatz, std::uint32_t versatz, double wert);

  // The driver record as the polling loop would store it now, read through
  // this copy's attachment by the loop's own rules (the block in one read, a
  // plausible stop count, every line read); nothing when they refuse it or
  // the copy is not attached. Stores, saves and attaches nothing: for a
  // reader that wants the counters sooner than the loop's next pass.
  std::optional<FahrerakteWerte> fahrerakteLesen();

  // On-demand readers for the server: position and line into the store.
  // True when every value came from the simulator in this call (a value
  // that did not read is stored as its slot holds it, as before).
  bool positionAktualisieren();
  bool linieAktualisieren();
  // Position and trip in one gathered read through this copy's attachment,
  // into the store: true when every value read. Otherwise nothing is
  // stored, and nothing is attached or searched: it never waits on the
  // window system. `wurzel` is where their block was found last time (0:
  // not yet), and where it is now afterwards: a block that stayed is read
  // with its root in one call. Any thread.
  bool stellungLesen(std::uint32_t& wurzel);

  // Driver record: save the store's record to "savePlugin.cfg"; write a
  // saved record back into the simulator and delete the file.
  //
  // A save that fails is tried again for about two seconds; then the record
  // stays pending in this copy, and FahrerakteNachholen (called at the start
  // of every pass, attached or not) tries once more, until it is on disk. A
  // newer record replaces a pending one; while one is pending, the restore
  // writes it, not an older file, into the simulator. The save also lets go
  // of the checkpoint that the loop kept while attached (FahrerakteSichern),
  // once the record is on the disk. Polling thread only.
  void FahrerakteSpeichern();
  void FahrerakteNachholen();
  void FahrerakteLaden();

  // The attachment and the result slots, in this order.
  std::uint32_t prozessId;
  plattform::Fenster fensterHandle;
  ProzessHandle prozessHandle;
  std::uint32_t zeiger;
  std::uint32_t zeiger2;
  std::int32_t intWert;
  float floatWert;
  double doubleWert;
  std::uint8_t byteWert;
  std::uint32_t adresse;
  std::uint32_t versatz;
  std::uint8_t kollisionByte1;
  std::uint8_t kollisionByte2;
  std::uint8_t kollisionByte3;
  std::uint8_t kollisionByte4;
  std::uint8_t ruecksetzByte;

 private:
  // The module base for the current attachment: found once (non-zero) and
  // kept while prozessId and prozessHandle stay the same, since a live
  // process's main module never moves and a new process always comes with a
  // new attachment; a base another copy found for the same running process
  // is taken over. While not found it is looked up on every access.
  std::uint64_t modulBasis();
  // The base of the module in process `pid`, opened as `prozess`: one that
  // any copy found for the same running process, else looked up. 0 when the
  // process holds no such module.
  static std::uint64_t basisVon(std::uint32_t pid, const plattform::Prozess& prozess);
  // The address of a module offset; nothing without a base (the code is
  // then set).
  std::optional<std::uint32_t> adresseVon(std::uint32_t modulVersatz);
  bool lesen(std::uint32_t adresse, void* ziel, std::size_t laenge);
  bool schreiben(std::uint32_t adresse, const void* quelle, std::size_t laenge);
  bool schreiben(std::optional<std::uint32_t> adresse, const void* quelle, std::size_t laenge);
  template <typename T>
  T lesenInSlot(T& slot, std::optional<std::uint32_t> adresse);
  // The end of a one-pointer chain (see readMemoryIntOffset); nothing
  // without a base.
  std::optional<std::uint32_t> kette(std::uint32_t modulVersatz, std::uint32_t versatz);
  // Attaches to the process of `fund` if it opens and holds the module.
  bool anbindenAn(const plattform::Fensterfund& fund);
  // Why the process of `fund` (whose attachment failed) cannot be read, or
  // that it holds no module; what an earlier pass found for the same
  // process is taken again without asking the system.
  Anbindungsbefund hindernisVon(const plattform::Fensterfund& fund) const;
  // The program's name for the attached process, kept while it stays.
  std::string programmVon(std::uint32_t pid) const;
  // Shares this copy's attachment (or that it has none) with the on-demand
  // copies of gueltigeAnbindung(). Only the polling thread's copy does.
  void anbindungTeilen() const;
  void Steuerschritt();
  // Stores the counters when they read; returns what it stored. Puts what
  // the pass read for the observer of the drive into `bericht`: the record
  // when it read whole with a plausible stop count (also 0, which is not
  // stored), and line, block, trip and position, read with it.
  std::optional<FahrerakteWerte> Zaehlerschritt(Durchgangsbericht& bericht);
  // Publishes the pass's state (Anbindungsstatus), shares the attachment
  // and hands `bericht`, completed, to the observer of the drive, if any.
  void durchgangMelden(Durchgangsbericht& bericht);
  // Puts the record this pass restored into its report.
  void wiederhergestelltMelden(Durchgangsbericht& bericht);
  // The counter block read for one pass: whether the probe (the stop count)
  // read, and whether all fifteen lines did; a process that has gone counts
  // as a probe that did not read. With `bericht`, the position block is
  // read in the same calls, into its `stelle` (reset when it did not read).
  enum class Zaehlerlage { ProbeFehlt, WerteFehlen, Gelesen };
  Zaehlerlage zaehlerLesen(std::int32_t& probe, FahrerakteWerte& werte,
                           Durchgangsbericht* bericht = nullptr);
  // What a read of the block means: not readable; a stop count beyond what
  // any drive reaches (not the counter block); no block set up (0); some
  // line not read; a record to store.
  enum class Zaehlerurteil { Unlesbar, Unplausibel, Leer, Teilweise, Gut };
  static Zaehlerurteil zaehlerUrteilen(Zaehlerlage lage, std::int32_t probe);
  // A value behind a root pointer: its offset, where it goes, its width.
  struct Blockstueck {
    std::uint32_t versatz;
    void* ziel;
    std::size_t laenge;
  };
  // Reads the root pointer at module offset `wurzel`, then the pieces behind
  // it in one gathered read, then looks once whether the process still runs.
  // With `hinweis` (where the root pointed last time, 0: unknown) the pieces
  // behind the hint are read in the root's own call, and again behind the
  // root only when it points elsewhere now; the hint is set to the root.
  // Returns how many leading pieces were read, 0 when the root did not read
  // or the process has gone (code kTeilkopie then, as for a failed read).
  std::size_t blockLesen(std::uint32_t wurzel, std::span<const Blockstueck> stuecke,
                         std::uint32_t* hinweis = nullptr);
  // Blocks behind roots of their own, read together: the roots and the
  // pieces behind every hint in one gathered read, the pieces of blocks whose
  // root moved (or that had no hint) in a second; then one look whether the
  // process still runs. Each block's `gelesen` as blockLesen returns it.
  struct Block {
    std::uint32_t wurzel;
    std::span<const Blockstueck> stuecke;
    std::uint32_t* hinweis = nullptr;
    std::size_t gelesen = 0;
  };
  void bloeckeLesen(std::span<Block> bloecke);
  // One byte written with no look at whether the process runs: for the
  // control step, which has just looked.
  void schreibenJetzt(std::uint32_t adresse, std::uint8_t wert);
  void NeuAnbinden();
  bool FahrerakteSchreiben(const FahrerakteDatei& akte);
  // The checkpoint (files/Sicherungsablage.h): a good record read from the
  // attached simulator is kept on the disk; with none attached, the
  // checkpoint of a simulator that has gone becomes the record to restore.
  void FahrerakteSichern(const FahrerakteWerte& werte);
  void SicherungspunktPruefen();

  friend struct MemoryTestzugang;

  static Memory* instanzPointer;

  // The files of the driver record and the marker files go through this.
  plattform::Dateisystem* dateien_ = &plattform::Dateisystem::standard();
  // The record's file, and a record that has not reached it yet.
  Fahrerakteablage ablage_;
  // The record's checkpoint while attached; switched off only by a test
  // access, for the benchmark that measures what it costs.
  Sicherungsablage sicherung_;
  bool sicherungAn_ = true;
  // Set for the closing pass: its checkpoint is written whatever the interval.
  bool schluss_ = false;
  // Where the counter block and the position block were found last (see
  // blockLesen); 0: not yet.
  std::uint32_t zaehlerHinweis_ = 0;
  std::uint32_t stelleHinweis_ = 0;
  // The record this pass wrote into the simulator, until its report.
  std::optional<FahrerakteDatei> wiederhergestellt_;

  // What the last attachment found, and the last judgement of the counter
  // block and its probe while attached.
  Anbindungsbefund befund_;
  Zaehlerurteil urteil_ = Zaehlerurteil::Unlesbar;
  std::optional<std::int32_t> probe_;

  std::uint64_t basis_ = 0;
  std::uint32_t basisId_ = 0;
  std::weak_ptr<const plattform::Prozess> basisHandle_;
};
