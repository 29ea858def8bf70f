// The Windows stand-in simulator (Omsi.exe) as a test resource: started in
// the constructor, controlled through its line protocol, ended in the
// destructor. The path of Omsi.exe comes from OMSI_STANDIN_WINDOWS_PFAD.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "StandinZugriff.h"
#include "WinProzess.h"

class WinStandin : public StandinZugriff {
 public:
  struct Optionen {
    bool fahren = false;
    bool fenster = true;
    std::string titel = "Omsi 2";
    // The name of its program file, which is its main module's name: a
    // copy under another name is a process with the window but without the
    // simulator's module.
    std::string modul = "Omsi.exe";
  };

  // Starts Omsi.exe (a copy of it in a folder of its own, named `modul`,
  // when that is another name) and waits until it reports "bereit". Throws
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
  // The folder of a renamed copy, removed once the process has ended.
  struct Kopie {
    std::filesystem::path ordner;
    ~Kopie();
  };
  Kopie kopie_;
  WinProzess prozess_;
  DWORD pid_ = 0;
  std::uint32_t basis_ = 0;
};
