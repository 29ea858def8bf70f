// What the polling thread is attached to and when it last read the
// simulator, published after every pass for readers on other threads (the
// web front). Not part of the store: it describes the attachment, which
// belongs to this layer.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "simulator/Anbindungsgrund.h"

class Memory;

struct Anbindung {
  bool angebunden = false;
  std::uint32_t prozessId = 0;   // 0 while not attached
  std::uint64_t startmarke = 0;  // the process's start mark while attached
  // End of the last pass that was attached; the epoch when there was none.
  std::chrono::steady_clock::time_point gelesen{};
  // Passes published so far; tells a waiting reader that a pass has ended.
  std::uint64_t durchgang = 0;
  // Why it is or is not reading, and since when it has been so.
  Anbindungsbefund befund;
  std::chrono::system_clock::time_point seit{};
};

// One change of the reason, as the history keeps it.
struct Anbindungswechsel {
  Anbindungsbefund befund;
  std::chrono::system_clock::time_point seit;
};

class Anbindungsstatus {
 public:
  // Publishes the state of `kopie` once a polling pass has read the
  // counters (or found no simulator): attached or not, its process and start
  // mark, now as the time of the values when attached. Polling thread only.
  static void melden(const Memory& kopie);
  // The last published state (all empty before the first pass). Any thread.
  static Anbindung lesen();
  // The last changes of the reason, oldest first (at most kVerlauf). Each
  // change is also printed as one line on the console. Any thread.
  static constexpr std::size_t kVerlauf = 10;
  static std::vector<Anbindungswechsel> verlauf();
  // How long the counters may stay unreadable while attached before that
  // counts as unexpected rather than a menu (a minute; tests shorten it).
  static void geduldSetzen(std::chrono::milliseconds geduld);
  // Waits until a pass after pass number `durchgang` has been published, or
  // `frist` has passed; returns the state then. Any thread.
  static Anbindung warten(std::uint64_t durchgang, std::chrono::milliseconds frist);
};
