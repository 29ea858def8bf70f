// Replacing a file whole, the same test on both systems: real files in a
// temporary directory of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TempVerzeichnis.h"
#include "platform/Datei.h"

namespace fs = std::filesystem;

namespace {

TEST(Datei, ReplacesTheFileByteForByte) {
  TempVerzeichnis verzeichnis;
  const std::string inhalte[] = {"3\r\n1\r\n0.75", std::string("a\0b\n\r\n", 6), ""};
  dateiSchreiben("akte.cfg", "alt");
  for (const std::string& inhalt : inhalte) {
    ASSERT_TRUE(plattform::dateiErsetzen("akte.cfg", inhalt));
    EXPECT_EQ(dateiInhalt("akte.cfg"), inhalt);
    EXPECT_FALSE(fs::exists("akte.cfg.neu"));
  }
}

TEST(Datei, AFailureLeavesTheOldFileAndNoRest) {
  TempVerzeichnis verzeichnis;
  fs::create_directory("verzeichnis");
  dateiSchreiben("verzeichnis/drin", "bleibt");
  EXPECT_FALSE(plattform::dateiErsetzen("verzeichnis", "neu"));
  EXPECT_EQ(dateiInhalt("verzeichnis/drin"), "bleibt");
  EXPECT_FALSE(fs::exists("verzeichnis.neu"));
  EXPECT_FALSE(plattform::dateiErsetzen("fehlt/akte.cfg", "neu"));
  EXPECT_FALSE(fs::exists("fehlt"));
}

// No name names no file: nothing is written, not even the temporary file.
TEST(Datei, ANullOrEmptyNameIsRefused) {
  TempVerzeichnis verzeichnis;
  EXPECT_FALSE(plattform::dateiErsetzen(nullptr, "neu"));
  EXPECT_FALSE(plattform::dateiErsetzen("", "neu"));
  EXPECT_TRUE(fs::is_empty(verzeichnis.pfad()));
}

}  // namespace
