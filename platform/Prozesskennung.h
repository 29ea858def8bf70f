// The identity of a process that outlives this program and the machine's
// run: what a record written for one simulator process carries, so that a
// later server can tell whether that very process still runs or a new one
// merely got its id.
#pragma once

#include <cstdint>
#include <string>

namespace plattform {

class Prozess;

struct Prozesskennung {
  std::uint32_t id = 0;
  // Prozess::startmarke(): when the process started, as the system counts it
  // (Linux: clock ticks since boot; Windows: its creation time). 0: unknown.
  std::uint64_t startmarke = 0;
  // The run of the system the mark counts in: the boot id on Linux, where
  // a process after a reboot may get the same id and the same start tick;
  // empty on Windows, whose creation time is absolute.
  std::string systemlauf;

  bool operator==(const Prozesskennung&) const = default;
};

// The identity of an opened process. Any thread may call.
Prozesskennung kennungVon(const Prozess& prozess);

// The current run of the system (Linux: /proc/sys/kernel/random/boot_id,
// read once; empty where the system has none, and on Windows). Any thread.
const std::string& systemlauf();

enum class Prozesslage {
  laeuft,    // the very process still runs
  beendet,   // it has gone for certain
  unbekannt  // the system does not say (access refused, or no start mark)
};

// Whether the process named by `kennung` still runs. beendet when the id is
// 0 or all ones, when the mark was taken in another run of the system (after
// a reboot every process is new), when no process has the id, when the one
// that has it started at another mark, or when it has exited (a Linux
// zombie, a Windows process kept only by someone's handle). unbekannt when
// the system refuses to say, or when either mark is 0 while a process with
// the id runs: it may be the same one. Costs one small read of /proc on
// Linux, one process handle on Windows. Any thread may call.
Prozesslage prozessLage(const Prozesskennung& kennung);

}  // namespace plattform
