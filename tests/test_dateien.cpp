// The file thread's collision-off request through "nc" and "ncc", in a
// temporary working directory.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "TempVerzeichnis.h"
#include "Warten.h"
#include "core/Datenmanager.h"
#include "simulator/Memory.h"

namespace fs = std::filesystem;
using D = Datenmanager;

namespace {

struct Ausgang {
  bool ncDa;
  std::string ncc;  // content, or "<missing>"
  bool kollisionAus;
};

TEST(DateiLesen, MarkerFileCases) {
  struct Fall {
    const char* name;
    void (*vorher)();
    Ausgang erwartet;
  };
  const Fall faelle[] = {
      {"no request", [] {}, {false, "<missing>", false}},
      {"empty nc", [] { dateiSchreiben("nc", ""); }, {false, "", true}},
      {"nc with text", [] { dateiSchreiben("nc", "bitte"); }, {false, "", true}},
      {"old ncc is emptied",
       [] {
         dateiSchreiben("nc", "");
         dateiSchreiben("ncc", "alt");
       },
       {false, "", true}},
      {"ncc left alone without request",
       [] { dateiSchreiben("ncc", "alt"); },
       {false, "alt", false}},
      {"nc that cannot be deleted",
       [] {
         fs::create_directory("nc");
         dateiSchreiben("nc/inhalt", "x");
       },
       {true, "", true}},
      {"ncc that cannot be created",
       [] {
         dateiSchreiben("nc", "");
         fs::create_directory("ncc");
       },
       {false, "<missing>", true}},
  };
  for (const Fall& f : faelle) {
    TempVerzeichnis verzeichnis;
    D::setKollisionAus(false);
    f.vorher();
    // A directory stands in for an "nc" that opens but cannot be deleted;
    // where the C library will not open a directory, that case cannot be
    // built this way.
    if (fs::is_directory("nc")) {
      std::FILE* probe = std::fopen("nc", "r");
      if (probe == nullptr) {
        std::printf("skipped \"%s\": this C library does not open directories\n", f.name);
        continue;
      }
      std::fclose(probe);
    }
    Memory::getInstance().DateiLesenDurchgang();
    const std::string ncc = fs::is_directory("ncc") ? "<missing>" : dateiInhalt("ncc");
    EXPECT_EQ(fs::exists("nc"), f.erwartet.ncDa) << f.name;
    EXPECT_EQ(ncc, f.erwartet.ncc) << f.name;
    EXPECT_EQ(D::isKollisionAus(), f.erwartet.kollisionAus) << f.name;
  }
}

TEST(DateiLesen, ARequestWhileTheFlagIsSetIsTakenAgain) {
  TempVerzeichnis verzeichnis;
  D::setKollisionAus(true);
  dateiSchreiben("nc", "");
  Memory::getInstance().DateiLesenDurchgang();
  EXPECT_FALSE(fs::exists("nc"));
  EXPECT_EQ(dateiInhalt("ncc"), "");
  EXPECT_TRUE(D::isKollisionAus());
}

TEST(DateiLesen, TheThreadChecksAtOnceAndThenEveryThreeSeconds) {
  TempVerzeichnis verzeichnis;
  dateiSchreiben("nc", "");
  std::thread([kopie = Memory::getInstance()]() mutable { kopie.DateiLesenThread(); }).detach();
  const auto warten = [](std::chrono::milliseconds frist) {
    const auto ende = std::chrono::steady_clock::now() + frist;
    while (fs::exists("nc") && std::chrono::steady_clock::now() < ende)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return !fs::exists("nc");
  };
  EXPECT_TRUE(warten(std::chrono::milliseconds(1000))) << "first check not made at once";
  // The flag is set a moment after the file goes.
  EXPECT_TRUE(bis([] { return D::isKollisionAus(); }, std::chrono::seconds(1)));
  fs::remove("ncc");
  dateiSchreiben("nc", "");
  EXPECT_TRUE(warten(std::chrono::milliseconds(4500))) << "second check not within about 3 s";
  EXPECT_TRUE(fs::exists("ncc"));
}

}  // namespace
