// The web front's view of the program's state: the store's position, trip,
// driver record and switches, and the polling thread's attachment, as the
// JSON document of GET /api/state and of every pushed event.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/Hinweise.h"
#include "files/Fahrerakte.h"
#include "simulator/Anbindungsstatus.h"

// Why the program is or is not reading the simulator: its stable code, the
// text with the fix in English and German, a few words of it, since when
// (ms since the epoch), the process named, and the guide's section.
nlohmann::ordered_json anbindungLesen(const Anbindungsbefund& befund,
                                      std::chrono::system_clock::time_point seit);

// The notices shown now (core/Hinweise.h), or `hinweise`, each with its stable code, the
// text with its cause and fix in English and German, a few words of it,
// since when (ms since the epoch), what it is about, its cause, the program
// that holds a port (for the ports' notices) and the guide's section.
nlohmann::ordered_json hinweiseLesen();
nlohmann::ordered_json hinweiseLesen(const std::vector<Hinweis>& hinweise);

// "<process id>-<start mark>" of an attachment: a restarted simulator gets
// another one even when the system gives it the same process id.
std::string sitzung(const Anbindung& anbindung);

// What the state document shows, but for its age: the attachment, the
// notices, and the values read from the store one by one, each under its own lock; the
// record is `akte` instead when given (read from the simulator just now).
// A value never read from a simulator is not shown as one: the position and
// trip are null until they were read (at `positionGelesen`), the record
// until the polling loop's first attached pass (or `akte`).
struct Zustandswerte {
  using Zeitpunkt = std::chrono::steady_clock::time_point;

  Zustandswerte(const Anbindung& anbindung, Zeitpunkt jetzt,
                std::optional<Zeitpunkt> positionGelesen, const FahrerakteWerte* akte = nullptr);

  // Whether `andere` shows the same in every key but the age.
  bool gleich(const Zustandswerte& andere) const;
  // The age of the oldest value shown in ms, nothing while none is.
  std::optional<std::int64_t> alterMs(Zeitpunkt jetzt) const;

  Anbindung anbindung;
  std::optional<Zeitpunkt> positionGelesen, akteGelesen;
  std::array<float, 4> stelle{};        // x, y, zeile45, zeile47
  std::array<std::int32_t, 5> fahrt{};  // tile, line, block, trip, timetable
  FahrerakteWerte akte{};               // each an int or a float, widened
  std::array<bool, 2> schalter{};       // collisions off, free play
  std::vector<Hinweis> hinweise;        // the notices shown, in the table's order
};

// The state document, keys in a fixed order; `age_ms` is `alterMs`, null
// while no value is shown. Any thread may call.
nlohmann::ordered_json zustandLesen(const Zustandswerte& werte,
                                    std::optional<std::int64_t> alterMs);
nlohmann::ordered_json zustandLesen(
    const Anbindung& anbindung, std::chrono::steady_clock::time_point jetzt,
    std::optional<std::chrono::steady_clock::time_point> positionGelesen,
    const FahrerakteWerte* akte = nullptr);

// The state document as text, built anew only when what it shows has
// changed, not for every request: a client that polls many times a second
// costs reading the store and putting the age into the kept text. Any
// thread.
class Zustandstext {
 public:
  std::string lesen(const Zustandswerte& werte, Zustandswerte::Zeitpunkt jetzt);

 private:
  std::mutex sperre_;
  std::optional<Zustandswerte> werte_;
  std::string vorAlter_, nachAlter_;  // the text before and after the age
};
