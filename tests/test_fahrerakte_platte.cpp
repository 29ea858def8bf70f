// Saving the driver record into directories that refuse it, made with the
// real kernel: a save never destroys the previous record, and a record that
// could not be saved waits in the program until it can.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "GesperrterOrt.h"
#include "Kind.h"
#include "TempVerzeichnis.h"
#include "core/Datenmanager.h"
#include "files/Fahrerakte.h"
#include "files/Fahrerakteablage.h"
#include "simulator/Memory.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using D = Datenmanager;

namespace {

constexpr char kDatei[] = "savePlugin.cfg";

TEST(FahrerakteSpeichern, AFailedSaveLeavesThePreviousFileIntact) {
  TempVerzeichnis verzeichnis;
  const std::string vorher =
      "7\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n0\r\n0\r\n0\r\n0\r\n1";
  for (const char* art : {"full disk", "read-only directory"}) {
    const fs::path ort = verzeichnis.pfad() / (art[0] == 'f' ? "voll" : "nurlesen");
    EigenesDateisystem platte(ort, "size=4k");
    if (!platte.gemountet()) GTEST_SKIP() << "mounting a tmpfs needs root";
    dateiSchreiben(ort / kDatei, vorher);
    if (art[0] == 'r') {
      ASSERT_TRUE(platte.nurLesen(true));
    }
    fs::current_path(ort);
    D::setHaltestellen(3);
    D::setGefahreneStrecke(123456789);
    Memory::getInstance().FahrerakteSpeichern();
    fs::current_path(verzeichnis.pfad());
    EXPECT_EQ(dateiInhalt(ort / kDatei), vorher) << art;
    EXPECT_EQ(std::distance(fs::directory_iterator(ort), fs::directory_iterator()), 1) << art;
  }
}

// Every line of the record `nummer` of writer `schreiber` holds the same
// number, so a file of any other form was torn or mixed.
FahrerakteWerte reihe(int schreiber, int nummer) {
  FahrerakteWerte w{};
  w.fill(schreiber * 100000 + nummer);
  return w;
}

bool ganzeReihe(const std::string& inhalt) {
  const int wert = std::atoi(inhalt.c_str());
  return wert > 0 && inhalt == fahrerakteText(reihe(wert / 100000, wert % 100000));
}

// Two servers in one folder (a copy started with sudo beside the player's
// passes the one-copy lock, which is per user) replace the record's file at
// once, as the program does, for a second: every replacement works, a reader
// never finds a torn, empty or mixed file, and no temporary file stays.
TEST(FahrerakteSpeichern, TwoServersSavingInOneFolderNeverLeaveATornOrForeignFile) {
  TempVerzeichnis verzeichnis;
  dateiSchreiben(kDatei, fahrerakteText(reihe(1, 0)));
  const auto ende = std::chrono::steady_clock::now() + 1s;
  auto schreiber = [ende](int nummer) {
    return [ende, nummer](int, int bericht) {
      Fahrerakteablage ablage;
      int versuche = 0;
      int fehlschlaege = 0;
      // A second at least, and on a loaded machine (each replacement syncs
      // the disk) until each has replaced the file often enough to meet
      // the other.
      const auto spaetestens = ende + 30s;
      for (; (std::chrono::steady_clock::now() < ende || versuche <= 20) &&
             std::chrono::steady_clock::now() < spaetestens;
           ++versuche) {
        if (!ablage.uebernehmen(plattform::Dateisystem::standard(), reihe(nummer, versuche + 1)))
          ++fehlschlaege;
      }
      wertSenden(bericht, versuche);
      wertSenden(bericht, fehlschlaege);
    };
  };
  Kind erster(schreiber(1));
  Kind zweiter(schreiber(2));
  std::vector<std::string> zerrissen;
  int gelesen = 0;
  while (std::chrono::steady_clock::now() < ende) {
    const std::string inhalt = dateiInhalt(kDatei);
    ++gelesen;
    if (!ganzeReihe(inhalt) && zerrissen.size() < 5) zerrissen.push_back(inhalt);
  }
  for (Kind* kind : {&erster, &zweiter}) {
    int versuche = 0;
    int fehlschlaege = -1;
    ASSERT_TRUE(wertEmpfangen(kind->bericht(), versuche));
    ASSERT_TRUE(wertEmpfangen(kind->bericht(), fehlschlaege));
    EXPECT_GT(versuche, 20);
    EXPECT_EQ(fehlschlaege, 0) << "of " << versuche << " replacements";
  }
  for (const std::string& z : zerrissen) ADD_FAILURE() << "read a torn file: \"" << z << '"';
  EXPECT_GT(gelesen, 100);
  EXPECT_TRUE(ganzeReihe(dateiInhalt(kDatei))) << dateiInhalt(kDatei);
  std::vector<std::string> namen;
  for (const auto& e : fs::directory_iterator(".")) namen.push_back(e.path().filename());
  EXPECT_EQ(namen, std::vector<std::string>{kDatei});
}

// A working directory that refuses the record file on sperren(), of each
// kind; the one that needs no root first.
class RefusedDirectory : public ::testing::TestWithParam<GesperrterOrt::Art> {
 protected:
  void SetUp() override {
    if (!ort.moeglich()) GTEST_SKIP() << "mounting a tmpfs needs root";
    fs::current_path(verzeichnis.pfad() / "ort");
    ASSERT_TRUE(ort.sperren());
  }
  void TearDown() override { fs::current_path(verzeichnis.pfad()); }

  TempVerzeichnis verzeichnis;
  GesperrterOrt ort{verzeichnis.pfad() / "ort", GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Kinds, RefusedDirectory,
                         ::testing::Values(GesperrterOrt::Art::verzeichnisStattDatei,
                                           GesperrterOrt::Art::nurLesen),
                         [](const auto& info) -> std::string {
                           return info.param == GesperrterOrt::Art::nurLesen
                                      ? "ReadOnlyDirectory"
                                      : "DirectoryInTheFilesPlace";
                         });

// A file held for a moment (by a reader, a virus scan, a cloud client) is
// waited out: the save tries again for about two seconds.
TEST_P(RefusedDirectory, ASaveThatFailsForAMomentIsTriedAgain) {
  D::setHaltestellen(4);
  std::thread freigeben([&] {
    std::this_thread::sleep_for(800ms);
    ort.freigeben();
  });
  Memory::getInstance().FahrerakteSpeichern();
  freigeben.join();
  EXPECT_EQ(dateiInhalt(kDatei), fahrerakteText(fahrerakteAusStore()));
}

// Still refused after that, the record stays pending: every later pass tries
// again, with no simulator attached; a newer record takes the older one's
// place; the first pass that can write it brings it to the disk.
TEST_P(RefusedDirectory, ARecordThatCouldNotBeSavedIsWrittenByALaterPass) {
  Memory schleife = Memory::getInstance();
  for (const int haltestellen : {5, 6}) {
    D::setHaltestellen(haltestellen);
    schleife.FahrerakteSpeichern();
    schleife.SpeicherLesenDurchgang();
    EXPECT_FALSE(fs::is_regular_file(kDatei)) << haltestellen;
  }
  const std::string neuester = fahrerakteText(fahrerakteAusStore());
  ASSERT_TRUE(ort.freigeben());
  schleife.SpeicherLesenDurchgang();
  EXPECT_FALSE(schleife.angebunden());
  EXPECT_EQ(dateiInhalt(kDatei), neuester);
  // Written once: the file goes and does not come back.
  fs::remove(kDatei);
  schleife.SpeicherLesenDurchgang();
  EXPECT_FALSE(fs::exists(kDatei));
}

}  // namespace
