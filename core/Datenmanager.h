// The state store: the only place where the program's threads exchange data.
// Every field has a mutex of its own (its lock slot); every accessor holds
// exactly that mutex for one assignment or one copy, so accessors of
// different fields never wait for each other and there is no lock order.
// Strings and lists go in and out as copies. A mutex that cannot be locked
// raises std::system_error and leaves the field unchanged. Any thread may
// call any accessor once main has started.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/DatenmanagerFelder.h"

class Datenmanager {
 public:
  using Liste = std::vector<std::string>;

  static constexpr int kAnzahlFelder = 131;
  // The field mutexes, one per lock slot. Allocated before main, never freed.
  static std::mutex* lock;

  // Lock slot of every field, by the field's name.
  struct Slot {
#define OMSI_SLOT(typ, name, Stamm, slot, get) static constexpr int name = slot;
#define OMSI_SLOT_OHNE(typ, name, slot) static constexpr int name = slot;
    OMSI_DATENMANAGER_FELDER(OMSI_SLOT, OMSI_SLOT_OHNE)
#undef OMSI_SLOT
#undef OMSI_SLOT_OHNE
  };

  Datenmanager() {}

#define OMSI_ZUGRIFF(typ, name, Stamm, slot, get)                   \
  static void set##Stamm(typ wert) { speichern(slot, name, wert); } \
  static typ get##Stamm() { return lesen(slot, name); }
#define OMSI_KEIN_ZUGRIFF(typ, name, slot)
  OMSI_DATENMANAGER_FELDER(OMSI_ZUGRIFF, OMSI_KEIN_ZUGRIFF)
#undef OMSI_ZUGRIFF
#undef OMSI_KEIN_ZUGRIFF

  // Resets the pause request to -1 (nothing pending) only if it still holds
  // `erledigt`, the request the caller has just carried out, all under the
  // field's own mutex. A request stored after the caller read the field is
  // therefore kept for the next pass instead of being overwritten. Returns
  // whether the reset happened.
  static bool sollPausierenErledigt(std::int32_t erledigt);

 private:
  template <typename T>
  static void speichern(int slot, T& feld, T& wert) {
    std::lock_guard<std::mutex> halten(lock[slot]);
    // Swapping keeps the lock short: the old string or list is freed by the
    // caller's copy after the mutex has been released.
    std::swap(feld, wert);
  }

  template <typename T>
  static T lesen(int slot, const T& feld) {
    std::lock_guard<std::mutex> halten(lock[slot]);
    return feld;
  }

#define OMSI_SPEICHER(typ, name, Stamm, slot, get) static inline typ name{};
#define OMSI_SPEICHER_OHNE(typ, name, slot) static inline typ name{};
  OMSI_DATENMANAGER_FELDER(OMSI_SPEICHER, OMSI_SPEICHER_OHNE)
#undef OMSI_SPEICHER
#undef OMSI_SPEICHER_OHNE
};
