// Attaching to the simulator on Windows (under Wine), against the Windows
// stand-in: a process with the simulator's window whose main module is not
// "Omsi.exe" (a copy of the stand-in under another name) is never attached
// and never written, and of several windows with the title the simulator's
// is taken; why it is or is not read, as the Windows guide tells it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "TempVerzeichnis.h"
#include "WinStandin.h"
#include "core/Datenmanager.h"
#include "platform/Prozess.h"
#include "simulator/Anbindungsgrund.h"
#include "simulator/Anbindungsstatus.h"
#include "simulator/Memory.h"
#include "simulator/Orte.h"

namespace {

using namespace std::chrono_literals;

const WinStandin::Optionen kOhneModul{.modul = "Anders.exe"};

// The reason after one more pass of `schleife`.
Anbindungsbefund nachDurchgang(Memory& schleife) {
  schleife.SpeicherLesenDurchgang();
  return Anbindungsstatus::lesen().befund;
}

TEST(WindowsMemory, OfSeveralWindowsWithTheTitleOnlyTheSimulatorsProcessIsAttachedAndWritten) {
  TempVerzeichnis verzeichnis;
  WinStandin frueher(kOhneModul);
  ASSERT_EQ(plattform::modulBasis(orte::kModulName, frueher.pid()), 0u);
  const std::string frueherVorher = frueher.pruefsumme();
  Datenmanager::setSollPausieren(1);
  Memory schleife = Memory::getInstance();
  for (int i = 0; i < 3; ++i) schleife.SpeicherLesenDurchgang();
  EXPECT_FALSE(schleife.angebunden());
  EXPECT_FALSE(Anbindungsstatus::lesen().angebunden);
  EXPECT_EQ(frueher.pruefsumme(), frueherVorher) << "a process without the module was written";

  WinStandin simulator;
  schleife.SpeicherLesenDurchgang();
  EXPECT_TRUE(Anbindungsstatus::lesen().angebunden);
  EXPECT_EQ(schleife.prozessId, simulator.pid());
  EXPECT_EQ(simulator.liesInt("pause"), 1);

  // One more, started last, whose window lies on top of both.
  WinStandin spaeter(kOhneModul);
  const std::string spaeterVorher = spaeter.pruefsumme();
  Memory frisch = Memory::getInstance();
  frisch.SpeicherLesenVorbereiten();
  EXPECT_EQ(frisch.prozessId, simulator.pid());
  schleife.SpeicherLesenDurchgang();
  EXPECT_EQ(frueher.pruefsumme(), frueherVorher);
  EXPECT_EQ(spaeter.pruefsumme(), spaeterVorher);
}

// Each reason a game under Wine can give, with its section of the Windows
// guide: none running, another program's window (named with its pid), a
// menu, a menu that lasts beyond the patience, reading.
TEST(WindowsMemory, EachReasonThatExistsUnderWineIsToldWithTheWindowsGuidesSection) {
  TempVerzeichnis verzeichnis;
  Memory schleife = Memory::getInstance();
  Anbindungsbefund b = nachDurchgang(schleife);
  EXPECT_EQ(b.grund, Anbindungsgrund::KeinFenster);
  EXPECT_EQ(grundAbschnitt(b.grund), "windows.md#not-attached-no-window");
  {
    WinStandin fremd(kOhneModul);
    b = nachDurchgang(schleife);
    EXPECT_EQ(b.grund, Anbindungsgrund::FremdesFenster);
    EXPECT_EQ(b.prozessId, fremd.pid());
    EXPECT_NE(grundText(b, false).find("Anders.exe, pid " + std::to_string(fremd.pid())),
              std::string::npos)
        << grundText(b, false);
    EXPECT_EQ(grundAbschnitt(b.grund), "windows.md#not-attached-another-programs-window");
  }
  WinStandin simulator;
  EXPECT_EQ(nachDurchgang(schleife).grund, Anbindungsgrund::Liest);
  ASSERT_EQ(simulator.befehl("zaehler unlesbar"), "ok");
  b = nachDurchgang(schleife);
  EXPECT_EQ(b.grund, Anbindungsgrund::MenueOderLaden);
  EXPECT_EQ(grundAbschnitt(b.grund), "windows.md#attached-in-a-menu-or-loading");
  Anbindungsstatus::geduldSetzen(300ms);
  std::this_thread::sleep_for(350ms);
  b = nachDurchgang(schleife);
  Anbindungsstatus::geduldSetzen(std::chrono::minutes(1));
  EXPECT_EQ(b.grund, Anbindungsgrund::UnerwarteterSpeicher);
  EXPECT_NE(grundText(b, false).find("(not readable)"), std::string::npos) << grundText(b, false);
  EXPECT_EQ(grundAbschnitt(b.grund), "windows.md#attached-counters-unreadable-for-long");
  ASSERT_EQ(simulator.befehl("zaehler lesbar"), "ok");
  EXPECT_EQ(nachDurchgang(schleife).grund, Anbindungsgrund::Liest);
}

}  // namespace
