// The connection to the X server each thread keeps: no display at all, a
// server that goes away under it and comes back, and the guard that keeps
// a write to a server that has gone from ending the program.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>

#include "XAnzeige.h"
#include "platform/Fenster.h"
#include "platform/linux/XVerbindung.h"

namespace {

using namespace plattform;
using namespace std::chrono_literals;

TEST(FensterOhneDisplay, EverythingGivesZeroAtOnceAndNothingCrashes) {
  DisplaySetzen ohne(nullptr);
  auto anfang = std::chrono::steady_clock::now();
  EXPECT_EQ(fensterFinden("Omsi 2"), 0u);
  EXPECT_EQ(fensterProzessId(0x400001), 0u);
  EXPECT_FALSE(fensterNachVorne(0x400001));
  EXPECT_EQ(altTasteSenden(AltTaste::druecken), 0u);
  EXPECT_EQ(fensterNachVorneHolen(0x400001), 0u);
  EXPECT_LT(std::chrono::steady_clock::now() - anfang, 1s);
}

// Writing to a server that has just gone raises SIGPIPE, which would end the
// program. A child writes into a pipe with no reader: with the guard it
// lives on and leaves no signal pending; without it, it dies of SIGPIPE.
TEST(XSignalSchutz, SigpipeDoesNotEndTheProgram) {
  auto schreibtInsLeere = [](bool geschuetzt) {
    pid_t pid = ::fork();
    if (pid == 0) {
      ::signal(SIGPIPE, SIG_DFL);
      int p[2];
      if (::pipe(p) != 0) ::_exit(2);
      ::close(p[0]);
      {
        std::optional<XSignalSchutz> schutz;
        if (geschuetzt) schutz.emplace();
        if (::write(p[1], "x", 1) != -1 || errno != EPIPE) ::_exit(3);
      }
      sigset_t anhaengig;
      ::sigpending(&anhaengig);
      ::_exit(sigismember(&anhaengig, SIGPIPE) ? 4 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  };
  int mit = schreibtInsLeere(true);
  EXPECT_TRUE(WIFEXITED(mit) && WEXITSTATUS(mit) == 0) << mit;
  int ohne = schreibtInsLeere(false);
  EXPECT_TRUE(WIFSIGNALED(ohne) && WTERMSIG(ohne) == SIGPIPE) << ohne;
}

// A server that goes away under a cached connection gives 0, not a crash or
// an exit, and a new server on the same display is used once it is there.
TEST(XVerbindung, AServerThatGoesAndComesBackIsUsedAgain) {
  if (!displayDa()) GTEST_SKIP() << "DISPLAY is not set";
  EigenerXServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  DisplaySetzen eigenes(server.display().c_str());
  ASSERT_EQ(altTasteSenden(AltTaste::druecken), 1u);
  ASSERT_EQ(altTasteSenden(AltTaste::loslassen), 1u);

  server.stoppen();
  EXPECT_EQ(fensterFinden("Omsi 2"), 0u);
  EXPECT_EQ(altTasteSenden(AltTaste::druecken), 0u);
  EXPECT_FALSE(fensterNachVorne(0x200001));
  EXPECT_EQ(fensterProzessId(0x200001), 0u);

  server.starten();
  ASSERT_FALSE(server.display().empty());
  unsigned gesendet = 0;
  for (int i = 0; i < 30 && gesendet == 0; ++i) {
    gesendet = altTasteSenden(AltTaste::loslassen);
    if (gesendet == 0) std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(gesendet, 1u);
}

}  // namespace
