// What the polling thread is attached to and when it last read the
// simulator, published after every pass for readers on other threads (the
// web front). Not part of the store: it describes the attachment, which
// belongs to this layer.
#pragma once

#include <chrono>
#include <cstdint>

class Memory;

struct Anbindung {
  bool angebunden = false;
  std::uint32_t prozessId = 0;   // 0 while not attached
  std::uint64_t startmarke = 0;  // the process's start mark while attached
  // End of the last pass that was attached; the epoch when there was none.
  std::chrono::steady_clock::time_point gelesen{};
  // Passes published so far; tells a waiting reader that a pass has ended.
  std::uint64_t durchgang = 0;
};

class Anbindungsstatus {
 public:
  // Publishes the state of `kopie` once a polling pass has read the
  // counters (or found no simulator): attached or not, its process and start
  // mark, now as the time of the values when attached. Polling thread only.
  static void melden(const Memory& kopie);
  // The last published state (all empty before the first pass). Any thread.
  static Anbindung lesen();
  // Waits until a pass after pass number `durchgang` has been published, or
  // `frist` has passed; returns the state then. Any thread.
  static Anbindung warten(std::uint64_t durchgang, std::chrono::milliseconds frist);
};
