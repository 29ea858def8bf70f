// The source of the event streams: while at least one stream is open, a
// thread of its own refreshes the position and trip values from the
// simulator (at most ten times a second), builds the state document after
// every polling pass and every period, and hands it to every stream when it
// differs from the last one in anything but its age. With no stream open
// the thread sleeps and reads nothing.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class Verteiler {
 public:
  struct Ereignis {
    std::uint64_t nummer = 0;  // grows by one per event; 0: none yet
    std::string json;
  };

  // The period of the push: no two events closer than this.
  static constexpr std::chrono::milliseconds kPeriode{100};
  // Values older than this are stale although the simulator is attached
  // (five polling passes); the page shows them so.
  static constexpr std::int64_t kVeraltetMs = 1000;

  // Starts the thread; `hoechstens` streams may be open at once.
  explicit Verteiler(std::size_t hoechstens);
  // Ends the thread and wakes every waiting stream (which then ends).
  ~Verteiler();
  Verteiler(const Verteiler&) = delete;
  Verteiler& operator=(const Verteiler&) = delete;

  // A stream's place: taken by anmelden, given back when the last copy of the
  // pointer goes.
  class Platz;
  // A place for a new stream, or null when all are taken. Any thread.
  std::shared_ptr<Platz> anmelden();

  // The current state document, built now (no event is made of it).
  std::string jetzt() const;
  // Waits up to `frist` for an event after number `gesehen`. Nothing on
  // time-out or when the Verteiler ends. Any thread.
  std::optional<Ereignis> naechstes(std::uint64_t gesehen, std::chrono::milliseconds frist);
  // The number of the newest event (0: none yet).
  std::uint64_t letzteNummer();

 private:
  void laufen();
  void abmelden();
  // Makes an event of `json` unless it equals the last one but for its age;
  // whether it did.
  bool veroeffentlichen(std::string json, const std::string& ohneAlter);

  const std::size_t hoechstens_;
  const std::chrono::steady_clock::time_point seit_;
  std::mutex sperre_;
  std::condition_variable geweckt_;  // a stream opened, or the end
  std::condition_variable neu_;      // a new event, or the end
  std::size_t offen_ = 0;
  bool ende_ = false;
  Ereignis letztes_;
  std::string letztesOhneAlter_;
  std::thread thread_;
};
