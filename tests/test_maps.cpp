// The /proc/<pid>/maps line reader: which lines name a module, and that no
// input, however broken, makes it misbehave.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "platform/linux/MapsZeile.h"

namespace {

using plattform::maps::basisWennModul;
using plattform::maps::dateiname;

constexpr std::string_view kWine =
    "7f2a00400000-7f2a00401000 r--p 00000000 00:2a 5512345                    "
    "/home/u/.wine/drive_c/Program Files (x86)/OMSI 2/Omsi.exe";

struct Fall {
  const char* zeile;
  const char* name;
  std::optional<std::uint64_t> basis;
};

const Fall kFaelle[] = {
    {"55d4c8a00000-55d4c8a02000 r--p 00000000 08:01 1234567                    "
     "/usr/bin/cat",
     "cat", 0x55d4c8a00000},
    {kWine.data(), "Omsi.exe", 0x7f2a00400000},
    {"7f2a00400000-7f2a00401000 r--p 00000000 00:2a 5512345                    "
     "/home/u/.wine/drive_c/Program Files (x86)/OMSI 2/Omsi.exe\n",
     "Omsi.exe", 0x7f2a00400000},
    // A bare file name with spaces in it.
    {"00400000-00452000 r-xp 00000000 08:02 173521     /tmp/mein ordner/Omsi 2 Daten.dll",
     "Omsi 2 Daten.dll", 0x400000},
    // Case matters, and so does every byte of the name.
    {"7f2a00400000-7f2a00401000 r--p 00000000 00:2a 5512345  /w/OMSI 2/Omsi.EXE", "Omsi.exe",
     std::nullopt},
    {"7f2a00400000-7f2a00401000 r--p 00000000 00:2a 5512345  /w/OMSI 2/Omsi.EXE", "Omsi.EXE",
     0x7f2a00400000},
    {"7f2a00400000-7f2a00401000 r--p 00000000 00:2a 5512345  /w/OMSI 2/xOmsi.exe", "Omsi.exe",
     std::nullopt},
    {"7f2a00400000-7f2a00401000 r--p 00000000 00:2a 5512345  /w/OMSI 2/Omsi.exe.bak", "Omsi.exe",
     std::nullopt},
    // A directory of that name is not the module.
    {"7f2a00400000-7f2a00401000 r--p 00000000 00:2a 5512345  /w/Omsi.exe/lib.so", "Omsi.exe",
     std::nullopt},
    {"7f2a00400000-7f2a00401000 r--p 00000000 00:2a 5512345  /w/Omsi.exe/lib.so", "lib.so",
     0x7f2a00400000},
    // A file replaced or removed while mapped keeps its name without the suffix.
    {"7f2a00400000-7f2a00401000 r--p 00000000 00:2a 5512345  /w/OMSI 2/Omsi.exe (deleted)",
     "Omsi.exe", 0x7f2a00400000},
    {"7f2a00400000-7f2a00401000 r--p 00000000 00:2a 5512345  /w/OMSI 2/Omsi.exe (deleted)",
     "Omsi.exe (deleted)", std::nullopt},
    {"7f2a00400000-7f2a00401000 rw-s 00000000 00:01 2048     /memfd:Omsi.exe (deleted)", "Omsi.exe",
     std::nullopt},
    // Anonymous and pseudo mappings are never modules.
    {"7ffd1c2a1000-7ffd1c2c2000 rw-p 00000000 00:00 0", "0", std::nullopt},
    {"7ffd1c2a1000-7ffd1c2c2000 rw-p 00000000 00:00 0                          [stack]", "[stack]",
     std::nullopt},
    {"55d4c9a00000-55d4c9a21000 rw-p 00000000 00:00 0                          [heap]", "[heap]",
     std::nullopt},
    {"ffffffffff600000-ffffffffff601000 --xp 00000000 00:00 0                  [vsyscall]",
     "[vsyscall]", std::nullopt},
    {"7f00aa000000-7f00aa001000 rw-p 00000000 00:00 0  [anon:Omsi.exe]", "Omsi.exe", std::nullopt},
    // The top of the address space still parses.
    {"fffffffffffff000-ffffffffffffffff r--p 00000000 00:00 1 /x/Omsi.exe", "Omsi.exe",
     0xfffffffffffff000},
    // Broken lines.
    {"", "Omsi.exe", std::nullopt},
    {"\n", "Omsi.exe", std::nullopt},
    {"/x/Omsi.exe", "Omsi.exe", std::nullopt},
    {"-1000 r--p 00000000 00:00 1 /x/Omsi.exe", "Omsi.exe", std::nullopt},
    {"zz400000-00401000 r--p 00000000 00:00 1 /x/Omsi.exe", "Omsi.exe", std::nullopt},
    {"10000000000000000-1 r--p 00000000 00:00 1 /x/Omsi.exe", "Omsi.exe", std::nullopt},
    {"00400000 r--p 00000000 00:00 1 /x/Omsi.exe", "Omsi.exe", std::nullopt},
    {"00400000-00401000 r--p /x/Omsi.exe", "Omsi.exe", std::nullopt},
    {"00400000-00401000 r--p 00000000 00:00 1 /x/", "", std::nullopt},
    {"00400000-00401000 r--p 00000000 00:00 1 /x/Omsi.exe", "", std::nullopt},
};

TEST(MapsZeile, ReadsTheTableOfLines) {
  for (const Fall& fall : kFaelle) {
    SCOPED_TRACE(std::string(fall.zeile) + " | " + fall.name);
    EXPECT_EQ(basisWennModul(fall.zeile, fall.name), fall.basis);
  }
}

TEST(MapsZeile, TheFileNameLosesTheDeletedSuffix) {
  EXPECT_EQ(dateiname(kWine), "Omsi.exe");
  EXPECT_EQ(dateiname("1-2 r--p 0 0:0 1 /a b/c d (deleted)\n"), "c d");
  EXPECT_EQ(dateiname("1-2 r--p 0 0:0 1 / (deleted)"), "");
  EXPECT_EQ(dateiname("1-2 r--p 0 0:0 0 [heap]"), "");
}

// A line cut anywhere before its end must not name the module.
TEST(MapsZeile, ALineCutShortNeverMatches) {
  for (std::size_t laenge = 0; laenge < kWine.size(); ++laenge) {
    EXPECT_EQ(basisWennModul(kWine.substr(0, laenge), "Omsi.exe"), std::nullopt) << laenge;
  }
}

// Random damage to a real line, from the characters that matter to the
// reader: no crash, no read outside the line (checked in the sanitizer
// build), and a match only where the line still ends in the module's path and
// starts with the address that is returned.
TEST(MapsZeile, DamagedLinesAreHarmless) {
  constexpr std::string_view kZeichen = "0123456789abcdefG-/ :\n()xOmsi.exe[]";
  std::mt19937 zufall(4041);
  std::uniform_int_distribution<std::size_t> stelle(0, kWine.size() - 1);
  std::uniform_int_distribution<std::size_t> zeichen(0, kZeichen.size() - 1);
  int treffer = 0;
  for (int runde = 0; runde < 20000; ++runde) {
    std::string zeile(kWine);
    for (int i = runde % 3; i >= 0; --i) zeile[stelle(zufall)] = kZeichen[zeichen(zufall)];
    auto basis = basisWennModul(zeile, "Omsi.exe");
    if (!basis) continue;
    ++treffer;
    EXPECT_TRUE(std::string_view(zeile).ends_with("/Omsi.exe")) << zeile;
    EXPECT_EQ(*basis, std::stoull(zeile.substr(0, zeile.find('-')), nullptr, 16)) << zeile;
  }
  // Most damage hits the padding or the path's directories and leaves the
  // line readable; the check above must have had lines to look at.
  EXPECT_GT(treffer, 1000);
}

}  // namespace
