// Replacing a file whole and renaming one without replacing another, the
// same test on both systems: real files in a
// temporary directory of the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Systemcodes.h"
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
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
  }
}

// A temporary file that a program left when it crashed in the middle of a
// replacement is removed by the next replacement of the same file; those of
// a program that still runs (this one), of other files and of no program
// stay.
TEST(Datei, TemporaryFilesOfProgramsThatHaveEndedAreRemoved) {
  TempVerzeichnis verzeichnis;
  // No system hands out this process id.
  const std::string weg = "4000000000";
  const std::string eigen = std::to_string(eigeneProzessId());
  const std::vector<std::string> bleiben = {
      "akte.cfg." + eigen + "-1.neu", "akte.cfg.laufend." + weg + "-1.neu",
      "andere." + weg + "-1.neu",     "akte.cfg.neu",
      "akte.cfg.x" + weg + "-1.neu",  "akte.cfg." + weg + "-1.neu.alt"};
  for (const std::string& name : bleiben) dateiSchreiben(name, "halb");
  dateiSchreiben("akte.cfg." + weg + "-1.neu", "halb");
  dateiSchreiben("akte.cfg." + weg + "-17.neu", "halb");
  ASSERT_TRUE(plattform::dateiErsetzen("akte.cfg", "neu"));
  EXPECT_EQ(dateiInhalt("akte.cfg"), "neu");
  EXPECT_FALSE(fs::exists("akte.cfg." + weg + "-1.neu"));
  EXPECT_FALSE(fs::exists("akte.cfg." + weg + "-17.neu"));
  for (const std::string& name : bleiben) EXPECT_TRUE(fs::exists(name)) << name;
}

// The player's folder may hold any name, also one that the system's narrow
// code page cannot spell (Windows): the replacement goes on beside it.
TEST(Datei, AnyNameInTheFolderLeavesTheReplacementAlone) {
  TempVerzeichnis verzeichnis;
  const fs::path fremd(u8"\u65E5\u672C\u8A9E \u0141\u00F3d\u017A.4000000000-1.neu");
  { std::ofstream(verzeichnis.pfad() / fremd) << "x"; }
  ASSERT_TRUE(fs::exists(verzeichnis.pfad() / fremd));
  EXPECT_TRUE(plattform::dateiErsetzen("akte.cfg", "neu"));
  EXPECT_EQ(dateiInhalt("akte.cfg"), "neu");
  EXPECT_TRUE(fs::exists(verzeichnis.pfad() / fremd));
}

TEST(Datei, AFailureLeavesTheOldFileAndNoRest) {
  TempVerzeichnis verzeichnis;
  fs::create_directory("verzeichnis");
  dateiSchreiben("verzeichnis/drin", "bleibt");
  EXPECT_FALSE(plattform::dateiErsetzen("verzeichnis", "neu"));
  EXPECT_EQ(dateiInhalt("verzeichnis/drin"), "bleibt");
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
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

// A damaged file is put aside under a name of its own: never over a file
// that has that name already.
TEST(Datei, RenamesOnlyToAFreeName) {
  TempVerzeichnis verzeichnis;
  dateiSchreiben("punkt", "kaputt");
  dateiSchreiben("punkt.defekt", "frueher");
  EXPECT_FALSE(plattform::dateiNeuBenennen("punkt", "punkt.defekt"));
  EXPECT_EQ(dateiInhalt("punkt"), "kaputt");
  EXPECT_EQ(dateiInhalt("punkt.defekt"), "frueher");
  ASSERT_TRUE(plattform::dateiNeuBenennen("punkt", "punkt.defekt.2"));
  EXPECT_FALSE(fs::exists("punkt"));
  EXPECT_EQ(dateiInhalt("punkt.defekt.2"), "kaputt");
  EXPECT_FALSE(plattform::dateiNeuBenennen("punkt", "punkt.defekt.3")) << "no such file";
  EXPECT_FALSE(fs::exists("punkt.defekt.3"));
  for (const char* leer : {static_cast<const char*>(nullptr), ""}) {
    EXPECT_FALSE(plattform::dateiNeuBenennen(leer, "x"));
    EXPECT_FALSE(plattform::dateiNeuBenennen("punkt.defekt.2", leer));
  }
  EXPECT_EQ(dateiInhalt("punkt.defekt.2"), "kaputt");
}

}  // namespace
