// The source of the event streams: while at least one stream is open, a
// thread of its own refreshes the position and trip values from the
// simulator (at most ten times a second), builds the state document after
// every polling pass and every period, and makes an event of it when it
// differs from the last one in anything but its age. With no stream open
// the thread sleeps and reads nothing.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class Memory;
class Zustandstext;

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

  // Starts the thread; `hoechstens` streams may be open at once. `neu` is
  // called on the Verteiler's thread after every new event (it must not
  // block; the streams' owner takes the event with letztes()).
  Verteiler(std::size_t hoechstens, std::function<void()> neu);
  // Ends the thread.
  ~Verteiler();
  Verteiler(const Verteiler&) = delete;
  Verteiler& operator=(const Verteiler&) = delete;

  // A stream's place: taken by anmelden, given back when the last copy of the
  // pointer goes.
  class Platz;
  // A place for a new stream, or null when all are taken. Any thread.
  std::shared_ptr<Platz> anmelden();

  // The current state document from the store, built now (no event is made
  // of it, nothing is read from the simulator). Any thread.
  std::string jetzt() const;
  // The state document with the position and trip as they are now: read
  // from the simulator the polling thread is attached to unless they were
  // read within the last period (by this object's own thread, which runs
  // while a stream is open, or for an earlier caller). `age_ms` is the age
  // of the oldest value it shows. Never waits on the window system. Any
  // thread.
  std::string abfragen();
  // The newest event (number 0 before the first). Any thread.
  std::shared_ptr<const Ereignis> letztes() const;

 private:
  void laufen();
  void abmelden();
  // Makes an event of `json` unless it equals the last one but for its age;
  // whether it did.
  bool veroeffentlichen(std::string json, const std::string& ohneAlter);
  // When the position and trip last read whole; nothing before the first.
  std::optional<std::chrono::steady_clock::time_point> positionGelesen() const;
  // Reads the position and trip through `kopie` into the store, and notes
  // the time when every value read (whether they did).
  bool positionLesen(Memory& kopie);

  const std::size_t hoechstens_;
  const std::function<void()> neu_;
  // When the position and trip last read whole, by any thread (ticks of the
  // steady clock; 0: never).
  std::atomic<std::chrono::steady_clock::rep> positionGelesen_{0};
  // Where the position's block was found last (see Memory::stellungLesen).
  std::atomic<std::uint32_t> stellungWurzel_{0};
  mutable std::mutex sperre_;
  std::condition_variable geweckt_;  // a stream opened, or the end
  std::size_t offen_ = 0;
  bool ende_ = false;
  std::shared_ptr<const Ereignis> letztes_;
  std::string letztesOhneAlter_;
  // The state document's text for jetzt() and abfragen().
  const std::unique_ptr<Zustandstext> text_;
  std::thread thread_;
};
