// SQLite's files with faults on request, as the logbook meets them on a real
// machine: an SQLite VFS of its own ("omsi-stoerung") that forwards
// everything to the system's VFS and, when asked,
//  - reports a full disk on every write (SQLITE_FULL), as a disk that has
//    filled up does;
//  - holds back what was written but not synced, as the disk's and the
//    system's caches do, until a power cut drops it: from then on the
//    machine is off (nothing reaches the files any more) until it is
//    switched on again.
// Modelled on SQLite's own test VFSs (test_vfs.c, the crash tests). Faults
// may be switched from another thread while the logbook writes.
#pragma once

class GestoerteDatenbank {
 public:
  // The VFS's name, for Fahrtenbuch::Einstellungen::vfs.
  static constexpr char kName[] = "omsi-stoerung";

  // Registers the VFS (once per process); switches every fault off.
  GestoerteDatenbank();
  ~GestoerteDatenbank();
  GestoerteDatenbank(const GestoerteDatenbank&) = delete;
  GestoerteDatenbank& operator=(const GestoerteDatenbank&) = delete;

  // Every write fails with SQLITE_FULL while `an`.
  void platteVoll(bool an);
  // From now on writes wait in memory until their file is synced (readers
  // of the same process see them).
  void schreibcacheAn();
  // The power goes: what was not synced is lost, and nothing written,
  // synced, truncated or deleted from now on reaches the disk, until
  // einschalten().
  void stromausfall();
  void einschalten();
  // Syncs done so far.
  int syncs() const;
};
