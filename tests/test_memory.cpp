// Class Memory against a running stand-in simulator: attachment, the
// thirteen primitives with their slots, address arithmetic, failures.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "TempVerzeichnis.h"
#include "Warten.h"
#include "core/Datenmanager.h"
#include "platform/Fehler.h"
#include "simulator/Anbindungsstatus.h"
#include "simulator/Memory.h"
#include "simulator/Orte.h"
#include "simulator/Steuerbefehle.h"
#include "support/Standin.h"

using namespace std::chrono_literals;

namespace {

// Attaches a fresh copy to whatever window "Omsi 2" there is.
Memory angebunden() {
  Memory m = Memory::getInstance();
  m.SpeicherLesenVorbereiten();
  return m;
}

std::uint32_t adresse(Standin& s, const std::string& name) {
  return static_cast<std::uint32_t>(std::stoul(s.befehl("adresse " + name).substr(3), nullptr, 16));
}

TEST(Memory, AFreshCopyIsNotAttachedAndAttachesToTheStandin) {
  Standin standin;
  Memory m = Memory::getInstance();
  EXPECT_EQ(m.prozessId, 0xFFFFFFFFu);
  EXPECT_FALSE(m.angebunden());
  m.SpeicherLesenVorbereiten();
  EXPECT_TRUE(m.angebunden());
  EXPECT_EQ(m.prozessId, static_cast<std::uint32_t>(standin.pid()));
  EXPECT_NE(m.fensterHandle, 0u);
  // Another copy knows nothing of this attachment.
  const Memory andere = Memory::getInstance();
  EXPECT_EQ(andere.prozessId, 0xFFFFFFFFu);
  EXPECT_EQ(andere.prozessHandle, nullptr);
}

TEST(Memory, ReadPrimitivesFillTheirSlots) {
  Standin s;
  for (const char* name : {"kollision1", "kollision2", "kollision3", "kollision4"})
    s.setze(name, name[9] - '0');
  s.setze("haltestellen", 42);
  s.setze("x", 12.5);
  s.setze("fahrstil", 0.1);
  s.setze("pause", 1);
  Memory m = angebunden();

  EXPECT_EQ(m.readMemoryByte(orte::kKollision3), 3);
  EXPECT_EQ(m.byteWert, 3);
  EXPECT_EQ(m.readMemoryInt(orte::kKollision1), 0x04030201);
  EXPECT_EQ(m.intWert, 0x04030201);
  float erwartet;
  const std::uint32_t bits = 0x04030201;
  std::memcpy(&erwartet, &bits, sizeof erwartet);
  EXPECT_EQ(m.readMemoryFloat(orte::kKollision1), erwartet);
  EXPECT_EQ(m.floatWert, erwartet);

  EXPECT_EQ(m.readMemoryIntOffset(orte::kZaehlerWurzel, 0x20), 42);
  EXPECT_EQ(m.zeiger, adresse(s, "haltestellen"));
  EXPECT_EQ(m.readMemoryFloatOffset(orte::kPositionWurzel, 0x04), 12.5f);
  EXPECT_EQ(m.zeiger, adresse(s, "x"));
  EXPECT_EQ(m.readMemoryDoubleOffset(orte::kZaehlerWurzel, 0x40), 0.1);
  EXPECT_EQ(m.doubleWert, 0.1);
  // A chain with offset 0 reads the value at the pointer itself.
  EXPECT_EQ(m.readMemoryByteOffset(orte::kPauseWurzel, 0), 1);
  EXPECT_EQ(m.zeiger, adresse(s, "pause"));
}

TEST(Memory, WritePrimitivesReachTheirPlaces) {
  Standin s;
  Memory m = angebunden();
  EXPECT_TRUE(m.writeMemoryByte(orte::kRuecksetz, 7));
  EXPECT_TRUE(m.writeMemoryByte1Offset(orte::kPauseWurzel, 0, 1));
  EXPECT_TRUE(m.writeMemoryByte2Offset(orte::kFreiesSpielWurzel, 0x3CC, 0x1DC, 1));
  EXPECT_EQ(m.zeiger2, adresse(s, "freiesSpiel"));
  EXPECT_TRUE(m.writeMemoryInt1Offset(orte::kZaehlerWurzel, 0x24, -5));
  EXPECT_TRUE(m.writeMemoryFloat1Offset(orte::kZaehlerWurzel, 0x5C, 12.5f));
  EXPECT_TRUE(m.writeMemoryDouble1Offset(orte::kZaehlerWurzel, 0x40, 0.1));
  EXPECT_EQ(s.liesInt("ruecksetz"), 7);
  EXPECT_EQ(s.liesInt("pause"), 1);
  EXPECT_EQ(s.liesInt("freiesSpiel"), 1);
  EXPECT_EQ(s.liesInt("haltestellenzuSpaet"), -5);
  EXPECT_EQ(s.liesZahl("einnahmen"), 12.5);
  EXPECT_EQ(s.liesZahl("fahrstil"), 0.1);
}

TEST(Memory, AModuleOffsetBeyondFourGiBWrapsAround) {
  // The blocks lie below this base, so base + offset must wrap to reach one.
  Standin s(Standin::Optionen{.basis = 0x40000000});
  s.setze("haltestellen", 77);
  const std::uint32_t ziel = adresse(s, "haltestellen");
  ASSERT_LT(ziel, 0x40000000u);
  Memory m = angebunden();
  const std::uint32_t versatz = ziel - 0x40000000u;  // modulo 2^32
  ASSERT_GT(std::uint64_t{0x40000000} + versatz, std::uint64_t{0xFFFFFFFF});
  EXPECT_EQ(m.readMemoryInt(versatz), 77);
}

TEST(Memory, FailedReadsKeepTheLastGoodValueAndReport299) {
  Standin s;
  s.setze("haltestellen", 5);
  s.befehl("zaehler unlesbar");
  Memory m = angebunden();
  for (int i = 0; i < 2; ++i) {
    plattform::letztenFehlerSetzen(0);
    EXPECT_EQ(m.readMemoryIntOffset(orte::kZaehlerWurzel, 0x20), 0) << "fresh copy, read " << i;
    EXPECT_EQ(plattform::letzterFehler(), plattform::kTeilkopie);
  }
  s.befehl("zaehler lesbar");
  EXPECT_EQ(m.readMemoryIntOffset(orte::kZaehlerWurzel, 0x20), 5);
  s.befehl("zaehler weg");
  for (int i = 0; i < 2; ++i) {
    plattform::letztenFehlerSetzen(0);
    EXPECT_EQ(m.readMemoryIntOffset(orte::kZaehlerWurzel, 0x24), 5) << "read " << i;
    EXPECT_EQ(plattform::letzterFehler(), plattform::kTeilkopie);
  }
}

TEST(Memory, ModuleNamesAreMatchedExactly) {
  Standin s(Standin::Optionen{.basis = 0x10000000});
  const auto pid = static_cast<std::uint32_t>(s.pid());
  EXPECT_EQ(Memory::GetModuleBase("Omsi.exe", pid), 0x10000000u);
  EXPECT_EQ(Memory::GetModuleBase("omsi.exe", pid), 0u);
  EXPECT_EQ(Memory::GetModuleBase("Omsi.EXE", pid), 0u);
  EXPECT_EQ(Memory::GetModuleBase("Omsi.exe", 0), 0u);
}

TEST(Memory, WithoutAWindowTheCopyStaysUnattached) {
  Standin s(Standin::Optionen{.fenster = false});
  Memory m = Memory::getInstance();
  m.SpeicherLesenVorbereiten();
  EXPECT_FALSE(m.angebunden());
  EXPECT_EQ(m.fensterHandle, 0u);
  EXPECT_EQ(m.prozessHandle, nullptr);
  plattform::letztenFehlerSetzen(0);
  EXPECT_EQ(m.readMemoryIntOffset(orte::kZaehlerWurzel, 0x20), 0);
  EXPECT_NE(plattform::letzterFehler(), 0u);
}

// An id kept from an earlier attachment may by now be another process's
// (here a live process with no window): attaching with no window finds no
// simulator and opens nothing.
TEST(Memory, AttachingWithoutAWindowNeverOpensTheIdItHeldBefore) {
  Standin ohneFenster(Standin::Optionen{.fenster = false});
  Memory m = Memory::getInstance();
  m.prozessId = static_cast<std::uint32_t>(ohneFenster.pid());
  EXPECT_EQ(m.SpeicherLesenVorbereiten(), nullptr);
  EXPECT_EQ(m.prozessHandle, nullptr);
  EXPECT_EQ(m.prozessId, 0u);
  EXPECT_FALSE(m.angebunden());
}

// On-demand requests take the polling thread's attachment while its
// process runs, and attach anew once it has gone; an attachment that
// another copy made for itself is not shared.
TEST(Memory, OnDemandCopiesReuseOnlyThePollingThreadsLiveAttachment) {
  TempVerzeichnis verzeichnis;
  auto standin = std::make_unique<Standin>();
  Memory schleife = Memory::getInstance();
  schleife.SpeicherLesenDurchgang();
  const Memory wieder = Memory::gueltigeAnbindung();
  EXPECT_TRUE(wieder.angebunden());
  EXPECT_EQ(wieder.prozessHandle, schleife.prozessHandle);
  EXPECT_EQ(wieder.fensterHandle, schleife.fensterHandle);

  standin->toeten();
  Memory danach = Memory::gueltigeAnbindung();
  EXPECT_FALSE(danach.angebunden());
  Standin neuer;
  neuer.setze("x", 7.5);
  danach.positionAktualisieren();
  EXPECT_EQ(Datenmanager::getX(), 7.5f);
  EXPECT_FALSE(Memory::gueltigeAnbindung().angebunden());
  schleife.SpeicherLesenDurchgang();
  EXPECT_EQ(Memory::gueltigeAnbindung().prozessHandle, schleife.prozessHandle);
  EXPECT_EQ(Memory::gueltigeAnbindung().prozessId, static_cast<std::uint32_t>(neuer.pid()));
  // Once the polling thread lets go of it, nothing keeps the process open
  // for the next request.
  schleife = Memory::getInstance();
  EXPECT_FALSE(Memory::gueltigeAnbindung().angebunden());
}

// A process with the simulator's window but not its module: a folder named
// "Omsi 2" open in a file manager, or the game while it still loads its
// modules. Its image lies where the bare module offsets are writable, so a
// write at an offset taken from base 0 would show in its checksum.
Standin::Optionen ohneModul() { return {.basis = 0x10000, .modul = "Anders.exe"}; }

TEST(Memory, AProcessWithoutTheModuleIsNotAttachedAndTheNextPassTriesAgain) {
  TempVerzeichnis verzeichnis;
  Standin fremd(ohneModul());
  const std::string vorher = fremd.pruefsumme();
  Datenmanager::setSollPausieren(1);
  Memory schleife = Memory::getInstance();
  for (int i = 0; i < 3; ++i) schleife.SpeicherLesenDurchgang();
  EXPECT_FALSE(schleife.angebunden());
  EXPECT_FALSE(Anbindungsstatus::lesen().angebunden);
  EXPECT_EQ(fremd.pruefsumme(), vorher) << "a process without the module was written";
  // The module appears under its name: the next pass attaches.
  ASSERT_EQ(fremd.befehl("umbenennen Omsi.exe"), "ok");
  schleife.SpeicherLesenDurchgang();
  EXPECT_TRUE(schleife.angebunden());
  EXPECT_TRUE(Anbindungsstatus::lesen().angebunden);
  EXPECT_EQ(fremd.liesInt("pause"), 1);
}

// Of several windows with the title, the one whose process holds the module
// is taken, whichever the search finds first; the others are never written.
TEST(Memory, OfSeveralWindowsWithTheTitleTheSimulatorsIsTaken) {
  TempVerzeichnis verzeichnis;
  Standin frueher(ohneModul());
  const std::string frueherVorher = frueher.pruefsumme();
  Datenmanager::setSollPausieren(1);
  Memory schleife = Memory::getInstance();
  schleife.SpeicherLesenDurchgang();
  EXPECT_FALSE(Anbindungsstatus::lesen().angebunden);

  // The loop's search may lag behind the new window's events by a moment,
  // and looks again 200 ms later.
  Standin simulator;
  EXPECT_TRUE(bis(
      [&] {
        schleife.SpeicherLesenDurchgang();
        return schleife.angebunden();
      },
      2s, 10ms));
  EXPECT_TRUE(Anbindungsstatus::lesen().angebunden);
  EXPECT_EQ(schleife.prozessId, static_cast<std::uint32_t>(simulator.pid()));
  EXPECT_EQ(simulator.liesInt("pause"), 1);

  // A newer window on top of both is found first.
  Standin spaeter(ohneModul());
  const std::string spaeterVorher = spaeter.pruefsumme();
  Memory frisch = Memory::getInstance();
  frisch.SpeicherLesenVorbereiten();
  EXPECT_EQ(frisch.prozessId, static_cast<std::uint32_t>(simulator.pid()));
  schleife.SpeicherLesenDurchgang();
  EXPECT_EQ(frueher.pruefsumme(), frueherVorher);
  EXPECT_EQ(spaeter.pruefsumme(), spaeterVorher);
}

// "omsiFokusieren" leaves the polling thread's attachment as it found it:
// the "koordinaten" after it takes that one and opens no handle of its own.
TEST(Memory, FocusingLeavesThePollingThreadsAttachmentForTheNextRequest) {
  TempVerzeichnis verzeichnis;
  Standin standin;
  Memory schleife = Memory::getInstance();
  schleife.SpeicherLesenDurchgang();
  ASSERT_TRUE(schleife.angebunden());
  ASSERT_EQ(Memory::gueltigeAnbindung().prozessHandle, schleife.prozessHandle);
  steuerbefehlAusfuehren(Steuerbefehl::Fokussieren, Herkunft::Web);
  EXPECT_EQ(Memory::gueltigeAnbindung().prozessHandle, schleife.prozessHandle);
}

TEST(Memory, ARestartedSimulatorAtAnotherBaseIsReadAtItsNewBase) {
  Memory m;
  {
    Standin alt;
    alt.setze("haltestellen", 11);
    m = angebunden();
    EXPECT_EQ(m.readMemoryIntOffset(orte::kZaehlerWurzel, 0x20), 11);
  }
  Standin neu(Standin::Optionen{.basis = 0x10000000});
  neu.setze("haltestellen", 22);
  // The old attachment fails; it reads nothing of the new process by mistake.
  plattform::letztenFehlerSetzen(0);
  EXPECT_EQ(m.readMemoryIntOffset(orte::kZaehlerWurzel, 0x20), 11);
  EXPECT_EQ(plattform::letzterFehler(), plattform::kTeilkopie);
  m.SpeicherLesenVorbereiten();
  EXPECT_EQ(m.readMemoryIntOffset(orte::kZaehlerWurzel, 0x20), 22);
  EXPECT_EQ(m.zeiger, adresse(neu, "haltestellen"));
  // Dropping the attachment by hand also forgets the base.
  m.prozessId = 0;
  m.prozessHandle = nullptr;
  plattform::letztenFehlerSetzen(0);
  m.readMemoryIntOffset(orte::kZaehlerWurzel, 0x20);
  EXPECT_NE(plattform::letzterFehler(), 0u);
  Memory frisch = angebunden();
  EXPECT_EQ(frisch.readMemoryIntOffset(orte::kZaehlerWurzel, 0x20), 22);
}

TEST(Memory, CopiesShareTheProcessHandleUntilTheLastLetsGo) {
  Standin s;
  Memory m = angebunden();
  std::weak_ptr<const plattform::Prozess> griff = m.prozessHandle;
  {
    Memory kopie = m;
    m.SpeicherLesenVorbereiten();  // m re-attaches; the copy still uses the old handle
    EXPECT_FALSE(griff.expired());
    EXPECT_EQ(kopie.readMemoryByte(orte::kKollision1), 1);
  }
  EXPECT_TRUE(griff.expired()) << "the old handle outlived every copy that used it";
}

// Its modules cannot be listed either: it is not attached, and nothing of
// it is read.
TEST(Memory, AProcessThatMayNotBeReadIsNotAttached) {
  Standin s;
  if (::geteuid() != 0) GTEST_SKIP() << "runs the reader as another user, which needs root";
  const pid_t kind = ::fork();
  if (kind == 0) {
    // A user that may not read a process of root's.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    Memory m = Memory::getInstance();
    m.SpeicherLesenVorbereiten();
    plattform::letztenFehlerSetzen(0);
    const std::int32_t wert = m.readMemoryIntOffset(orte::kZaehlerWurzel, 0x20);
    ::_exit(!m.angebunden() && m.fensterHandle != 0 && plattform::letzterFehler() != 0 && wert == 0
                ? 0
                : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(kind, &status, 0), kind);
  ASSERT_TRUE(WIFEXITED(status)) << "the reader crashed";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
