// The command line: what the program is asked to do, read from its words.
#pragma once

#include <string>
#include <vector>

struct Optionen {
  enum class Aufgabe {
    Dienen,     // serve (with or without a game to start)
    Hilfe,      // --help
    Version,    // --version
    Autostart,  // --autostart on|off|status
    Fehler      // words it does not understand; `fehler` says which
  };
  enum class Autostart { An, Aus, Lage };

  Aufgabe aufgabe = Aufgabe::Dienen;
  Autostart autostart = Autostart::Lage;
  // --own-folder, or implied by --launch: work in the program's own folder.
  bool eigenerOrdner = false;
  // --launch: the command to start, its program first; empty without.
  std::vector<std::string> befehl;
  std::string fehler;
};

// Reads `woerter`, the program's name first (it is skipped). A pure
// function; any thread.
Optionen optionenLesen(const std::vector<std::string>& woerter);

// What --help prints: every option, one paragraph each.
std::string hilfeText();
// What --version prints: the name, the version of the build and the
// source it was built from (git describe at build time), one line.
std::string versionText();
