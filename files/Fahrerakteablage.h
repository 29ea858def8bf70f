// The driver record on the disk: "savePlugin.cfg" in the working directory,
// written whole or not at all, and a record that could not be written yet.
// All file access goes through the plattform::Dateisystem handed in, so a
// test can make any step fail.
//
// A plain, copyable value; a copy belongs to one thread at a time (the
// polling thread's state copy holds the program's one).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "files/Fahrerakte.h"
#include "platform/Dateisystem.h"

// The process a record was written into: its id and its start mark (0 when
// the mark is unknown; such a process is never taken for the same one).
struct AkteEmpfaenger {
  std::uint32_t id = 0;
  std::uint64_t startmarke = 0;
};

class Fahrerakteablage {
 public:
  // Writes a parsed record into the receiver; true only when every value it
  // holds arrived there.
  using Schreiber = std::function<bool(const FahrerakteDatei&)>;

  // Saves `werte` unless no stop was served (line 1 not above 0). A record
  // the file already holds is not written again. A save that fails is tried
  // again for about two seconds; then the record stays pending here, and
  // nachholen() tries once more, until it is on disk. A newer record
  // replaces a pending one.
  void speichern(plattform::Dateisystem& dateien, const FahrerakteWerte& werte);
  // One more attempt at a pending record, without waiting; nothing when
  // none is pending.
  void nachholen(plattform::Dateisystem& dateien);
  // Writes the saved record into `empfaenger` through `schreiben`: a
  // pending record if there is one (the newer; an older file must then
  // never follow it), else the file's. The file is deleted only once every
  // value it holds has arrived; one that cannot be deleted is written into
  // the same process only once, and deleted as soon as that works.
  // Lines the restore skips (1000000 or more, out of range) keep their
  // places' values in the receiver; so that nothing is lost without a word,
  // a file with such a line is kept aside as kBeiseite (".2", ".3" ... when
  // taken) instead of deleted (a pending record is written there), and the
  // console line for it (uebersprungenMeldung) is returned, once; else "".
  std::string laden(plattform::Dateisystem& dateien, AkteEmpfaenger empfaenger,
                    const Schreiber& schreiben);

  // What the last restore that returned a line about skipped lines skipped,
  // and the name the file was kept under ("" when it could not be kept):
  // given once, for the notice that tells the player.
  struct Uebersprungen {
    std::string zeilen;
    std::string beiseite;
  };
  std::optional<Uebersprungen> uebersprungenNehmen() { return std::exchange(uebersprungen_, {}); }

  // A record waits here for the disk.
  bool ausstehend() const { return ausstehend_.has_value(); }
  // A saved record (pending here, or in the file as far as this object has
  // seen) has still to go into `empfaenger`: what its counters show now is
  // about to be replaced.
  bool wiederherstellungOffen(AkteEmpfaenger empfaenger) const;
  // The file is on the disk as far as this object has seen: from when it
  // wrote or found the file until it deleted it or found none. True until it
  // first looked, so that nothing is taken for older than a file not yet seen.
  bool dateiLiegt() const { return dateiLiegt_; }
  // Looks now whether the file is there.
  bool dateiPruefen(plattform::Dateisystem& dateien);
  // Writes `werte` to the file at once, with neither a second attempt nor a
  // pending record. True when the file holds it now, or when it has no stop
  // served (there is nothing to save, as for speichern).
  bool uebernehmen(plattform::Dateisystem& dateien, const FahrerakteWerte& werte);

  // The name of the record's file, and of one kept aside after a restore
  // that skipped some of its lines.
  static constexpr char kDatei[] = "savePlugin.cfg";
  static constexpr char kBeiseite[] = "savePlugin.cfg.uebersprungen";

 private:
  void ausstehendeSpeichern(plattform::Dateisystem& dateien, std::chrono::milliseconds frist);
  std::string ausstehendeLaden(plattform::Dateisystem& dateien, AkteEmpfaenger empfaenger,
                               const Schreiber& schreiben);
  // The file once its record is in the receiver: kept aside when a line of
  // it was skipped (`meldung` then says so), else deleted. True when it is
  // gone from its name.
  bool wegraeumen(plattform::Dateisystem& dateien, const FahrerakteDatei& akte,
                  std::string& meldung);
  void alsGeschriebenMerken(const std::string& inhalt, AkteEmpfaenger empfaenger);
  std::optional<std::string> zeilen(plattform::Dateisystem& dateien, int hoechstens);
  bool ersetzen(plattform::Dateisystem& dateien, const std::string& text);
  bool loeschen(plattform::Dateisystem& dateien);

  // The newest record to save that has not reached the disk yet.
  std::optional<std::string> ausstehend_;
  // The file's record last written into a process, and that process: a
  // file that cannot be deleted is written back once, not on every pass
  // over the simulator's live counters.
  std::string wiederhergestellt_;
  AkteEmpfaenger wiederhergestelltIn_;
  bool dateiLiegt_ = true;
  std::optional<Uebersprungen> uebersprungen_;
};
