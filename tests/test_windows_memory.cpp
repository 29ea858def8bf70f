// Attaching to the simulator on Windows (under Wine), against the Windows
// stand-in: a process with the simulator's window whose main module is not
// "Omsi.exe" (a copy of the stand-in under another name) is never attached
// and never written, and of several windows with the title the simulator's
// is taken.
#include <gtest/gtest.h>

#include <string>

#include "TempVerzeichnis.h"
#include "WinStandin.h"
#include "core/Datenmanager.h"
#include "platform/Prozess.h"
#include "simulator/Anbindungsstatus.h"
#include "simulator/Memory.h"
#include "simulator/Orte.h"

namespace {

const WinStandin::Optionen kOhneModul{.modul = "Anders.exe"};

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

}  // namespace
