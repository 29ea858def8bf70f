#include "main/Programm.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/Datenmanager.h"
#include "core/Hinweise.h"
#include "fahrtenbuch/Fahrtenbuch.h"
#include "main/Ende.h"
#include "main/Optionen.h"
#include "platform/Arbeitsverzeichnis.h"
#include "platform/Autostart.h"
#include "platform/Befehlszeile.h"
#include "platform/Endesignal.h"
#include "platform/Infobereich.h"
#include "platform/Instanzsperre.h"
#include "platform/Kindprogramm.h"
#include "platform/Zuteiler.h"
#include "server/ServerOmsi.h"
#include "simulator/Anbindungsstatus.h"
#include "simulator/Fahrtbeobachter.h"
#include "simulator/Feierabend.h"
#include "simulator/Memory.h"
#include "web/Diagnose.h"
#include "web/WebOmsi.h"

namespace {

using namespace std::chrono_literals;

constexpr char kLiveSeite[] = "http://127.0.0.1:4042/";
constexpr char kDiagnose[] = "http://127.0.0.1:4042/diagnose";
// What the logbook may take at the end to write its last trip: a locked or
// full disk must not hold up the end.
constexpr auto kFahrtenbuchFrist = 2s;
constexpr char kFahrtenbuch[] = "http://127.0.0.1:4042/logbook";

int autostartAusfuehren(Optionen::Autostart was) {
  if (was == Optionen::Autostart::Lage) {
    const plattform::Autostartlage lage = plattform::autostartLage();
    std::printf("%s\n", lage.an ? ("on: " + lage.wo).c_str() : "off");
    return 0;
  }
  std::string meldung;
  const bool ok = plattform::autostartSetzen(was == Optionen::Autostart::An, meldung);
  std::fprintf(ok ? stdout : stderr, "%s%s\n", ok ? "" : "omsi-server: ", meldung.c_str());
  return ok ? 0 : 1;
}

// The notices in a few words each ("Logbook paused; Port 4041 taken"),
// "" when there is none.
std::string hinweiseKurz() {
  std::string text;
  for (const Hinweis& h : hinweise()) text += (text.empty() ? "" : "; ") + hinweisKurz(h, false);
  return text;
}

// The tooltip: the program and, in a few words, why it is or is not
// reading the game, and what else the player needs to know.
std::string hinweis(Anbindungsgrund grund) {
  const std::string weitere = hinweiseKurz();
  return "Omsi companion server: " + grundKurz(grund, false) +
         (weitere.empty() ? "" : "; " + weitere);
}

// Opening a page may wait for the shell (a browser that starts, DDE): on
// a thread of its own, so that the icon's menu stays responsive.
void seiteOeffnen(const char* adresse) {
  std::thread([adresse] { plattform::adresseOeffnen(adresse); }).detach();
}

std::vector<plattform::Infobereich::Eintrag> menue(Ende& ende) {
  return {
      {"Open live page", [] { seiteOeffnen(kLiveSeite); }, {}},
      {"Open logbook", [] { seiteOeffnen(kFahrtenbuch); }, {}},
      {"Start with Windows",
       [] {
         std::string meldung;
         plattform::autostartSetzen(!plattform::autostartLage().an, meldung);
       },
       [] { return plattform::autostartLage().an; }},
      {"Exit", [&ende] { ende.anordnen(0); }, {}},
      // The reason as the menu opens; the live page tells its fix.
      {"Game: ?",
       [] { seiteOeffnen(kLiveSeite); },
       {},
       [] { return "Game: " + grundKurz(Anbindungsstatus::lesen().befund.grund, false); }},
      {"Diagnosis", [] { seiteOeffnen(kDiagnose); }, {}},
      // The notices as the menu opens; the diagnosis lists them whole.
      {"Notices: none",
       [] { seiteOeffnen(kDiagnose); },
       {},
       [] {
         const std::string weitere = hinweiseKurz();
         return weitere.empty() ? std::string("Notices: none") : "Notices: " + weitere;
       }},
  };
}

// Serves until the end is asked for, then ends in order: the polling
// thread's closing pass writes the record (or the checkpoint), the file
// thread stops between two looks, the logbook writes the trip and session
// that pass ended. The fronts hold no file: they end with the process.
[[noreturn]] void dienen(std::unique_ptr<plattform::Kindprogramm> spiel, Oberflaeche oberflaeche) {
  Ende ende;
  plattform::endesignalAbfangen([&ende] { ende.anordnen(0); });
  // Before any thread runs: a client served first must wait for the first
  // record, and the polling loop's first record must not be overwritten.
  Datenmanager::setHaltestellen(-1);
  // From the first pass and the first command on.
  const auto buch = std::make_shared<Fahrtenbuch>();
  fahrtbeobachterSetzen(buch);
  std::thread(&ServerOmsi::ServerStarten).detach();
  std::string angaben = versionText();
  while (!angaben.empty() && (angaben.back() == '\n' || angaben.back() == '\r')) angaben.pop_back();
  programmAngabenSetzen(angaben);
  std::thread(&WebOmsi::WebStarten).detach();
  std::thread abfrage([kopie = Memory::getInstance()]() mutable { kopie.SpeicherLesenThread(); });
  std::thread dateien([kopie = Memory::getInstance()]() mutable { kopie.DateiLesenThread(); });
  // Left behind when the server is ended before the game: the game runs on.
  if (spiel) std::thread([&ende, s = std::move(spiel)] { ende.anordnen(s->warten()); }).detach();

  std::unique_ptr<plattform::Infobereich> info;
  if (oberflaeche == Oberflaeche::Infobereich)
    info = plattform::infobereichZeigen(hinweis(Anbindungsgrund::KeinFenster), menue(ende),
                                        [&ende] { ende.anordnen(0); });
  std::string gezeigt = hinweis(Anbindungsgrund::KeinFenster);
  std::optional<int> code;
  while (!(code = ende.warten(info ? 500ms : 24h))) {
    const std::string jetzt = hinweis(Anbindungsstatus::lesen().befund.grund);
    if (info && jetzt != gezeigt) info->hinweisSetzen(jetzt);
    gezeigt = jetzt;
  }
  Feierabend::anordnen();
  dateien.join();
  abfrage.join();
  buch->beenden(kFahrtenbuchFrist);
  info.reset();
  std::fflush(stdout);
  std::fflush(stderr);
  // The fronts' threads still wait on their sockets: no destructor of a
  // static may run under them.
  std::_Exit(*code);
}

}  // namespace

int omsiServer(int argc, char** argv, Oberflaeche oberflaeche) {
  const Optionen o = optionenLesen(plattform::befehlszeile(argc, argv));
  switch (o.aufgabe) {
    case Optionen::Aufgabe::Hilfe:
      std::fputs(hilfeText().c_str(), stdout);
      return 0;
    case Optionen::Aufgabe::Version:
      std::fputs(versionText().c_str(), stdout);
      return 0;
    case Optionen::Aufgabe::Fehler:
      std::fprintf(stderr, "omsi-server: %s\nTry 'omsi-server --help'.\n", o.fehler.c_str());
      return 2;
    case Optionen::Aufgabe::Autostart:
      return autostartAusfuehren(o.autostart);
    case Optionen::Aufgabe::Dienen:
      break;
  }
  // A second copy (started twice by hand, or by hand beside an autostart)
  // would switch the simulator back every pass and race the first over its
  // files: it leaves before it attaches or touches a file.
  // Before any thread of the server starts: the allocator's hold on freed
  // memory bounded for a program that runs for days.
  plattform::zuteilerBegrenzen();
  const plattform::Instanzsperre sperre("omsi-server");
  std::unique_ptr<plattform::Kindprogramm> spiel;
  if (!o.befehl.empty()) {
    // First of all, so that a command that cannot start touches nothing,
    // and the game inherits no socket of the server.
    std::string fehler;
    spiel = plattform::kindprogrammStarten(o.befehl, fehler);
    if (!spiel) {
      std::fprintf(stderr, "omsi-server: cannot start '%s': %s\n", o.befehl[0].c_str(),
                   fehler.c_str());
      return 127;
    }
    if (sperre.andereKopieLaeuft()) {
      std::fputs("omsi-server is already running in this session; it serves the game.\n", stderr);
      return 0;
    }
  } else if (sperre.andereKopieLaeuft()) {
    std::fputs("omsi-server is already running in this session.\n", stderr);
    return 1;
  }
  if (o.eigenerOrdner) {
    if (!plattform::inEigenenOrdnerWechseln())
      std::fputs("omsi-server: cannot enter its own folder; it works where it was started.\n",
                 stderr);
  } else {
    plattform::arbeitsverzeichnisAusSystemordner();
  }
  dienen(std::move(spiel), oberflaeche);
}
