// Opening processes on Windows (under Wine): the ids no process has, and the
// stand-in simulator by its id.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>

#include "MitStandin.h"
#include "WinStandin.h"
#include "platform/Fehler.h"
#include "platform/Prozess.h"

namespace {

class ProzessMitStandin : public MitStandin {};

TEST(ProzessWindows, NoProcessAndNoModuleForNoId) {
  for (std::uint32_t pid : {0u, 0xFFFFFFFFu}) {
    plattform::letztenFehlerSetzen(0);
    EXPECT_EQ(plattform::prozessOeffnen(pid), nullptr) << pid;
    EXPECT_NE(plattform::letzterFehler(), 0u) << pid;
    EXPECT_EQ(plattform::modulBasis("Omsi.exe", pid), 0u) << pid;
  }
}

TEST_F(ProzessMitStandin, OpensTheProcessWithItsIdAndOneStartMark) {
  auto p = plattform::prozessOeffnen(standin.pid());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->id(), standin.pid());
  EXPECT_NE(p->startmarke(), 0u);
  EXPECT_EQ(plattform::prozessOeffnen(standin.pid())->startmarke(), p->startmarke());
}

TEST_F(ProzessMitStandin, ANewProcessCarriesAnotherStartMark) {
  auto erster = plattform::prozessOeffnen(standin.pid());
  ASSERT_NE(erster, nullptr);
  WinStandin zweiter({.fenster = false});
  auto p = plattform::prozessOeffnen(zweiter.pid());
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p->startmarke(), 0u);
  EXPECT_NE(p->startmarke(), erster->startmarke());
}

}  // namespace
