// Whether a process named by its id, start mark and run of the system still
// runs, against real processes: this test's own children, running, ended,
// and ended but not yet collected; and the parser of /proc/<pid>/stat.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Kind.h"
#include "platform/Prozess.h"
#include "platform/Prozesskennung.h"
#include "platform/linux/Prozessstat.h"

using plattform::Prozesskennung;
using plattform::Prozesslage;

namespace {

// A line of /proc/<pid>/stat with the given name, state and start time.
std::string statzeile(const std::string& name, const std::string& zustand,
                      const std::string& start) {
  return "4242 (" + name + ") " + zustand +
         " 1 4242 4242 0 -1 4194560 120 0 0 0 3 1 0 0 20 0 1 0 " + start +
         " 5844992 380 18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 1 0 0 0 0 0\n";
}

TEST(Prozessstat, StateAndStartTimeAreReadAfterTheLastParenthesis) {
  struct Fall {
    std::string zeile;
    char zustand;
    std::uint64_t start;
  };
  const Fall faelle[] = {
      {statzeile("Omsi.exe", "S", "7310"), 'S', 7310},
      {statzeile("a) b (c) d", "R", "18446744073709551615"), 'R', 18446744073709551615u},
      {statzeile("wine64-preloader", "Z", "1"), 'Z', 1},
      {statzeile("", "t", "0"), 't', 0},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.zeile);
    const auto stat = plattform::prozessstatZerlegen(f.zeile);
    ASSERT_TRUE(stat.has_value());
    EXPECT_EQ(stat->zustand, f.zustand);
    EXPECT_EQ(stat->startzeit, f.start);
  }
}

TEST(Prozessstat, BrokenLinesAreRefused) {
  const std::string kaputt[] = {
      "",
      "4242 Omsi.exe S 1",
      "4242 (Omsi.exe) S 1 4242 4242 0 -1",  // cut short
      statzeile("Omsi.exe", "SS", "7310"),   // no state letter
      statzeile("Omsi.exe", "S", "73x0"),    // no number
      statzeile("Omsi.exe", "S", "-7310"),
      statzeile("Omsi.exe", "S", "18446744073709551616"),  // beyond 64 bits
      "4242 (Omsi.exe)  S 1 4242 4242 0 -1 4194560 120 0 0 0 3 1 0 0 20 0 1 0 7310",
  };
  for (const std::string& zeile : kaputt)
    EXPECT_FALSE(plattform::prozessstatZerlegen(zeile).has_value()) << zeile;
}

// The identity of a child, as the program takes it from the opened process.
Prozesskennung kennungVon(const Kind& kind) {
  const auto prozess = plattform::prozessOeffnen(static_cast<std::uint32_t>(kind.pid()));
  return prozess ? plattform::kennungVon(*prozess) : Prozesskennung{};
}

// A child's work: none; it waits to be killed.
void warten(int, int) {}

std::uint32_t hoechsteId() {
  std::ifstream datei("/proc/sys/kernel/pid_max");
  std::uint32_t hoechste = 0;
  datei >> hoechste;
  return hoechste;
}

TEST(Prozesskennung, AnOpenedProcessCarriesItsStartMarkAndTheBootId) {
  Kind kind(warten);
  const Prozesskennung kennung = kennungVon(kind);
  EXPECT_EQ(kennung.id, static_cast<std::uint32_t>(kind.pid()));
  EXPECT_NE(kennung.startmarke, 0u);
  std::ifstream bootId("/proc/sys/kernel/random/boot_id");
  std::string erwartet;
  std::getline(bootId, erwartet);
  EXPECT_EQ(kennung.systemlauf, erwartet);
  EXPECT_EQ(erwartet.size(), 36u);
  // A later child started later.
  Kind spaeter(warten);
  EXPECT_GE(kennungVon(spaeter).startmarke, kennung.startmarke);
}

TEST(Prozesskennung, TheVeryProcessRunsAnyOtherHasEnded) {
  Kind kind(warten);
  const Prozesskennung echt = kennungVon(kind);
  ASSERT_NE(echt.startmarke, 0u);
  struct Fall {
    const char* name;
    Prozesskennung kennung;
    Prozesslage lage;
  };
  const Fall faelle[] = {
      {"the process itself", echt, Prozesslage::laeuft},
      {"another start mark: the id was given again",
       {echt.id, echt.startmarke + 1, echt.systemlauf},
       Prozesslage::beendet},
      {"another boot: same id, same tick after a reboot",
       {echt.id, echt.startmarke, "00000000-0000-4000-8000-000000000000"},
       Prozesslage::beendet},
      {"no start mark known", {echt.id, 0, echt.systemlauf}, Prozesslage::unbekannt},
      {"an id no process can have",
       {hoechsteId() + 1, echt.startmarke, echt.systemlauf},
       Prozesslage::beendet},
      {"id 0", {0, echt.startmarke, echt.systemlauf}, Prozesslage::beendet},
      {"id all ones", {0xFFFFFFFFu, echt.startmarke, echt.systemlauf}, Prozesslage::beendet},
  };
  for (const Fall& f : faelle) EXPECT_EQ(plattform::prozessLage(f.kennung), f.lage) << f.name;
}

TEST(Prozesskennung, AKilledProcessHasEndedCollectedOrNot) {
  for (const bool liegenLassen : {false, true}) {
    SCOPED_TRACE(liegenLassen ? "a zombie" : "collected");
    Kind kind(warten);
    const Prozesskennung kennung = kennungVon(kind);
    ASSERT_EQ(plattform::prozessLage(kennung), Prozesslage::laeuft);
    kind.beenden(!liegenLassen);
    if (liegenLassen) {
      std::ifstream stat("/proc/" + std::to_string(kind.pid()) + "/stat");
      EXPECT_TRUE(stat.good()) << "the zombie is still listed";
    }
    EXPECT_EQ(plattform::prozessLage(kennung), Prozesslage::beendet);
  }
}

}  // namespace
