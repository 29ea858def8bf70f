// The line protocol on stdin/stdout: one request line, one reply line.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "Abbild.h"
#include "Fenster.h"

namespace standin {

// Requests of one word that the stand-in's system answers by itself, e.g.
// "pid" or "modul", each with the function that gives the whole reply.
using Auskuenfte = std::map<std::string, std::function<std::string()>, std::less<>>;
// Requests of a word and one argument that only one stand-in's system
// carries out (e.g. "umbenennen NAME"), each with the function that does it
// and gives the whole reply.
using Anweisungen =
    std::map<std::string, std::function<std::string(std::string_view)>, std::less<>>;

// Answers requests against the memory and (if there is one) the window.
// Does not own them; both must outlive it. Main thread only.
class Steuerung {
 public:
  Steuerung(Abbild& abbild, Fenster* fenster, Auskuenfte auskuenfte, Anweisungen anweisungen = {});

  // The reply to one request line, without the newline: "ok ..." on success,
  // "fehler <reason>" otherwise. After "quit", beendet() is true, and
  // code() is the exit code it named ("quit 3"; 0 without).
  std::string antworten(std::string_view zeile);
  bool beendet() const { return beendet_; }
  int code() const { return code_; }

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
  Auskuenfte auskuenfte_;
  Anweisungen anweisungen_;
  bool beendet_ = false;
  int code_ = 0;
};

// The first line a stand-in prints once it is ready: "bereit <pid> 0x<base>".
std::string bereitZeile(std::uint64_t pid, std::uint32_t basis);

}  // namespace standin
