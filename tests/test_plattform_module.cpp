// Finding a module in another process on Linux: a forked child that maps
// files of the test's own, in a folder with spaces in its path.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "Kind.h"
#include "platform/Prozess.h"

namespace {

using namespace plattform;

constexpr std::size_t kSeite = 4096;

// A temporary folder with spaces in its path, removed with its contents.
class Ordner {
 public:
  Ordner() {
    char muster[] = "/tmp/omsi test XXXXXX";
    if (::mkdtemp(muster) == nullptr) std::abort();
    pfad_ = muster;
    std::filesystem::create_directory(pfad_ / "Program Files (x86)");
  }
  ~Ordner() { std::filesystem::remove_all(pfad_); }
  Ordner(const Ordner&) = delete;
  Ordner& operator=(const Ordner&) = delete;

  // Creates `name` below the folder, `seiten` pages long.
  std::string datei(const std::string& name, std::size_t seiten) const {
    std::string voll = (pfad_ / "Program Files (x86)" / name).string();
    std::ofstream(voll) << std::string(seiten * kSeite, 'M');
    return voll;
  }

 private:
  std::filesystem::path pfad_;
};

// Maps page `seite` of `pfad` read-only in the calling process.
std::uint64_t einblenden(const std::string& pfad, std::size_t seite) {
  int fd = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  void* p = ::mmap(nullptr, kSeite, PROT_READ, MAP_PRIVATE, fd, static_cast<off_t>(seite * kSeite));
  ::close(fd);
  return p == MAP_FAILED ? 0 : reinterpret_cast<std::uintptr_t>(p);
}

TEST(ModulBasis, FindsTheLowestMappingOfTheExactName) {
  Ordner ordner;
  const std::string exe = ordner.datei("Omsi.exe", 3);
  const std::string gross = ordner.datei("Omsi.EXE", 1);
  const std::string vorsilbe = ordner.datei("xOmsi.exe", 1);
  Kind kind([&](int, int bericht) {
    // Two separate mappings of the module: its base is the lower one.
    std::array<std::uint64_t, 4> basen{einblenden(gross, 0), einblenden(exe, 2),
                                       einblenden(vorsilbe, 0), einblenden(exe, 0)};
    wertSenden(bericht, basen);
  });
  std::array<std::uint64_t, 4> basen{};
  ASSERT_TRUE(wertEmpfangen(kind.bericht(), basen));
  for (std::uint64_t b : basen) ASSERT_NE(b, 0u);
  auto pid = static_cast<std::uint32_t>(kind.pid());

  EXPECT_EQ(modulBasis("Omsi.exe", pid), std::min(basen[1], basen[3]));
  EXPECT_EQ(modulBasis("Omsi.EXE", pid), basen[0]);
  EXPECT_EQ(modulBasis("xOmsi.exe", pid), basen[2]);
  for (const char* fehlt : {"omsi.exe", "Omsi", "Omsi.ex", "Program Files (x86)", ""}) {
    EXPECT_EQ(modulBasis(fehlt, pid), 0u) << fehlt;
  }
  EXPECT_EQ(modulBasis("Omsi.exe", 0), 0u);
  EXPECT_EQ(modulBasis("Omsi.exe", 0xFFFFFFFFu), 0u);
}

TEST(ModulBasis, FindsAFileDeletedWhileMapped) {
  Ordner ordner;
  const std::string exe = ordner.datei("Omsi.exe", 1);
  Kind kind([&](int, int bericht) {
    std::uint64_t basis = einblenden(exe, 0);
    ::unlink(exe.c_str());
    wertSenden(bericht, basis);
  });
  std::uint64_t basis = 0;
  ASSERT_TRUE(wertEmpfangen(kind.bericht(), basis));
  ASSERT_NE(basis, 0u);
  EXPECT_EQ(modulBasis("Omsi.exe", static_cast<std::uint32_t>(kind.pid())), basis);
}

TEST(ModulBasis, AProcessThatEndedGivesZero) {
  Kind kind([](int, int) {});
  auto pid = static_cast<std::uint32_t>(kind.pid());
  const std::string programm = programmName();
  ASSERT_NE(modulBasis(programm, pid), 0u) << "the child's own program";
  kind.beenden(true);
  EXPECT_EQ(modulBasis(programm, pid), 0u);
}

}  // namespace
