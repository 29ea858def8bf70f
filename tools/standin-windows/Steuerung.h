// The line protocol on stdin/stdout: one request line, one reply line. The
// same requests and replies as the Linux stand-in, plus "unixpid".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Abbild.h"
#include "Fenster.h"

namespace standin {

// Answers requests against the memory and (if there is one) the window.
// Does not own them; both must outlive it. Main thread only.
class Steuerung {
 public:
  Steuerung(Abbild& abbild, Fenster* fenster);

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
  Fenster* fenster_;
  bool beendet_ = false;
};

// The process id the host system gives this process when it runs under
// Wine (read from /proc/self/stat through Wine's view of the Unix file
// system), or 0 on Windows itself.
std::uint32_t unixProzessId();

}  // namespace standin
