// A program this one starts and waits for: the game, when the server is
// started with it.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace plattform {

// Owns the system's handle of the started program (Linux: its pid, which
// this program reaps; Windows: its process handle) and lets go of it when
// destroyed, without ending the program. Move-only; one thread at a time.
class Kindprogramm {
 public:
  struct Impl;  // defined by each backend
  // Destroys an Impl where its type is complete: in the backend.
  struct ImplFreigabe {
    void operator()(Impl* impl) const;
  };
  using ImplZeiger = std::unique_ptr<Impl, ImplFreigabe>;

  explicit Kindprogramm(ImplZeiger impl) : impl_(std::move(impl)) {}

  // Waits until the program has ended and returns its exit code (Linux: 128
  // plus the signal's number when a signal ended it, as a shell reports it).
  // Call once; any one thread.
  int warten();

 private:
  ImplZeiger impl_;
};

// Starts `befehl` (the program, then its arguments, UTF-8) as a child of
// this process in the working directory, with this program's environment
// and standard input, output and error. The program is looked up as a
// shell does (Linux: PATH unless the name holds a '/'; Windows: the rules
// of CreateProcess, ".exe" added). On Linux this process also becomes the
// one that adopts whatever the program leaves behind (a game started
// through launchers that fork twice, as Wine does, stays its descendant),
// so reading the game's memory needs no ptrace privilege beyond that of
// an ancestor. On failure returns null, starts nothing, and `fehler` says
// why in words. Call before any other thread or socket exists: the program
// inherits what this process holds that is not closed on exec.
std::unique_ptr<Kindprogramm> kindprogrammStarten(const std::vector<std::string>& befehl,
                                                  std::string& fehler);

}  // namespace plattform
