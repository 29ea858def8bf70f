// A forked copy of the test program that runs a function of the test: a real
// process whose memory, mappings and windows the test sets up itself, and
// that answers over a pair of pipes.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <string>

// Writes or reads one whole value over a pipe; false when the other end is
// gone.
template <typename T>
bool wertSenden(int fd, const T& wert) {
  return ::write(fd, &wert, sizeof wert) == static_cast<ssize_t>(sizeof wert);
}
template <typename T>
bool wertEmpfangen(int fd, T& wert) {
  std::size_t gelesen = 0;
  auto* ziel = reinterpret_cast<char*>(&wert);
  while (gelesen < sizeof wert) {
    const ssize_t n = ::read(fd, ziel + gelesen, sizeof wert - gelesen);
    if (n <= 0) return false;
    gelesen += static_cast<std::size_t>(n);
  }
  return true;
}

// The child runs `arbeit(befehle, bericht)`: it reads the commands the parent
// sends on `befehle` and writes its answers to `bericht`; when that returns it
// waits until the parent closes the command pipe. Killed and reaped by the
// destructor. Aborts the test program when it cannot fork.
class Kind {
 public:
  using Arbeit = std::function<void(int befehle, int bericht)>;

  explicit Kind(const Arbeit& arbeit);
  ~Kind();
  Kind(const Kind&) = delete;
  Kind& operator=(const Kind&) = delete;

  pid_t pid() const { return pid_; }
  int befehle() const { return befehle_; }
  int bericht() const { return bericht_; }

  // Kills the child; `abholen` reaps it, otherwise it is left a zombie.
  void beenden(bool abholen);

 private:
  pid_t pid_ = -1;
  int befehle_ = -1;
  int bericht_ = -1;
  bool zombie_ = false;
};

// The bare file name of this test program, as /proc/<pid>/maps names the
// module of a process running it (a forked Kind too).
std::string programmName();
