// What the simulator layer tells whoever keeps a record of the drive above
// it (the logbook): a plain report after every polling pass, and every
// control command carried out with where it came from. The layer above sets
// the observer; this layer never knows what it does with them.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "files/Fahrerakte.h"
#include "simulator/Steuerbefehle.h"

// Line, block and trip, and where the bus is: read from the position block in
// the same gathered read as the counter block.
struct Fahrtstelle {
  std::int32_t linie = 0;
  std::int32_t umlauf = 0;
  std::int32_t trip = 0;
  std::int32_t fahrplan = 0;  // the timetable's switch as the simulator holds it
  float x = 0;
  float y = 0;
  std::int32_t kachel = 0;
};

// One polling pass.
struct Durchgangsbericht {
  std::chrono::system_clock::time_point zeit;  // when the pass had read
  bool angebunden = false;
  // The simulator process while attached (else 0): with the run of the
  // system, the identity the checkpoint uses too.
  std::uint32_t prozessId = 0;
  std::uint64_t startmarke = 0;
  // The record as read in this pass, whole and with a plausible stop count
  // (0 included: a drive that has not served its first stop). Nothing when
  // it did not read, and while a saved record still has to go into this
  // simulator (what it shows is about to be replaced).
  std::optional<FahrerakteWerte> akte;
  // In the pass that wrote a saved record into this simulator: the record
  // as it stood right after that write (the written lines, the others as
  // `akte` has them). The simulator counts on meanwhile, so `akte`, read a
  // moment later, may have grown past it already; what it grew by belongs
  // to the drive.
  std::optional<FahrerakteWerte> wiederhergestellt;
  // Nothing when the position block did not read whole.
  std::optional<Fahrtstelle> stelle;
  // The server's last pass before it ends in order.
  bool schluss = false;
};

class Fahrtbeobachter {
 public:
  virtual ~Fahrtbeobachter() = default;
  // After every polling pass, on the polling thread, which must not wait:
  // returns at once.
  virtual void durchgang(const Durchgangsbericht& bericht) = 0;
  // A control command just carried out, on the thread that carried it out:
  // returns at once.
  virtual void befehl(Steuerbefehl befehl, Herkunft herkunft,
                      std::chrono::system_clock::time_point zeit) = 0;
};

// Sets the observer (null: none); it is kept alive while a call may still
// use it. Any thread.
void fahrtbeobachterSetzen(std::shared_ptr<Fahrtbeobachter> beobachter);
// The observer set, or null. Any thread.
std::shared_ptr<Fahrtbeobachter> fahrtbeobachter();
