// The command line, read as a pure function: what each list of words asks
// for, and the lists that must fail.
#include <gtest/gtest.h>

#include "main/Optionen.h"

namespace {

using A = Optionen::Aufgabe;
using S = Optionen::Autostart;

struct Fall {
  std::vector<std::string> woerter;
  A aufgabe;
  std::vector<std::string> befehl = {};
  bool eigenerOrdner = false;
  S autostart = S::Lage;
};

TEST(Optionen, EveryValidCommandLine) {
  const Fall faelle[] = {
      {{}, A::Dienen},
      {{"--own-folder"}, A::Dienen, {}, true},
      {{"--help"}, A::Hilfe},
      {{"-h"}, A::Hilfe},
      {{"--help", "--launch", "x"}, A::Hilfe},
      {{"--launch", "--bla", "--help"}, A::Dienen, {"--bla", "--help"}, true},
      {{"--version"}, A::Version},
      {{"--autostart", "on"}, A::Autostart, {}, false, S::An},
      {{"--autostart", "off"}, A::Autostart, {}, false, S::Aus},
      {{"--autostart", "status"}, A::Autostart, {}, false, S::Lage},
      {{"--launch", "--", "Omsi.exe"}, A::Dienen, {"Omsi.exe"}, true},
      {{"--launch", "Omsi.exe", "-x"}, A::Dienen, {"Omsi.exe", "-x"}, true},
      // Steam's %command%: options of the game's own belong to the game.
      {{"--launch", "--", "proton", "waitforexitandrun", "--version"},
       A::Dienen,
       {"proton", "waitforexitandrun", "--version"},
       true},
      {{"--own-folder", "--launch", "--", "a b", "--"}, A::Dienen, {"a b", "--"}, true},
  };
  for (const Fall& f : faelle) {
    std::vector<std::string> w = {"omsi-server"};
    w.insert(w.end(), f.woerter.begin(), f.woerter.end());
    const Optionen o = optionenLesen(w);
    const std::string name = ::testing::PrintToString(f.woerter);
    EXPECT_EQ(o.aufgabe, f.aufgabe) << name << ": " << o.fehler;
    EXPECT_EQ(o.befehl, f.befehl) << name;
    EXPECT_EQ(o.eigenerOrdner, f.eigenerOrdner) << name;
    if (f.aufgabe == A::Autostart) {
      EXPECT_EQ(o.autostart, f.autostart) << name;
    }
  }
}

TEST(Optionen, WordsItDoesNotUnderstandAreNamed) {
  const std::pair<std::vector<std::string>, std::string> faelle[] = {
      {{"--lauch"}, "unknown option '--lauch'"},
      {{"launch"}, "unknown option 'launch'"},
      {{"--launch"}, "--launch needs a command: --launch -- COMMAND..."},
      {{"--launch", "--"}, "--launch needs a command: --launch -- COMMAND..."},
      {{"--launch", "--", ""}, "--launch needs a command: --launch -- COMMAND..."},
      {{"--autostart"}, "--autostart needs on, off or status"},
      {{"--autostart", "an"}, "--autostart needs on, off or status, not 'an'"},
      {{"--autostart", "on", "--own-folder"}, "--version and --autostart take no other options"},
      {{"--version", "--version"}, "--version and --autostart take no other options"},
  };
  for (const auto& [woerter, fehler] : faelle) {
    std::vector<std::string> w = {"omsi-server"};
    w.insert(w.end(), woerter.begin(), woerter.end());
    const Optionen o = optionenLesen(w);
    EXPECT_EQ(o.aufgabe, A::Fehler) << ::testing::PrintToString(woerter);
    EXPECT_EQ(o.fehler, fehler) << ::testing::PrintToString(woerter);
  }
}

}  // namespace
