// The program started the ways a player starts it: with the game as its
// child (--launch), beside a server that runs already, with a command that
// cannot start, and ended in order by the system (SIGTERM); its options.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "Aufruf.h"
#include "Klient.h"
#include "Programm.h"
#include "TempVerzeichnis.h"
#include "Warten.h"
#include "files/Fahrerakte.h"
#include "files/Sicherungspunkt.h"
#include "support/Standin.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The stand-in started by the server, reached through the server's own
// standard input and output, which it inherits; the server's console
// lines on the same output are passed over.
class GestarteterStandin : public StandinZugriff {
 public:
  explicit GestarteterStandin(Aufruf& server) : server_(server) {}
  std::string befehl(const std::string& zeile) override {
    if (!server_.schreiben(zeile + "\n")) throw std::runtime_error("stdin closed: " + zeile);
    const auto antwort = server_.zeile({"ok", "fehler"}, 5s);
    if (!antwort) throw std::runtime_error("no reply to: " + zeile);
    return *antwort;
  }

 private:
  Aufruf& server_;
};

// A home folder of the test's own, so that the program's own folder and
// autostart entries land in the test's temporary folder.
class EigenesHeim {
 public:
  EigenesHeim() {
    ::setenv("HOME", heim_.pfad().c_str(), 1);
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CONFIG_HOME");
  }
  fs::path pfad() const { return heim_.pfad(); }
  fs::path eigenerOrdner() const { return heim_.pfad() / ".local/share/omsi-server"; }

 private:
  TempVerzeichnis heim_;
};

std::string frage(const std::string& anfrage) {
  try {
    Klient k(kPort, 2s);
    k.senden(anfrage);
    const std::string anfang = k.empfangen(1, 6s);
    return anfang.empty() ? anfang : anfang + k.alles(100ms);
  } catch (const std::exception&) {
    return "";
  }
}

// The pid in the stand-in's "bereit <pid> 0x<base>" line.
pid_t standinPid(const std::string& bereit) {
  unsigned long pid = 0;
  return std::sscanf(bereit.c_str(), "bereit %lu", &pid) == 1 ? static_cast<pid_t>(pid) : -1;
}

pid_t elternVon(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string zeile;
  while (std::getline(status, zeile))
    if (zeile.rfind("PPid:", 0) == 0) return std::stoi(zeile.substr(5));
  return -1;
}

// A child of `eltern`, or -1 when it has none.
pid_t kindVon(pid_t eltern) {
  for (const auto& eintrag : fs::directory_iterator("/proc")) {
    const std::string name = eintrag.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    if (elternVon(std::stoi(name)) == eltern) return std::stoi(name);
  }
  return -1;
}

const FahrerakteWerte kAkte = {7, 2, 1, 1234, 0, 0, 0, 0, 14, 25.5, 100, 0, 0, 100, 91.5};

TEST(Programmstart, TheLaunchedGameIsServedItsRecordSavedAndItsExitCodeIsTheServers) {
  EigenesHeim heim;
  Aufruf server({OMSI_PROGRAMM, "--launch", "--", OMSI_STANDIN_PFAD});
  const auto bereit = server.zeile({"bereit "}, 10s);
  ASSERT_TRUE(bereit) << server.fehler();
  EXPECT_EQ(elternVon(standinPid(*bereit)), server.pid()) << "the game is the server's child";
  GestarteterStandin standin(server);
  standin.setzeAkte(kAkte);
  const std::string erwartet = antwortText(kAkte);
  std::string gedient;
  ASSERT_TRUE(bis([&] { return (gedient = frage("fahrerakte")) == erwartet; }, 10s)) << gedient;

  ASSERT_EQ(standin.befehl("quit 3"), "ok");
  const auto code = server.ende(10s);
  ASSERT_TRUE(code) << "the server outlived the game";
  EXPECT_EQ(*code, 3) << server.fehler();
  // Its files are in its own folder, and the record is on the disk.
  EXPECT_EQ(dateiInhalt(heim.eigenerOrdner() / "savePlugin.cfg"), fahrerakteText(kAkte));
  EXPECT_FALSE(fs::exists(heim.eigenerOrdner() / "savePlugin.cfg.laufend"));
}

// Wine starts a Windows program through a child that forks again and
// exits: the game's parent is gone before it runs. The server adopts it,
// so it stays the game's ancestor (what ptrace_scope 1 asks for), and a
// launcher ended by a signal gives 128 plus the signal.
TEST(Programmstart, AGameLeftByALauncherThatForkedTwiceIsAdoptedAndServed) {
  EigenesHeim heim;
  Aufruf server({OMSI_PROGRAMM, "--launch", "--", "/bin/sh", "-c",
                 // A background job's input would be /dev/null: the test's
                 // requests reach it through a copy of the shell's.
                 "exec 3<&0; (\"$0\" <&3 3<&- &); exec 3<&-; exec sleep 600", OMSI_STANDIN_PFAD});
  const auto bereit = server.zeile({"bereit "}, 10s);
  ASSERT_TRUE(bereit) << server.fehler();
  const pid_t spiel = standinPid(*bereit);
  EXPECT_TRUE(bis([&] { return elternVon(spiel) == server.pid(); }, 2s))
      << "its parent is " << elternVon(spiel);
  GestarteterStandin standin(server);
  standin.setzeAkte(kAkte);
  EXPECT_TRUE(bis([&] { return frage("fahrerakte") == antwortText(kAkte); }, 10s));

  ::kill(spiel, SIGKILL);  // the game crashes; the launcher stays
  EXPECT_FALSE(server.ende(1500ms)) << "the server ended with the game, not the launcher";
  const pid_t launcher = kindVon(server.pid());
  ASSERT_GT(launcher, 0);
  ::kill(launcher, SIGTERM);
  const auto code = server.ende(10s);
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 128 + SIGTERM);
  EXPECT_EQ(dateiInhalt(heim.eigenerOrdner() / "savePlugin.cfg"), fahrerakteText(kAkte));
}

// With ptrace_scope 1 only an ancestor may read a process's memory. The
// server runs without CAP_SYS_PTRACE (which would let it read anyway): as
// the game's parent it is served, beside it it is not.
TEST(Programmstart, WithPtraceScopeOneTheLaunchedGameCanBeReadAndAGameBesideItCannot) {
  const char* kSchalter = "/proc/sys/kernel/yama/ptrace_scope";
  std::string vorher;
  if (!(std::ifstream(kSchalter) >> vorher))
    GTEST_SKIP() << "this kernel has no Yama (" << kSchalter << "): ptrace_scope cannot be set";
  if (vorher != "1" && !(std::ofstream(kSchalter) << "1\n"))
    GTEST_SKIP() << "ptrace_scope is " << vorher << " and this test may not set it to 1";
  struct Zurueck {
    std::string wert;
    const char* schalter;
    ~Zurueck() {
      if (wert != "1") std::ofstream(schalter) << wert << "\n";
    }
  } zurueck{vorher, kSchalter};
  if (::access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "setpriv (util-linux) is missing";
  const std::string ohnePtrace = "--bounding-set=-sys_ptrace";
  EigenesHeim heim;
  {
    Standin daneben;
    daneben.setzeAkte(kAkte);
    TempVerzeichnis ort;
    Aufruf beiseite({"/usr/bin/setpriv", ohnePtrace, "--", OMSI_PROGRAMM}, ort.pfad().string());
    ASSERT_TRUE(bis([&] { return !frage("koordinaten").empty(); }, 5s));
    std::this_thread::sleep_for(1s);  // five passes
    EXPECT_NE(frage("fahrerakte"), antwortText(kAkte)) << "read without being an ancestor";
  }
  Aufruf server(
      {"/usr/bin/setpriv", ohnePtrace, "--", OMSI_PROGRAMM, "--launch", "--", OMSI_STANDIN_PFAD});
  ASSERT_TRUE(server.zeile({"bereit "}, 10s)) << server.fehler();
  GestarteterStandin standin(server);
  standin.setzeAkte(kAkte);
  EXPECT_TRUE(bis([&] { return frage("fahrerakte") == antwortText(kAkte); }, 10s));
}

TEST(Programmstart, ASecondLaunchBesideARunningServerStartsTheGameAndLeaves) {
  TempVerzeichnis verzeichnis;
  Programm laufender(verzeichnis.pfad());
  ASSERT_TRUE(bis([&] { return !frage("koordinaten").empty(); }, 5s));
  EigenesHeim heim;
  Aufruf zweiter({OMSI_PROGRAMM, "--launch", "--", OMSI_STANDIN_PFAD});
  const auto code = zweiter.ende(5s);
  ASSERT_TRUE(code) << "the second copy stayed";
  EXPECT_EQ(*code, 0) << zweiter.fehler();
  EXPECT_NE(zweiter.fehler().find("already running"), std::string::npos) << zweiter.fehler();
  // The game runs on, and the first server serves it.
  ASSERT_TRUE(zweiter.zeile({"bereit "}, 10s)) << "the game was not started";
  GestarteterStandin standin(zweiter);
  standin.setzeAkte(kAkte);
  EXPECT_TRUE(bis([&] { return frage("fahrerakte") == antwortText(kAkte); }, 10s));
  EXPECT_FALSE(fs::exists(heim.eigenerOrdner())) << "the second copy made its folder";
  EXPECT_EQ(standin.befehl("quit"), "ok");
}

TEST(Programmstart, ACommandThatCannotStartEndsWith127AndTouchesNothing) {
  EigenesHeim heim;
  TempVerzeichnis ort;
  dateiSchreiben(ort.pfad() / "kein-programm", "#!/bin/sh\n");
  ::chmod((ort.pfad() / "kein-programm").c_str(), 0644);
  struct Fall {
    std::string befehl;
    std::string grund;
  };
  for (const Fall& f : {Fall{"/nicht/da/Omsi.exe", "No such file or directory"},
                        Fall{"omsi-kein-solches-programm", "No such file or directory"},
                        Fall{(ort.pfad() / "kein-programm").string(), "Permission denied"}}) {
    Aufruf server({OMSI_PROGRAMM, "--launch", "--", f.befehl, "-arg"}, ort.pfad().string());
    const auto code = server.ende(5s);
    ASSERT_TRUE(code) << f.befehl;
    EXPECT_EQ(*code, 127) << f.befehl;
    EXPECT_EQ(server.fehler(), "omsi-server: cannot start '" + f.befehl + "': " + f.grund + "\n");
    EXPECT_FALSE(fs::exists(heim.pfad() / ".local")) << f.befehl;
    EXPECT_EQ(std::distance(fs::directory_iterator(ort.pfad()), fs::directory_iterator()), 1)
        << f.befehl;
  }
}

// An orderly end while the simulator drives on: the checkpoint holds the
// record read last, not the one of up to five seconds before; no
// "savePlugin.cfg" is written, which would set the simulator back at the
// next start.
TEST(Programmstart, SigtermWritesTheLastRecordAsTheCheckpointAndEndsWithZero) {
  TempVerzeichnis verzeichnis;
  Standin standin;
  FahrerakteWerte akte = kAkte;
  standin.setzeAkte(akte);
  Aufruf server({OMSI_PROGRAMM}, verzeichnis.pfad().string());
  const fs::path punkt = verzeichnis.pfad() / "savePlugin.cfg.laufend";
  ASSERT_TRUE(bis([&] { return fs::exists(punkt); }, 10s)) << "no checkpoint while attached";
  akte[0] = 8;
  akte[3] = 1300;
  standin.setzeAkte(akte);
  ASSERT_TRUE(bis([&] { return frage("fahrerakte") == antwortText(akte); }, 3s));
  ::kill(server.pid(), SIGTERM);
  const auto code = server.ende(5s);
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 0);
  const auto gelesen = sicherungspunktLesen(dateiInhalt(punkt));
  ASSERT_TRUE(gelesen.has_value()) << dateiInhalt(punkt);
  EXPECT_EQ(gelesen->werte, akte);
  EXPECT_FALSE(fs::exists(verzeichnis.pfad() / "savePlugin.cfg"));
}

TEST(Programmstart, HelpNamesEveryOptionAndVersionNamesTheBuild) {
  Aufruf hilfe({OMSI_PROGRAMM, "--help"});
  ASSERT_EQ(hilfe.ende(5s), 0);
  for (const char* option : {"--launch", "--own-folder", "--autostart", "--help", "--version"})
    EXPECT_NE(hilfe.ausgabe().find(option), std::string::npos) << option;
  Aufruf version({OMSI_PROGRAMM, "--version"});
  ASSERT_EQ(version.ende(5s), 0);
  EXPECT_TRUE(std::regex_match(
      version.ausgabe(), std::regex("omsi-server " OMSI_PROJEKTVERSION " \\((unknown|.+)\\)\n")))
      << version.ausgabe();
  Aufruf falsch({OMSI_PROGRAMM, "--lauch"});
  ASSERT_EQ(falsch.ende(5s), 2);
  EXPECT_EQ(falsch.fehler(), "omsi-server: unknown option '--lauch'\nTry 'omsi-server --help'.\n");
  EXPECT_EQ(falsch.ausgabe(), "");
}

}  // namespace
