#include "simulator/Anbindungsgrund.h"

#include "platform/Zugriff.h"
#include "simulator/Orte.h"

namespace {

struct Eintrag {
  Anbindungsgrund grund;
  const char* code;
  const char* kurzEn;
  const char* kurzDe;
  // The guide's section: "#..." in the guide of the system the program
  // runs on; a cause of one system alone names that system's guide.
  const char* abschnitt;
};

constexpr Eintrag kGruende[] = {
    {Anbindungsgrund::KeinFenster, "no_window", "Game not running", "Spiel läuft nicht",
     "#not-attached-no-window"},
    {Anbindungsgrund::FremdesFenster, "foreign_window", "Window of another program",
     "Fenster eines anderen Programms", "#not-attached-another-programs-window"},
    {Anbindungsgrund::AndererBenutzer, "other_user", "Game runs as another user",
     "Spiel läuft als anderer Benutzer", "#not-attached-another-user"},
    {Anbindungsgrund::PtraceScope, "ptrace_scope", "Blocked by ptrace_scope",
     "Von ptrace_scope gesperrt", "linux.md#not-attached-ptrace_scope"},
    {Anbindungsgrund::Verweigert, "access_denied", "Access refused", "Zugriff verweigert",
     "#not-attached-access-refused"},
    {Anbindungsgrund::Erhoeht, "elevation", "Game runs as administrator",
     "Spiel läuft als Administrator", "windows.md#not-attached-administrator"},
    {Anbindungsgrund::MenueOderLaden, "menu_or_loading", "In a menu or loading",
     "Im Menü oder beim Laden", "#attached-in-a-menu-or-loading"},
    {Anbindungsgrund::UnerwarteterSpeicher, "unexpected_memory", "Counters unreadable",
     "Zähler nicht lesbar", "#attached-counters-unreadable-for-long"},
    {Anbindungsgrund::Liest, "reading", "Reading the game", "Liest das Spiel", ""},
};

const Eintrag& eintrag(Anbindungsgrund grund) {
  for (const Eintrag& e : kGruende)
    if (e.grund == grund) return e;
  return kGruende[0];
}

std::string prozess(const Anbindungsbefund& b) {
  const std::string name = b.programm.empty() ? "?" : b.programm;
  return name + ", pid " + std::to_string(b.prozessId);
}

std::string gelesen(const Anbindungsbefund& b, bool deutsch) {
  if (!b.gelesen) return deutsch ? "nicht lesbar" : "not readable";
  return (deutsch ? "Haltestellenzähler " : "stop counter ") + std::to_string(*b.gelesen);
}

std::string scopeText(int scope, bool de) {
  const std::string kopf = "ptrace_scope = " + std::to_string(scope) + ": ";
  if (scope == 1)
    return kopf + (de ? "nur eigene Kindprozesse dürfen gelesen werden. Das Spiel über den Server "
                        "starten (omsi-server --launch -- %command%), oder dem Server die "
                        "Fähigkeit geben (sudo setcap cap_sys_ptrace+ep /usr/bin/omsi-server), "
                        "oder sudo sysctl kernel.yama.ptrace_scope=0."
                      : "only a program's own children may be read. Start the game through the "
                        "server (omsi-server --launch -- %command%), or give the server the "
                        "capability (sudo setcap cap_sys_ptrace+ep /usr/bin/omsi-server), or "
                        "sudo sysctl kernel.yama.ptrace_scope=0.");
  if (scope == 2)
    return kopf + (de ? "nur Programme mit der Fähigkeit dürfen lesen: sudo setcap "
                        "cap_sys_ptrace+ep /usr/bin/omsi-server (--launch genügt hier nicht)."
                      : "only programs with the capability may read: sudo setcap "
                        "cap_sys_ptrace+ep /usr/bin/omsi-server (--launch is not enough here).");
  return kopf + (de ? "kein Programm darf ein anderes lesen, bis der Rechner neu startet: "
                      "kernel.yama.ptrace_scope in /etc/sysctl.d niedriger setzen und neu starten."
                    : "no program may read another until the machine restarts: set "
                      "kernel.yama.ptrace_scope lower in /etc/sysctl.d and restart.");
}

}  // namespace

const char* grundCode(Anbindungsgrund grund) { return eintrag(grund).code; }

std::string grundKurz(Anbindungsgrund grund, bool deutsch) {
  return deutsch ? eintrag(grund).kurzDe : eintrag(grund).kurzEn;
}

std::string grundAbschnitt(Anbindungsgrund grund) {
  const Eintrag& e = eintrag(grund);
  if (*e.abschnitt == '\0') return "";
  if (*e.abschnitt != '#') return e.abschnitt;
  return std::string(plattform::aufWindows() ? "windows.md" : "linux.md") + e.abschnitt;
}

std::string grundText(const Anbindungsbefund& b, bool de) {
  const std::string titel = std::string("\"") + orte::kFensterTitel + "\"";
  switch (b.grund) {
    case Anbindungsgrund::KeinFenster:
      return de ? "Kein Fenster " + titel + ": das Spiel läuft nicht oder startet noch."
                : "No window " + titel + ": the game is not running, or still starting.";
    case Anbindungsgrund::FremdesFenster:
      return de ? "Das Fenster " + titel + " gehört " + prozess(b) +
                      ", das kein Omsi.exe enthält: ein anderes Programm, oder das Spiel lädt noch."
                : "The window " + titel + " belongs to " + prozess(b) +
                      ", which holds no Omsi.exe: another program, or the game still loading.";
    case Anbindungsgrund::AndererBenutzer:
      return de ? "Das Spiel (" + prozess(b) +
                      ") läuft als anderer Benutzer und darf nicht gelesen werden. Spiel und "
                      "Server als derselbe Benutzer starten."
                : "The game (" + prozess(b) +
                      ") runs as another user and may not be read. Run the game and the server "
                      "as the same user.";
    case Anbindungsgrund::PtraceScope:
      return (de ? "Das Spiel (" + prozess(b) + ") darf nicht gelesen werden, "
                 : "The game (" + prozess(b) + ") may not be read, ") +
             scopeText(b.ptraceScope, de);
    case Anbindungsgrund::Verweigert:
      if (plattform::aufWindows())
        return de ? "Windows verweigert den Zugriff auf das Spiel (" + prozess(b) +
                        "). Server und Spiel als derselbe Benutzer und auf dieselbe Weise starten."
                  : "Windows refuses access to the game (" + prozess(b) +
                        "). Start the server and the game as the same user and the same way.";
      return de ? "Das Spiel (" + prozess(b) +
                      ") verweigert das Lesen, obwohl es demselben Benutzer gehört. Dem Server die "
                      "Fähigkeit geben: sudo setcap cap_sys_ptrace+ep /usr/bin/omsi-server."
                : "The game (" + prozess(b) +
                      ") refuses to be read though it runs as the same user. Give the server the "
                      "capability: sudo setcap cap_sys_ptrace+ep /usr/bin/omsi-server.";
    case Anbindungsgrund::Erhoeht:
      return de ? "Das Spiel (" + prozess(b) +
                      ") läuft als Administrator, der Server nicht. Beide auf dieselbe Weise "
                      "starten: beide normal, oder beide als Administrator."
                : "The game (" + prozess(b) +
                      ") runs as administrator and the server does not. Start both the same way: "
                      "both normally, or both as administrator.";
    case Anbindungsgrund::MenueOderLaden:
      return de ? "Mit dem Spiel verbunden (" + prozess(b) +
                      "), keine Fahrt geladen: im Menü oder beim Laden einer Karte. Das ist normal."
                : "Attached to the game (" + prozess(b) +
                      "), no drive loaded: in a menu or loading a map. This is normal.";
    case Anbindungsgrund::UnerwarteterSpeicher:
      return de ? "Mit dem Spiel verbunden (" + prozess(b) +
                      "), aber seine Zähler sind seit über einer Minute nicht lesbar (" +
                      gelesen(b, de) +
                      "). Vielleicht eine Spielversion, deren Speicherstellen anders liegen."
                : "Attached to the game (" + prozess(b) +
                      "), but its counters have not been readable for over a minute (" +
                      gelesen(b, de) + "). Perhaps a game version whose memory places differ.";
    case Anbindungsgrund::Liest:
      return de ? "Liest das Spiel (" + prozess(b) + ")."
                : "Reading the game (" + prozess(b) + ").";
  }
  return {};
}
