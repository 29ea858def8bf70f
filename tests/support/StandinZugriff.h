// The stand-ins' line protocol from a test's side, the same for the Linux
// and the Windows stand-in: values by name ("set NAME WERT", "get NAME") and
// the focus report. Each handle sends a line and reads the reply its own way.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "files/Fahrerakte.h"

class StandinZugriff {
 public:
  virtual ~StandinZugriff() = default;

  // Sends one request line and returns the reply line. Throws
  // std::runtime_error when no reply comes in time or the process ended.
  virtual std::string befehl(const std::string& zeile) = 0;

  // "set NAME WERT"; throws std::runtime_error unless the reply is "ok".
  void setze(std::string_view name, const std::string& wert);
  void setze(std::string_view name, double wert);  // written with %.17g
  // "get NAME" without the "ok "; throws std::runtime_error on "fehler".
  std::string lies(std::string_view name);
  int liesInt(std::string_view name);
  double liesZahl(std::string_view name);
  // The fields of the "fokus" reply by name ("fokus", "altdruck", ...).
  std::map<std::string, unsigned> fokus();

  // The checksum over its image and its readable blocks ("pruefsumme"):
  // the same while nobody wrote there.
  std::string pruefsumme();

  // The driver record's fifteen values, by the names of the program's own
  // record table.
  void setzeAkte(const FahrerakteWerte& werte);
  FahrerakteWerte liesAkte();
};
