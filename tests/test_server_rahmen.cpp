// The server frame over real loopback sockets, in a process of its own whose
// console lines the tests read from a pipe.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "Kindprozess.h"
#include "Klient.h"

using namespace std::chrono_literals;

namespace {

constexpr auto kFrist = 5s;
constexpr auto kStille = 300ms;

class ServerRahmen : public ::testing::Test {
 protected:
  int port = freierPort();
  Kindprozess server{{OMSI_RAHMEN_HOST, std::to_string(port)}};

  std::string zeile() { return server.zeile(kFrist).value_or("<no line>"); }
};

TEST_F(ServerRahmen, ConsoleLinesOfARequestAndAClientThatLeaves) {
  Klient klient(port);
  EXPECT_EQ(klient.frage("pauseMachen", 11), "Erfolgreich");
  EXPECT_EQ(zeile(), "Bytes sent: 11");
  klient.schliessen();
  EXPECT_EQ(zeile(), "Connection closing...");
}

TEST_F(ServerRahmen, RequestWithoutCommandGetsNoReplyAndTheConnectionStays) {
  Klient klient(port);
  klient.senden("hallo");
  EXPECT_EQ(klient.alles(kStille), "");
  EXPECT_EQ(klient.frage("kollisionaus", 11), "Erfolgreich");
  EXPECT_EQ(zeile(), "Bytes sent: 11");
}

TEST_F(ServerRahmen, ARequestOf1024BytesIsTakenWhole) {
  std::string anfrage(1024, 'x');
  anfrage.replace(1024 - 11, 11, "pauseMachen");
  Klient klient(port);
  EXPECT_EQ(klient.frage(anfrage, 11), "Erfolgreich");
  EXPECT_EQ(klient.alles(kStille), "");
}

TEST_F(ServerRahmen, ARequestOf1500BytesIsHandledAsTwoRequests) {
  std::string anfrage(1500, 'x');
  anfrage.replace(0, 12, "kollisionaus");
  anfrage.replace(1100, 11, "FreiesSpiel");
  Klient klient(port);
  EXPECT_EQ(klient.frage(anfrage, 22), "ErfolgreichErfolgreich");
  EXPECT_EQ(zeile(), "Bytes sent: 11");
  EXPECT_EQ(zeile(), "Bytes sent: 11");
}

TEST_F(ServerRahmen, AShortRequestAfterALongOneHoldsOnlyItsOwnBytes) {
  std::string lang(900, 'x');
  lang.replace(500, 11, "pauseMachen");
  Klient klient(port);
  EXPECT_EQ(klient.frage(lang, 11), "Erfolgreich");
  klient.senden("abc");
  EXPECT_EQ(klient.alles(kStille), "");
  EXPECT_EQ(zeile(), "Bytes sent: 11");
  EXPECT_EQ(server.zeilenBis(kStille), std::vector<std::string>{});
}

TEST_F(ServerRahmen, AWordSplitAcrossTwoReceivesIsNotRecognised) {
  Klient klient(port);
  klient.senden("pauseMa");
  EXPECT_EQ(klient.alles(kStille), "");
  klient.senden("chen");
  EXPECT_EQ(klient.alles(kStille), "");
}

TEST_F(ServerRahmen, AResetConnectionIsReportedAndTheNextClientServed) {
  {
    Klient klient(port);
    klient.senden("kollisionaus");
    EXPECT_EQ(klient.empfangen(11, kFrist), "Erfolgreich");
    klient.zuruecksetzen();
  }
  EXPECT_EQ(zeile(), "Bytes sent: 11");
  EXPECT_EQ(zeile(), "recv failed with error: 104");
  Klient naechster(port);
  EXPECT_EQ(naechster.frage("FreiesSpiel", 11), "Erfolgreich");
}

TEST_F(ServerRahmen, ASilentClientHoldsUpNobody) {
  Klient stumm(port);
  EXPECT_EQ(stumm.alles(kStille), "");
  Klient zweiter(port);
  EXPECT_EQ(zweiter.frage("entpausieren", 11, 1s), "Erfolgreich")
      << "not served beside a silent client";
  EXPECT_EQ(zeile(), "Bytes sent: 11");
  zweiter.schliessen();
  EXPECT_EQ(zeile(), "Connection closing...");
  // The silent one is still served, as it always was.
  EXPECT_EQ(stumm.frage("pauseMachen", 11, 1s), "Erfolgreich");
}

TEST(ServerRahmenWarten, TheFahrerakteWaitHoldsOnlyItsOwnClient) {
  const int port = freierPort();
  Kindprozess server({OMSI_RAHMEN_HOST, std::to_string(port), "ohne-fahrerakte"});
  Klient wartend(port);
  wartend.senden("fahrerakte");
  Klient anderer(port);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(anderer.frage("kollisionaus", 11, 1s), "Erfolgreich");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_EQ(wartend.empfangen(6, 6s).substr(0, 6), "-1####");
  EXPECT_GE(std::chrono::steady_clock::now() - start, 3s);
}

// A client that sends requests as fast as it can and reads no reply, with a
// small receive buffer so that the server's replies soon have nowhere to go.
class Flutklient {
 public:
  explicit Flutklient(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The server may not listen yet.
    for (int versuch = 0; versuch < 250 && fd_ < 0; ++versuch) {
      fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      const int klein = 4096;
      ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &klein, sizeof klein);
      if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) break;
      ::close(std::exchange(fd_, -1));
      std::this_thread::sleep_for(20ms);
    }
  }
  ~Flutklient() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool verbunden() const { return fd_ >= 0; }
  // Floods until nothing more can be sent for `stille` (the server has
  // stopped reading), at most `frist`. True when it stopped that way.
  bool fluten(std::chrono::milliseconds stille, std::chrono::milliseconds frist) {
    std::string anfrage(1024, 'x');
    anfrage.replace(0, 12, "kollisionaus");
    const auto ende = std::chrono::steady_clock::now() + frist;
    while (std::chrono::steady_clock::now() < ende) {
      pollfd p{fd_, POLLOUT, 0};
      if (::poll(&p, 1, static_cast<int>(stille.count())) == 0) return true;
      if (::send(fd_, anfrage.data(), anfrage.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 &&
          errno != EAGAIN)
        return false;
    }
    return false;
  }

 private:
  int fd_ = -1;
};

TEST_F(ServerRahmen, AClientThatNeverReadsHoldsOnlyItselfAndIsDroppedAfterTheSendDeadline) {
  Flutklient flut(port);
  ASSERT_TRUE(flut.verbunden());
  ASSERT_TRUE(flut.fluten(500ms, 20s)) << "the server kept reading";
  const auto gestaut = std::chrono::steady_clock::now();
  Klient anderer(port);
  // Held up, it would wait for the flooder's ten-second deadline; the bound
  // leaves room for a loaded machine.
  EXPECT_EQ(anderer.frage("FreiesSpiel", 11, 4s), "Erfolgreich")
      << "held up by the flooding client";
  // Its thread gives up on a send that made no progress for ten seconds.
  std::optional<std::string> fehler;
  while (!fehler && std::chrono::steady_clock::now() < gestaut + 20s) {
    const std::optional<std::string> naechste = server.zeile(1s);
    if (naechste && naechste->rfind("Bytes sent: ", 0) != 0) fehler = naechste;
  }
  EXPECT_EQ(fehler.value_or("<no line>"), "send failed with error: 11");
  // The ten-second deadline, with room for a loaded machine.
  EXPECT_LT(std::chrono::steady_clock::now() - gestaut, 13s);
  EXPECT_EQ(anderer.frage("FreiesSpiel", 11, 4s), "Erfolgreich");
}

TEST(ServerRahmenBind, APortInUseIsReportedOnceAndTakenWhenItFrees) {
  const int port = freierPort();
  const int besetzt = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  ASSERT_EQ(::bind(besetzt, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(besetzt, 1), 0);

  Kindprozess server({OMSI_RAHMEN_HOST, std::to_string(port)});
  EXPECT_EQ(server.zeile(kFrist).value_or(""), "bind failed with error: 98");
  // The notice names the port and who holds it: this test.
  const std::string hinweis = server.zeile(kFrist).value_or("");
  EXPECT_TRUE(hinweis.starts_with("notice: Port " + std::to_string(port) + " could not be bound"))
      << hinweis;
  EXPECT_NE(hinweis.find("(pid " + std::to_string(::getpid()) + ")"), std::string::npos) << hinweis;
  EXPECT_TRUE(hinweis.ends_with("(command_port_unavailable)")) << hinweis;
  // Retried every few seconds, but the same failure is not printed again.
  EXPECT_EQ(server.zeilenBis(4s), std::vector<std::string>{});
  ::close(besetzt);
  Klient klient(port, 10s);
  EXPECT_EQ(klient.frage("kollisionaus", 11), "Erfolgreich");
  EXPECT_EQ(server.zeile(kFrist).value_or(""), "notice: command_port_unavailable cleared");
  EXPECT_EQ(server.zeile(kFrist).value_or(""), "Bytes sent: 11");
}

TEST(ServerRahmenAccept, ALastingFailureIsReportedOnceAndTheWaitingClientServedWhenItPasses) {
  const int port = freierPort();
  // Every accept fails for want of a descriptor for the first four seconds.
  Kindprozess server({OMSI_RAHMEN_HOST, std::to_string(port), "4"});
  Klient klient(port);  // waits in the backlog
  klient.senden("kollisionaus");
  EXPECT_EQ(server.zeile(kFrist).value_or(""), "accept failed with error: 24");
  EXPECT_EQ(server.zeilenBis(3s), std::vector<std::string>{});
  EXPECT_EQ(klient.empfangen(11, 10s), "Erfolgreich");
  EXPECT_EQ(server.zeile(kFrist).value_or(""), "Bytes sent: 11");
}

}  // namespace
