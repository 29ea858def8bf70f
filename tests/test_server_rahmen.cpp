// The server frame over real loopback sockets, in a process of its own whose
// console lines the tests read from a pipe.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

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

TEST_F(ServerRahmen, ASecondClientWaitsUntilTheFirstLeaves) {
  Klient erster(port);
  EXPECT_EQ(erster.frage("pauseMachen", 11), "Erfolgreich");
  Klient zweiter(port);
  zweiter.senden("entpausieren");
  EXPECT_EQ(zweiter.alles(kStille), "") << "served while the first client was still there";
  erster.schliessen();
  EXPECT_EQ(zweiter.empfangen(11, kFrist), "Erfolgreich");
  EXPECT_EQ(zeile(), "Bytes sent: 11");
  EXPECT_EQ(zeile(), "Connection closing...");
  EXPECT_EQ(zeile(), "Bytes sent: 11");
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
  // Retried every few seconds, but the same failure is not printed again.
  EXPECT_EQ(server.zeilenBis(4s), std::vector<std::string>{});
  ::close(besetzt);
  Klient klient(port, 10s);
  EXPECT_EQ(klient.frage("kollisionaus", 11), "Erfolgreich");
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
