#include "main/Optionen.h"

#include "main/Version.h"

namespace {

Optionen fehler(std::string text) {
  Optionen o;
  o.aufgabe = Optionen::Aufgabe::Fehler;
  o.fehler = std::move(text);
  return o;
}

}  // namespace

Optionen optionenLesen(const std::vector<std::string>& woerter) {
  Optionen o;
  bool allein = false;  // --help, --version or --autostart
  int anzahl = 0;       // options read
  for (std::size_t i = 1; i < woerter.size(); ++i) {
    const std::string& wort = woerter[i];
    ++anzahl;
    if (wort == "--help" || wort == "-h") {
      Optionen hilfe;
      hilfe.aufgabe = Optionen::Aufgabe::Hilfe;
      return hilfe;
    }
    if (wort == "--version") {
      o.aufgabe = Optionen::Aufgabe::Version;
      allein = true;
    } else if (wort == "--own-folder") {
      o.eigenerOrdner = true;
    } else if (wort == "--autostart") {
      if (i + 1 >= woerter.size()) return fehler("--autostart needs on, off or status");
      const std::string& wert = woerter[++i];
      if (wert == "on")
        o.autostart = Optionen::Autostart::An;
      else if (wert == "off")
        o.autostart = Optionen::Autostart::Aus;
      else if (wert == "status")
        o.autostart = Optionen::Autostart::Lage;
      else
        return fehler("--autostart needs on, off or status, not '" + wert + "'");
      o.aufgabe = Optionen::Aufgabe::Autostart;
      allein = true;
    } else if (wort == "--launch") {
      // Everything after it is the command, options of its own included.
      if (i + 1 < woerter.size() && woerter[i + 1] == "--") ++i;
      o.befehl.assign(woerter.begin() + static_cast<std::ptrdiff_t>(i) + 1, woerter.end());
      if (o.befehl.empty() || o.befehl[0].empty())
        return fehler("--launch needs a command: --launch -- COMMAND...");
      o.eigenerOrdner = true;
      break;
    } else {
      return fehler("unknown option '" + wort + "'");
    }
  }
  if (allein && anzahl > 1) return fehler("--version and --autostart take no other options");
  return o;
}

std::string hilfeText() {
  return "Usage: omsi-server [--own-folder]\n"
         "       omsi-server --launch -- COMMAND [ARGUMENT...]\n"
         "       omsi-server --autostart on|off|status\n"
         "       omsi-server --help | --version\n"
         "\n"
         "Serves the driving data of the bus simulator Omsi 2 on TCP port 4041 and to\n"
         "browsers on http://127.0.0.1:4042/, and carries the clients' commands into\n"
         "the simulator. Without options it serves until it is ended, keeping its\n"
         "files (savePlugin.cfg, nc, ncc) in the working directory.\n"
         "\n"
         "  --launch -- COMMAND...  start COMMAND (the game, or Steam's %command%) and\n"
         "                          serve while it runs; when it has ended and its\n"
         "                          record is saved, end with its exit code (127 when\n"
         "                          it cannot be started). Beside a server that runs\n"
         "                          already, only start COMMAND. Implies --own-folder.\n"
         "  --own-folder            keep the files in the program's own folder: on\n"
         "                          Windows the folder of omsi-server.exe (installed:\n"
         "                          %LOCALAPPDATA%\\omsi-server), on Linux\n"
         "                          ~/.local/share/omsi-server (made when missing).\n"
         "  --autostart on|off|status\n"
         "                          start the server with the session, for this user\n"
         "                          only (Windows: the Run key of the user's registry;\n"
         "                          Linux: the systemd user unit omsi-server.service,\n"
         "                          or ~/.config/autostart without it), stop doing so,\n"
         "                          or say whether it does.\n"
         "  --help                  show this text.\n"
         "  --version               show the version.\n";
}

std::string versionText() {
  return std::string("omsi-server ") + kOmsiVersion + " (" + kOmsiQuellstand + ")\n";
}
