// The line protocol on stdin/stdout: one request line, one reply line.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

#include "Abbild.h"
#include "Anzeige.h"

namespace standin {

// Answers requests against the memory and (if there is one) the window.
// Does not own them; both must outlive it. Main thread only.
class Steuerung {
 public:
  Steuerung(Abbild& abbild, Anzeige* anzeige, pid_t pid, std::string modulPfad);

  // The reply to one request line, without the newline: "ok ..." on success,
  // "fehler <reason>" otherwise. After "quit", beendet() is true.
  std::string antworten(std::string_view zeile);
  bool beendet() const { return beendet_; }

 private:
  std::string holen(std::string_view name) const;
  std::string setzen(std::string_view name, std::string_view text);
  std::string adresse(std::string_view name) const;
  std::string zaehler(std::string_view zustand);
  std::string zaehlerwurzel(std::string_view text);
  std::string fokus();
  std::string namen() const;

  Abbild& abbild_;
  Anzeige* anzeige_;
  pid_t pid_;
  std::string modulPfad_;
  bool beendet_ = false;
};

}  // namespace standin
