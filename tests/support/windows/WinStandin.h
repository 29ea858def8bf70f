// The Windows stand-in simulator (Omsi.exe) as a test resource: started in
// the constructor, controlled through its line protocol, ended in the
// destructor. The path of Omsi.exe comes from OMSI_STANDIN_WINDOWS_PFAD.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "StandinZugriff.h"
#include "WinProzess.h"

class WinStandin : public StandinZugriff {
 public:
  struct Optionen {
    bool fahren = false;
    bool fenster = true;
    std::string titel = "Omsi 2";
  };

  // Starts Omsi.exe and waits until it reports "bereit". Throws
  // std::runtime_error when it fails or takes longer than 20 s.
  explicit WinStandin(const Optionen& o);
  WinStandin();

  DWORD pid() const { return pid_; }
  std::uint32_t basis() const { return basis_; }

  // Sends one request line and returns the reply line. Throws
  // std::runtime_error when no reply comes within 10 s.
  std::string befehl(const std::string& zeile) override;

  void toeten() { prozess_.toeten(); }
  bool laeuft() const { return prozess_.laeuft(); }

 private:
  WinProzess prozess_;
  DWORD pid_ = 0;
  std::uint32_t basis_ = 0;
};
