// The Windows stand-in simulator (Omsi.exe) as a test resource: started in
// the constructor, controlled through its line protocol, ended in the
// destructor. The path of Omsi.exe comes from OMSI_STANDIN_WINDOWS_PFAD.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>

#include "WinProzess.h"

class WinStandin {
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
  std::string befehl(const std::string& zeile);
  // "set NAME WERT"; throws unless the reply is "ok".
  void setze(const std::string& name, const std::string& wert);
  void setze(const std::string& name, double wert);  // written with %.17g
  // "get NAME" without the "ok "; throws on "fehler".
  std::string lies(const std::string& name);
  int liesInt(const std::string& name);
  double liesZahl(const std::string& name);
  // The fields of the "fokus" reply by name ("fokus", "altdruck", ...).
  std::map<std::string, unsigned> fokus();

  void toeten() { prozess_.toeten(); }
  bool laeuft() const { return prozess_.laeuft(); }

 private:
  WinProzess prozess_;
  DWORD pid_ = 0;
  std::uint32_t basis_ = 0;
};

// Calls `bedingung` until it holds or `frist` has passed; its last result.
template <typename F>
bool warteBis(F bedingung, std::chrono::milliseconds frist,
              std::chrono::milliseconds takt = std::chrono::milliseconds(50)) {
  const auto ende = std::chrono::steady_clock::now() + frist;
  for (;;) {
    if (bedingung()) return true;
    if (std::chrono::steady_clock::now() >= ende) return bedingung();
    ::Sleep(static_cast<DWORD>(takt.count()));
  }
}
