// The whole program, as a user runs it: port 4041, its working directory,
// beside the stand-in simulator that is stopped and started again.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "Programm.h"
#include "TempVerzeichnis.h"
#include "support/Standin.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// A copy of the program whose end is awaited: its standard error is
// collected, its standard output discarded.
class WeitereKopie {
 public:
  explicit WeitereKopie(const fs::path& verzeichnis) {
    int rohr[2];
    if (::pipe2(rohr, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      ::dup2(rohr[1], STDERR_FILENO);
      ::dup2(::open("/dev/null", O_WRONLY), STDOUT_FILENO);
      if (::chdir(verzeichnis.c_str()) != 0) ::_exit(126);
      ::execl(OMSI_PROGRAMM, OMSI_PROGRAMM, static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(rohr[1]);
    fehler_ = rohr[0];
  }
  ~WeitereKopie() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(fehler_);
  }
  WeitereKopie(const WeitereKopie&) = delete;
  WeitereKopie& operator=(const WeitereKopie&) = delete;

  // Waits up to `frist` for the end. Its exit code, or -1 when it was still
  // running (it is killed then).
  int ende(std::chrono::milliseconds frist) {
    const auto bis = std::chrono::steady_clock::now() + frist;
    char block[512];
    for (;;) {
      const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
          bis - std::chrono::steady_clock::now());
      pollfd p{fehler_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(std::max<long>(rest.count(), 0))) <= 0) break;
      const ssize_t n = ::read(fehler_, block, sizeof block);
      if (n <= 0) break;  // its end: nobody else holds the pipe
      fehlerausgabe_.append(block, static_cast<std::size_t>(n));
    }
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
      return -1;
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  const std::string& fehlerausgabe() const { return fehlerausgabe_; }

 private:
  pid_t pid_ = -1;
  int fehler_ = -1;
  std::string fehlerausgabe_;
};

class WholeProgram : public ::testing::Test {
 protected:
  TempVerzeichnis verzeichnis;
  Programm programm{verzeichnis.pfad()};
};

TEST_F(WholeProgram, FahrerakteWaitsForTheFirstRecordAndAnswersWithoutOne) {
  const auto start = std::chrono::steady_clock::now();
  const std::string antwort = programm.frage("fahrerakte");
  EXPECT_GE(std::chrono::steady_clock::now() - start, 3500ms);
  EXPECT_EQ(
      antwort,
      "-1####0####0####0####0####0####0####0####0####0.000000####0####0####0####0####0.000000");
  // Before it, the one line that tells why no simulator is read.
  EXPECT_EQ(programm.prozess().zeile(2s).value_or(""),
            "simulator: No window \"Omsi 2\": the game is not running, or still starting. "
            "(no_window)");
  EXPECT_EQ(programm.prozess().zeile(2s).value_or(""), "Bytes sent: 86");
}

TEST_F(WholeProgram, TheDriverRecordSurvivesARestartOfTheSimulator) {
  auto standin = std::make_unique<Standin>();
  const FahrerakteWerte werte = {17, 3, 2, 4200, 1, 0, 1, 2, 55, 123.5, 4, 5, 6, 7, 0.5};
  standin->setzeAkte(werte);
  std::string served;
  ASSERT_TRUE(bis(
      [&] {
        return (served = programm.frage("fahrerakte")) ==
               "17####3####2####4200####1####0####1####2####55####123.500000"
               "####4####5####6####7####0.500000";
      },
      5s))
      << served;

  standin->toeten();
  const fs::path datei = verzeichnis.pfad() / "savePlugin.cfg";
  ASSERT_TRUE(bis([&] { return fs::exists(datei); }, 5s)) << "no record saved";
  EXPECT_EQ(dateiInhalt(datei),
            "17\r\n3\r\n2\r\n4200\r\n1\r\n0\r\n1\r\n2\r\n55\r\n123.5\r\n4\r\n5\r\n6\r\n7\r\n0.5");

  // The new simulator's own values are in place before the program can see
  // the record (held back meanwhile): they would go over the restored ones.
  const fs::path zurueck = verzeichnis.pfad() / "zurueckgehalten";
  fs::rename(datei, zurueck);
  standin = std::make_unique<Standin>(Standin::Optionen{.basis = 0x10000000});
  standin->setzeAkte({});
  fs::rename(zurueck, datei);
  ASSERT_TRUE(bis([&] { return !fs::exists(datei); }, 5s)) << "the record was not restored";
  EXPECT_EQ(standin->liesAkte(), werte);
  EXPECT_EQ(programm.frage("fahrerakte"), served);
}

TEST_F(WholeProgram, CommandsAndTheMarkerFileReachTheSimulator) {
  Standin standin;
  ASSERT_TRUE(bis([&] { return standin.liesInt("pause") == 0; }, 5s));
  EXPECT_EQ(programm.frage("pauseMachen"), "Erfolgreich");
  EXPECT_TRUE(bis([&] { return standin.liesInt("pause") == 1; }, 1s));
  EXPECT_EQ(programm.frage("FreiesSpiel"), "Erfolgreich");
  EXPECT_TRUE(bis([&] { return standin.liesInt("freiesSpiel") == 1; }, 1s));
  EXPECT_EQ(standin.liesInt("kollision1"), 1);
  dateiSchreiben(verzeichnis.pfad() / "nc", "");
  EXPECT_TRUE(bis([&] { return standin.liesInt("kollision1") == 0; }, 4s));
  EXPECT_TRUE(fs::exists(verzeichnis.pfad() / "ncc"));
  EXPECT_FALSE(fs::exists(verzeichnis.pfad() / "nc"));
}

TEST_F(WholeProgram, ASecondCopyLeavesAtOnceAndLeavesTheSimulatorAndItsFilesAlone) {
  Standin standin;
  standin.setze("haltestellen", 5);
  ASSERT_EQ(programm.frage("kollisionaus"), "Erfolgreich");
  ASSERT_EQ(programm.frage("FreiesSpiel"), "Erfolgreich");
  ASSERT_TRUE(
      bis([&] { return standin.liesInt("kollision1") == 0 && standin.liesInt("freiesSpiel") == 1; },
          2s));
  // The second copy is started in a folder of its own with a collision
  // request and a record that it would act on if it ran.
  const fs::path zweites = verzeichnis.pfad() / "zweites";
  fs::create_directory(zweites);
  const std::string akte =
      "17\r\n3\r\n2\r\n4200\r\n1\r\n0\r\n1\r\n2\r\n55\r\n123.5\r\n4\r\n5\r\n6\r\n7\r\n0.5";
  dateiSchreiben(zweites / "savePlugin.cfg", akte);
  dateiSchreiben(zweites / "nc", "");

  WeitereKopie kopie(zweites);
  // A copy that attached would switch collisions on and free play off on
  // every pass of its own, between the passes of the first copy.
  bool gestoert = false;
  const auto ende = std::chrono::steady_clock::now() + 1500ms;
  while (std::chrono::steady_clock::now() < ende && !gestoert) {
    gestoert = standin.liesInt("kollision1") != 0 || standin.liesInt("freiesSpiel") != 1;
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(kopie.ende(3s), 1);
  EXPECT_EQ(kopie.fehlerausgabe(), "omsi-server is already running in this session.\n");
  EXPECT_FALSE(gestoert);
  EXPECT_EQ(dateiInhalt(zweites / "savePlugin.cfg"), akte);
  EXPECT_TRUE(fs::exists(zweites / "nc"));
  EXPECT_FALSE(fs::exists(zweites / "ncc"));
  EXPECT_EQ(standin.liesInt("haltestellen"), 5) << "the record was restored";
  EXPECT_TRUE(programm.prozess().laeuft());
}

TEST_F(WholeProgram, ANewCopyStartsAtOnceWhenTheFirstWasKilled) {
  Standin standin;
  ASSERT_EQ(programm.frage("kollisionaus"), "Erfolgreich");
  // Killed, nothing of it can clean up; a new copy must not take it for a
  // running one.
  programm.prozess().beenden(SIGKILL);
  standin.setze("kollision1", 1);
  WeitereKopie neu(verzeichnis.pfad());
  EXPECT_EQ(programm.frage("kollisionaus"), "Erfolgreich");
  EXPECT_TRUE(bis([&] { return standin.liesInt("kollision1") == 0; }, 2s));
  EXPECT_EQ(neu.ende(0ms), -1) << neu.fehlerausgabe();
}

}  // namespace
