// A program started by a test as a user starts it from a shell: its
// arguments, its standard input on a pipe the test writes, its standard
// output and error on pipes the test reads, its exit code. Killed and
// reaped by the destructor if it still runs. One thread at a time.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class Aufruf {
 public:
  // Starts `argumente[0]` with the test's environment in `verzeichnis`
  // (empty: the test's own). Throws std::runtime_error when it cannot fork.
  explicit Aufruf(std::vector<std::string> argumente, std::string verzeichnis = "");
  ~Aufruf();
  Aufruf(const Aufruf&) = delete;
  Aufruf& operator=(const Aufruf&) = delete;

  pid_t pid() const { return pid_; }
  // Writes `text` to its standard input; false when nobody reads it.
  bool schreiben(const std::string& text);
  // The next line of its standard output that starts with one of
  // `anfaenge` (the others are passed over; ausgabe() keeps them all), or
  // nothing within `frist`.
  std::optional<std::string> zeile(std::initializer_list<std::string_view> anfaenge,
                                   std::chrono::milliseconds frist);
  // Waits up to `frist` for its end: the exit code (128 + signal for a
  // signal), or nothing while it still runs.
  std::optional<int> ende(std::chrono::milliseconds frist);
  // Everything it wrote to standard output or error so far (after ende(),
  // all of it).
  const std::string& ausgabe();
  const std::string& fehler();

 private:
  void sammeln(int ms);

  pid_t pid_ = -1;
  int eingabe_ = -1;
  int ausgabeFd_ = -1;
  int fehlerFd_ = -1;
  std::string ausgabe_;
  std::string fehler_;
  std::size_t gelesen_ = 0;  // how much of ausgabe_ zeile() has looked at
  std::optional<int> code_;
};

// The exit code in a wait status, as a shell reports it.
int exitcode(int status);
