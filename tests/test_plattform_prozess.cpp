// Opening processes on Linux: the ids no process has, this program itself,
// and that no descriptor is left behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Kind.h"
#include "platform/Fehler.h"
#include "platform/Prozess.h"

namespace {

using namespace plattform;

TEST(ProzessOeffnen, InvalidOrMissingProcessesGiveNullAndACode) {
  std::uint32_t pidMax = 0;
  std::ifstream("/proc/sys/kernel/pid_max") >> pidMax;
  ASSERT_GT(pidMax, 0u);
  for (std::uint32_t pid : {0u, 0xFFFFFFFFu, 0x7FFFFFFFu, pidMax + 1}) {
    letztenFehlerSetzen(0);
    EXPECT_EQ(prozessOeffnen(pid), nullptr) << pid;
    EXPECT_NE(letzterFehler(), 0u) << pid;
  }
}

TEST(ProzessOeffnen, OwnProcessHasItsIdAndReads) {
  auto prozess = prozessOeffnen(static_cast<std::uint32_t>(::getpid()));
  ASSERT_NE(prozess, nullptr);
  EXPECT_EQ(prozess->id(), static_cast<std::uint32_t>(::getpid()));
  const std::uint64_t wert = 0x0123456789abcdefULL;
  std::uint64_t gelesen = 0;
  EXPECT_TRUE(speicherLesen(prozess.get(), reinterpret_cast<std::uintptr_t>(&wert), &gelesen,
                            sizeof gelesen));
  EXPECT_EQ(gelesen, wert);
}

std::size_t offeneDeskriptoren() {
  return static_cast<std::size_t>(std::distance(
      std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator{}));
}

// Every fd a handle or a lookup takes is given back, also when the handle is
// shared and when opening fails.
TEST(ProzessOeffnen, LeavesNoDescriptorsBehind) {
  auto eigene = static_cast<std::uint32_t>(::getpid());
  const std::string name = programmName();
  std::size_t vorher = offeneDeskriptoren();
  for (int i = 0; i < 100; ++i) {
    auto prozess = prozessOeffnen(eigene);
    ASSERT_NE(prozess, nullptr);
    auto zweiter = prozess;
    EXPECT_NE(modulBasis(name, eigene), 0u);
    EXPECT_EQ(prozessOeffnen(0x7FFFFFFF), nullptr);
  }
  EXPECT_EQ(offeneDeskriptoren(), vorher);
}

}  // namespace
