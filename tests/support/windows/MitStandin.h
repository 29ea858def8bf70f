// What the Windows platform tests share: a stand-in simulator (Omsi.exe) for
// each test, where its image lies, and reading a pointer out of it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "WinStandin.h"
#include "platform/Prozess.h"

// The stand-in's image base, where the simulator's module lies too.
inline constexpr std::uint64_t kBasis = 0x400000;

// A fixture with a stand-in started for each test and ended after it.
class MitStandin : public ::testing::Test {
 protected:
  WinStandin standin;
};

// The 32-bit pointer at `adresse` of `p`; a failed read fails the test.
inline std::uint32_t zeigerLesen(const plattform::Prozess* p, std::uint64_t adresse) {
  std::uint32_t wert = 0;
  EXPECT_TRUE(plattform::speicherLesen(p, adresse, &wert, sizeof wert));
  return wert;
}
