// The player's five control commands, carried out the same way whichever
// front (the raw protocol on 4041, the web front on 4042) received them.
#pragma once

enum class Steuerbefehl {
  Pausieren,       // pause request for the polling loop (one-shot)
  Fortsetzen,      // resume request for the polling loop (one-shot)
  KollisionenAus,  // collisions off for the rest of the run
  FreiesSpiel,     // free play on for the rest of the run
  Fokussieren,     // the simulator's window to the front, now
};

// Where a command came from.
enum class Herkunft {
  Port4041,  // a client of the raw protocol
  Web,       // the web front's POST
  NcDatei,   // the marker file "nc" of another program
};

// What became of a command.
enum class Befehlsergebnis {
  Ausgefuehrt,  // carried out: handed to the attached polling loop, or the
                // window brought to the front
  Wartet,       // kept for the first attached pass: no simulator yet
  Gescheitert,  // nothing done: no simulator window to bring to the front
};

// Carries `befehl` out: the four requests are handed to the polling loop
// through the store and wake it, so that an attached loop carries them into
// the simulator at once, between its passes (a later pause or resume request
// replaces one not yet carried out; without a simulator they wait for the
// first attached pass); the
// window is brought to the front before the call returns, the one of the
// polling thread's attachment, else through a fresh one, whether or not a
// simulator is there. The observer of the drive (simulator/Fahrtbeobachter.h),
// if any, is told of it with `herkunft` once it is carried out. Any thread
// may call. Says what became of it.
Befehlsergebnis steuerbefehlAusfuehren(Steuerbefehl befehl, Herkunft herkunft);
