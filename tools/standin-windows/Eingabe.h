// Request lines from standard input, read on a thread of their own so the
// main thread can wait for a line and its drive-mode clock at once.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace standin {

// Starts reading stdin at construction. Main thread only, apart from the
// reader it owns. The reader blocks in a read that cannot be cancelled, so
// it is detached and ends with the process.
class Eingabe {
 public:
  Eingabe();
  Eingabe(const Eingabe&) = delete;
  Eingabe& operator=(const Eingabe&) = delete;

  // The next line (without its line end) once one has arrived before
  // `bis`; nothing at the deadline. `ende` is set once stdin has ended and
  // every line has been taken.
  std::optional<std::string> naechste(std::chrono::steady_clock::time_point bis, bool& ende);

 private:
  void lesen();

  std::mutex sperre_;
  std::condition_variable neu_;
  std::deque<std::string> zeilen_;
  bool ende_ = false;
};

// Writes `zeile` and "\n" to stdout and flushes. False when nobody reads.
bool zeileSchreiben(const std::string& zeile);

}  // namespace standin
