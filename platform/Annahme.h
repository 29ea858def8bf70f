// How a server front takes its next connection, as one interface like
// Dateisystem: the program accepts through Annahme::standard(); a test puts a
// wrapper in front of it that fails what it asks for (a connection reset
// before it was accepted, no descriptor left).
#pragma once

#include <chrono>

#include "platform/Netz.h"

namespace plattform {

class Annahme {
 public:
  virtual ~Annahme() = default;

  // The system's accept. Lives for the whole process; any thread may call.
  static Annahme& standard();

  // Waits for and accepts the next client on `lauscher`: a socket owned by
  // the caller, or an invalid one with the code in socketFehler().
  virtual Socket annehmen(Socket& lauscher) = 0;

 protected:
  // For a wrapper that fails on request: an invalid socket, with `code` as
  // the calling thread's socketFehler().
  static Socket scheitern(int code);
};

// A failed accept is tried again after a pause that doubles from the first
// to the longest: a lasting failure (no descriptor or memory left) neither
// spins nor keeps a waiting client long once it has passed.
inline constexpr std::chrono::milliseconds kNeuAnnehmenErst{100};
inline constexpr std::chrono::milliseconds kNeuAnnehmenHoechstens{1600};

// Accepts the next client on `lauscher` through `annahme`, however often
// accepting fails: each failure is told to `meldung` as "accept" with its
// code (told once while it stays the same) and tried again after the
// growing pause; the listening socket stays open throughout. After a
// success the next failure is news again. Returns the client's socket,
// owned by the caller. Blocks the calling thread; one thread per `meldung`.
Socket annehmenBisErfolg(Socket& lauscher, Annahme& annahme, Wiederholungsmeldung& meldung);

}  // namespace plattform
