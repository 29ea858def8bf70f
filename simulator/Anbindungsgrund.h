// Why the program is or is not reading the simulator, in one table: the
// stable code each surface shows (the web API, the page, the tray, the
// console), a text with the fix that works for it in English and German,
// and the section of the guide that explains it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

enum class Anbindungsgrund {
  KeinFenster,           // no window titled "Omsi 2"
  FremdesFenster,        // the window's process holds no "Omsi.exe"
  AndererBenutzer,       // the game runs as another user
  PtraceScope,           // Linux: Yama's ptrace_scope forbids reading it
  Verweigert,            // refused for another reason
  Erhoeht,               // Windows: the game runs elevated, the server not
  MenueOderLaden,        // attached; no drive loaded (menu, map loading)
  UnerwarteterSpeicher,  // attached; counters unreadable for long
  Liest,                 // attached and reading
};

// What the attachment found in a pass, with what it names.
struct Anbindungsbefund {
  Anbindungsgrund grund = Anbindungsgrund::KeinFenster;
  std::uint32_t prozessId = 0;  // the process it names (0: none)
  std::string programm;         // that process's program file
  int ptraceScope = 0;
  // What the counter block's probe (the stop count) read while attached;
  // nothing when it could not be read.
  std::optional<std::int32_t> gelesen;

  static Anbindungsbefund mit(Anbindungsgrund grund, std::uint32_t prozessId = 0,
                              std::string programm = {}, int ptraceScope = 0) {
    Anbindungsbefund b;
    b.grund = grund;
    b.prozessId = prozessId;
    b.programm = std::move(programm);
    b.ptraceScope = ptraceScope;
    return b;
  }

  // Whether it tells the same as `b` (what it read aside).
  bool gleich(const Anbindungsbefund& b) const {
    return grund == b.grund && prozessId == b.prozessId && programm == b.programm &&
           ptraceScope == b.ptraceScope;
  }
};

// The stable code ("no_window", ...): docs/web-api.md lists them.
const char* grundCode(Anbindungsgrund grund);
// The reason and its fix, as a sentence or two.
std::string grundText(const Anbindungsbefund& befund, bool deutsch);
// The reason in a few words (the tray's tooltip and menu line).
std::string grundKurz(Anbindungsgrund grund, bool deutsch);
// The guide and section that explain it ("linux.md#..."), "" when none.
std::string grundAbschnitt(Anbindungsgrund grund);
