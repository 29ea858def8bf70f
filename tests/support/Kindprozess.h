// A program started for a test, with its standard output on a pipe that the
// test reads line by line. Killed and reaped by the destructor.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

class Kindprozess {
 public:
  // Starts `argumente[0]` with the given arguments in `verzeichnis` (empty:
  // the test's own working directory). Throws std::runtime_error on failure.
  // With `ausgabeLesen` false its standard output goes to /dev/null: a pipe
  // that nobody reads would stop a long-running program once it is full.
  explicit Kindprozess(std::vector<std::string> argumente, std::string verzeichnis = "",
                       bool ausgabeLesen = true);
  ~Kindprozess();
  Kindprozess(const Kindprozess&) = delete;
  Kindprozess& operator=(const Kindprozess&) = delete;

  pid_t pid() const { return pid_; }
  // The next line of standard output (without its line end), or nothing if
  // none arrives within `frist`.
  std::optional<std::string> zeile(std::chrono::milliseconds frist);
  // Every complete line that arrives within `frist`.
  std::vector<std::string> zeilenBis(std::chrono::milliseconds frist);
  // Sends `signal` and reaps the process; returns its wait status.
  int beenden(int signal);
  bool laeuft();

 private:
  bool lesen(std::chrono::milliseconds frist);

  pid_t pid_ = -1;
  int ausgabe_ = -1;
  std::string puffer_;
};

// A TCP port on 127.0.0.1 that was free a moment ago.
int freierPort();

// The number of descriptors process `pid` has open.
int offeneDeskriptoren(pid_t pid);
// Its resident memory in KiB (VmRSS), or -1 when it cannot be read.
long residentKiB(pid_t pid);
// The most resident memory it has had so far in KiB (VmHWM), or -1.
long spitzeKiB(pid_t pid);
