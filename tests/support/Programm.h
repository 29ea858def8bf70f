// The whole program as a user runs it, for tests: omsi-server started in a
// working directory, asked on its port, its console read.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Kindprozess.h"
#include "Warten.h"
#include "files/Fahrerakte.h"

// The program's port.
inline constexpr int kPort = 4041;

// The program's console. Only these kinds of line may ever appear; anything
// else is kept for the failure message.
class Konsole {
 public:
  explicit Konsole(Kindprozess& programm) : programm_(programm) {}

  // Takes every line that has arrived by now.
  void sammeln();
  // Collects until `bedingung` holds or `frist` has passed.
  bool bis(const std::function<bool()>& bedingung, std::chrono::milliseconds frist);

  int gesendet() const { return gesendet_; }        // "Bytes sent: N"
  int geschlossen() const { return geschlossen_; }  // "Connection closing..."
  // "<operation> failed with error: N"
  const std::vector<std::string>& fehler() const { return fehler_; }
  // "logbook: ...", whole: the logbook's word on a fault of its file
  const std::vector<std::string>& fahrtenbuch() const { return fahrtenbuch_; }
  // "savePlugin.cfg: skipped on restore ...", whole
  const std::vector<std::string>& uebersprungen() const { return uebersprungen_; }
  // "simulator: ...", whole: why the simulator is or is not read, on change
  const std::vector<std::string>& anbindung() const { return anbindung_; }
  // "notice: ...", whole: a notice shown or cleared (core/Hinweise.h)
  const std::vector<std::string>& hinweise() const { return hinweise_; }
  // Every other line, each in brackets on a line of its own.
  std::string fremde() const;

 private:
  void einordnen(const std::string& zeile);

  Kindprozess& programm_;
  int gesendet_ = 0;
  int geschlossen_ = 0;
  std::vector<std::string> fehler_;
  std::vector<std::string> fahrtenbuch_;
  std::vector<std::string> uebersprungen_;
  std::vector<std::string> anbindung_;
  std::vector<std::string> hinweise_;
  std::vector<std::string> fremde_;
};

// omsi-server in `verzeichnis`, killed by the destructor.
class Programm {
 public:
  explicit Programm(const std::filesystem::path& verzeichnis);

  Kindprozess& prozess() { return prozess_; }
  Konsole& konsole() { return konsole_; }
  pid_t pid() const { return prozess_.pid(); }

  // One request on a connection of its own; the reply is complete once
  // nothing more comes for 100 ms ("fahrerakte" may wait 4 s first). Empty
  // when no reply came.
  std::string frage(const std::string& anfrage);
  // Waits until "fahrerakte" answers `erwartet`.
  bool dient(const std::string& erwartet,
             std::chrono::milliseconds frist = std::chrono::seconds(5));
  // Descriptors open once every connection of frage() has been closed: each
  // closes just after its "Connection closing..." line. -1 when the lines
  // did not come.
  int deskriptorenInRuhe();

 private:
  Kindprozess prozess_;
  Konsole konsole_;
  int verbindungen_ = 0;
};

// What "fahrerakte" answers for a record, and the bytes of "savePlugin.cfg"
// for it, written here independently of the program ("%f" and "%g").
std::string antwortText(const FahrerakteWerte& akte);
std::string dateiText(const FahrerakteWerte& akte);
