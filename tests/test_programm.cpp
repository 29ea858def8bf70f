// The whole program, as a user runs it: port 4041, its working directory,
// beside the stand-in simulator that is stopped and started again.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>

#include "Kindprozess.h"
#include "Klient.h"
#include "TempVerzeichnis.h"
#include "support/Standin.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr int kPort = 4041;

// Waits up to `frist` for `bedingung`, looking every 50 ms.
bool bis(const std::function<bool()>& bedingung, std::chrono::milliseconds frist = 5s) {
  const auto ende = std::chrono::steady_clock::now() + frist;
  while (!bedingung()) {
    if (std::chrono::steady_clock::now() > ende) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

class Programm : public ::testing::Test {
 protected:
  TempVerzeichnis verzeichnis;
  Kindprozess programm{{OMSI_PROGRAMM}, verzeichnis.pfad().string()};

  // Sends one request and collects its reply ("fahrerakte" may take 4 s).
  std::string frage(const std::string& anfrage) {
    Klient k(kPort);
    k.senden(anfrage);
    const std::string anfang = k.empfangen(1, 6s);
    return anfang.empty() ? anfang : anfang + k.alles(100ms);
  }
};

const char* const kNamen[] = {
    "haltestellen", "haltestellenzuSpaet", "haltestellenzuFrueh", "gefahreneStrecke",
    "unfaelle", "fahrerflucht", "schwereUnfaelle", "verletzteFussgaenger", "ticketsVerkauft",
    "einnahmen", "fahrgastkomfort1", "fahrgastkomfort2", "fahrscheinverkaufBewertung1",
    "fahrscheinverkaufBewertung2", "fahrstil"};

TEST_F(Programm, FahrerakteWaitsForTheFirstRecordAndAnswersWithoutOne) {
  const auto start = std::chrono::steady_clock::now();
  const std::string antwort = frage("fahrerakte");
  EXPECT_GE(std::chrono::steady_clock::now() - start, 3500ms);
  EXPECT_EQ(antwort, "-1####0####0####0####0####0####0####0####0####0.000000####0####0####0####0####0.000000");
  EXPECT_EQ(programm.zeile(2s).value_or(""), "Bytes sent: 86");
}

TEST_F(Programm, TheDriverRecordSurvivesARestartOfTheSimulator) {
  auto standin = std::make_unique<Standin>();
  const double werte[] = {17, 3, 2, 4200, 1, 0, 1, 2, 55, 123.5, 4, 5, 6, 7, 0.5};
  for (int i = 0; i < 15; ++i) standin->setze(kNamen[i], werte[i]);
  std::string served;
  ASSERT_TRUE(bis([&] { return (served = frage("fahrerakte")) ==
                               "17####3####2####4200####1####0####1####2####55####123.500000"
                               "####4####5####6####7####0.500000"; }))
      << served;

  standin->toeten();
  const fs::path datei = verzeichnis.pfad() / "savePlugin.cfg";
  ASSERT_TRUE(bis([&] { return fs::exists(datei); })) << "no record saved";
  EXPECT_EQ(dateiInhalt(datei),
            "17\r\n3\r\n2\r\n4200\r\n1\r\n0\r\n1\r\n2\r\n55\r\n123.5\r\n4\r\n5\r\n6\r\n7\r\n0.5");

  standin = std::make_unique<Standin>(Standin::Optionen{.basis = 0x10000000});
  for (int i = 0; i < 15; ++i) standin->setze(kNamen[i], 0);
  ASSERT_TRUE(bis([&] { return !fs::exists(datei); })) << "the record was not restored";
  for (int i = 0; i < 15; ++i) EXPECT_EQ(standin->liesZahl(kNamen[i]), werte[i]) << kNamen[i];
  EXPECT_EQ(frage("fahrerakte"), served);
}

TEST_F(Programm, CommandsAndTheMarkerFileReachTheSimulator) {
  Standin standin;
  ASSERT_TRUE(bis([&] { return standin.liesInt("pause") == 0; }));
  EXPECT_EQ(frage("pauseMachen"), "Erfolgreich");
  EXPECT_TRUE(bis([&] { return standin.liesInt("pause") == 1; }, 1s));
  EXPECT_EQ(frage("FreiesSpiel"), "Erfolgreich");
  EXPECT_TRUE(bis([&] { return standin.liesInt("freiesSpiel") == 1; }, 1s));
  EXPECT_EQ(standin.liesInt("kollision1"), 1);
  dateiSchreiben(verzeichnis.pfad() / "nc", "");
  EXPECT_TRUE(bis([&] { return standin.liesInt("kollision1") == 0; }, 4s));
  EXPECT_TRUE(fs::exists(verzeichnis.pfad() / "ncc"));
  EXPECT_FALSE(fs::exists(verzeichnis.pfad() / "nc"));
}

}  // namespace
