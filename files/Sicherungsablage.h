// The checkpoint on the disk, "savePlugin.cfg.laufend" in the working
// directory, between the polling loop and "savePlugin.cfg".
//
// While attached, the loop hands every good record to sichern(), which
// keeps it as the checkpoint: written whole (temporary file, flush,
// rename), only when it changed, at most once every 5 s. When the loop
// sees the simulator go, the record goes to "savePlugin.cfg" as ever and
// abloesen() removes the checkpoint. When the server, the simulator or the
// machine crashed instead, a later pass with no simulator attached finds
// the checkpoint of a process that no longer runs (pruefen()), and its
// record takes the place of "savePlugin.cfg", to be restored as usual.
//
// No old record ever goes over newer counters:
//  - the checkpoint of a process that still runs (or may: the system does
//    not say) is never restored; that process holds newer counters;
//  - no checkpoint is written while "savePlugin.cfg" is on the disk or a
//    record waits to get there (Fahrerakteablage). So a "savePlugin.cfg"
//    found beside the checkpoint of an ended process was written after it,
//    and is the newer one: the checkpoint then goes unrestored. Its
//    deletion, and that of a restored "savePlugin.cfg", reach the disk with
//    the next checkpoint's rename, which syncs the folder;
//  - a checkpoint stays until the record that replaces it is on the disk
//    (or has gone into a simulator).
// A checkpoint that does not parse is kept aside as
// "savePlugin.cfg.laufend.defekt" (".defekt.2", ... when that is taken),
// never deleted, never restored, and never written over.
//
// A plain, copyable value; the polling thread's state copy holds the
// program's one. All files go through the plattform::Dateisystem handed in.
#pragma once

#include <chrono>

#include "files/Fahrerakteablage.h"
#include "files/Sicherungspunkt.h"
#include "platform/Dateisystem.h"

class Sicherungsablage {
 public:
  using Uhr = std::chrono::steady_clock;

  static constexpr char kDatei[] = "savePlugin.cfg.laufend";
  static constexpr char kBeiseite[] = "savePlugin.cfg.laufend.defekt";
  // A power cut loses at most this much driving (and the pass under way).
  static constexpr auto kAbstand = std::chrono::seconds(5);

  // A good record `werte` read at `jetzt` from the attached `simulator`.
  // Writes it as the checkpoint when it differs from the one on the disk,
  // the last attempt lies kAbstand back or more, and neither
  // "savePlugin.cfg" nor a pending record is there (see above). A record
  // without a stop served removes the checkpoint instead, as such a record
  // is never saved. Costs nothing while the record stays the same.
  void sichern(plattform::Dateisystem& dateien, const Fahrerakteablage& akte,
               const plattform::Prozesskennung& simulator, const FahrerakteWerte& werte,
               Uhr::time_point jetzt);
  // As sichern(), for the last record the server reads before it ends in
  // order: written whatever the interval, as no later pass will write it.
  void zumSchluss(plattform::Dateisystem& dateien, const Fahrerakteablage& akte,
                  const plattform::Prozesskennung& simulator, const FahrerakteWerte& werte);
  // The loop saw the attached simulator go and has handed its record to
  // `akte`: the checkpoint written for it goes once that record is on the
  // disk.
  void abloesen(plattform::Dateisystem& dateien, const Fahrerakteablage& akte);
  // Deletes a checkpoint that has been replaced, once its successor is on
  // the disk. At the start of every pass; nothing to do, nothing done.
  void aufraeumen(plattform::Dateisystem& dateien, const Fahrerakteablage& akte);
  // At start-up and whenever no simulator was attached at a pass's start:
  // reads the checkpoint the first time (a damaged one is kept aside), and
  // if its process has ended, writes its record to "savePlugin.cfg" unless
  // a newer record is there or pending, then lets the checkpoint go. A
  // record that cannot be written now leaves the checkpoint as it is, to be
  // tried again in the next such pass.
  void pruefen(plattform::Dateisystem& dateien, Fahrerakteablage& akte);

 private:
  enum class Stand {
    ungelesen,  // not looked at yet
    keiner,     // none on the disk
    vorhanden,  // punkt_ is on the disk
    abgeloest,  // punkt_ is on the disk, but replaced: it is to go
    defekt      // a damaged one is there that could not be kept aside yet
  };

  void einlesen(plattform::Dateisystem& dateien);
  bool beiseitelegen(plattform::Dateisystem& dateien);
  bool schreiben(plattform::Dateisystem& dateien, const Sicherungspunkt& neu);

  Stand stand_ = Stand::ungelesen;
  Sicherungspunkt punkt_;
  // punkt_ was written by this object, from the record of the simulator
  // attached now or last: the next record of the same loop replaces it.
  bool eigener_ = false;
  bool versucht_ = false;
  Uhr::time_point letzterVersuch_;
};
