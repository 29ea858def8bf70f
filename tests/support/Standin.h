// The stand-in simulator (omsi-standin) as a test resource: started in the
// constructor, controlled through its line protocol, ended in the destructor.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "StandinZugriff.h"

class Standin : public StandinZugriff {
 public:
  struct Optionen {
    std::uint32_t basis = 0x400000;
    bool fenster = true;
    bool fahren = false;
    std::string titel = "Omsi 2";
    unsigned tempo = 1;  // drive mode this many times faster
    // The file name of its image: a process with the window but without
    // the simulator's module when it is another.
    std::string modul = "Omsi.exe";
  };

  // Starts omsi-standin and waits until it reports "bereit". Throws
  // std::runtime_error with its error output when it fails or takes longer
  // than 10 s; nothing is left running then. The environment (DISPLAY) is
  // passed on.
  explicit Standin(Optionen o);
  Standin();  // with the default Optionen
  // Ends the process (closing its input, SIGKILL after 2 s) and reaps it.
  ~Standin();
  Standin(Standin&& anderer) noexcept;
  Standin& operator=(Standin&& anderer) noexcept;
  Standin(const Standin&) = delete;
  Standin& operator=(const Standin&) = delete;

  int pid() const { return pid_; }
  std::uint32_t basis() const { return basis_; }

  // Sends one request line and returns the reply line. Throws
  // std::runtime_error when no reply comes within 5 s or the process ended.
  std::string befehl(const std::string& zeile) override;

  // Waits up to `frist` for the process to end by itself (e.g. after
  // "quit") and reaps it. Returns its wait status, or -1 on time-out (it then
  // keeps running).
  int warten(std::chrono::milliseconds frist);
  // SIGKILL and reap; afterwards every request throws.
  void toeten();
  // Everything the process wrote to stderr so far.
  std::string fehlerausgabe() const;

 private:
  void starten(const Optionen& o);
  std::string zeileLesen(std::chrono::milliseconds frist);
  void schliessen();
  void beenden();

  struct DateiZu {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  pid_t pid_ = -1;
  std::uint32_t basis_ = 0;
  int eingabe_ = -1;                            // its stdin
  int ausgabe_ = -1;                            // its stdout
  std::unique_ptr<std::FILE, DateiZu> fehler_;  // its stderr, an unlinked file
  std::string puffer_;
};
