// The orderly end of the polling and file threads: asked for once (the
// program's user chose to quit, or the game it was started with has
// ended), seen by both threads at their next pause. The polling thread
// makes one more pass before it returns, so that a simulator that went
// with the end has its record saved, and keeps the record of one that
// still runs as the checkpoint at once (see Memory::SpeicherLesenThread).
#pragma once

#include <chrono>

class Feierabend {
 public:
  // Asks both threads to end and wakes them. Any thread; once is enough.
  static void anordnen();
  // Whether the end has been asked for. Any thread.
  static bool angeordnet();
  // The file thread's pause: waits `dauer` or until the end is asked for;
  // true when it is. File thread only.
  static bool warten(std::chrono::milliseconds dauer);
};
