// The socket operations over real loopback connections, the same test on
// both systems: each asserts its own system's codes (Systemcodes.h).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Systemcodes.h"
#include "platform/Netz.h"

namespace {

using namespace std::chrono_literals;

plattform::Socket lauscher(const std::string& port) {
  plattform::Adressliste adressen;
  EXPECT_EQ(plattform::aufloesen(port.c_str(), adressen), 0);
  plattform::Socket s = plattform::socketOeffnen(adressen);
  EXPECT_TRUE(s.gueltig());
  if (plattform::binden(s, adressen) != 0 || plattform::lauschen(s) != 0) return {};
  return s;
}

TEST(Netz, ThePortIsOursAloneAndFreeAgainRightAfterTheEnd) {
  plattform::Netzbibliothek netz;
  ASSERT_EQ(netz.ergebnis(), 0);
  const std::string port = eigenerPort();
  plattform::Socket erster = lauscher(port);
  ASSERT_TRUE(erster.gueltig());
  {
    plattform::Adressliste adressen;
    ASSERT_EQ(plattform::aufloesen(port.c_str(), adressen), 0);
    plattform::Socket zweiter = plattform::socketOeffnen(adressen);
    EXPECT_EQ(plattform::binden(zweiter, adressen), -1);
    EXPECT_TRUE(systemcodes::portBelegt(plattform::socketFehler())) << plattform::socketFehler();
  }
  // A served client whose connection the server closed first.
  plattform::Socket klient = plattform::verbinden("127.0.0.1", port.c_str());
  ASSERT_TRUE(klient.gueltig());
  plattform::Socket bedient = plattform::annehmen(erster);
  ASSERT_TRUE(bedient.gueltig());
  EXPECT_EQ(plattform::senden(bedient, "hallo", 5), 5);
  EXPECT_EQ(plattform::sendeseiteSchliessen(bedient), 0);
  bedient.schliessen();
  char puffer[16];
  EXPECT_EQ(plattform::lesbarWarten(klient, 5000), 1);
  EXPECT_EQ(plattform::empfangen(klient, puffer, sizeof puffer), 5);
  EXPECT_EQ(plattform::lesbarWarten(klient, 5000), 1);
  EXPECT_EQ(plattform::empfangen(klient, puffer, sizeof puffer), 0);
  klient.schliessen();
  erster.schliessen();
  EXPECT_TRUE(lauscher(port).gueltig()) << "rebinding failed with " << plattform::socketFehler();
}

TEST(Netz, WaitingReceivingAndAPeerThatHasGone) {
  plattform::Netzbibliothek netz;
  ASSERT_EQ(netz.ergebnis(), 0);
  const std::string port = eigenerPort();
  plattform::Socket l = lauscher(port);
  ASSERT_TRUE(l.gueltig());
  plattform::Socket klient = plattform::verbinden("localhost", port.c_str());
  ASSERT_TRUE(klient.gueltig());
  plattform::Socket bedient = plattform::annehmen(l);
  ASSERT_TRUE(bedient.gueltig());
  EXPECT_EQ(plattform::lesbarWarten(bedient, 0), 0);
  EXPECT_EQ(plattform::senden(klient, "koordinaten", 11), 11);
  EXPECT_EQ(plattform::lesbarWarten(bedient, 5000), 1);
  char puffer[64] = {};
  EXPECT_EQ(plattform::empfangen(bedient, puffer, sizeof puffer), 11);
  EXPECT_STREQ(puffer, "koordinaten");
  klient.schliessen();
  // Sending into a closed connection fails at the latest on a later send,
  // with an error code and never by ending the program.
  long n = 0;
  for (int i = 0; i < 50 && n >= 0; ++i, std::this_thread::sleep_for(20ms)) {
    n = plattform::senden(bedient, "x", 1);
  }
  EXPECT_EQ(n, -1);
  EXPECT_NE(plattform::socketFehler(), 0);
}

TEST(Netz, ConnectingWithNobodyListeningIsRefused) {
  plattform::Netzbibliothek netz;
  ASSERT_EQ(netz.ergebnis(), 0);
  plattform::Socket s = plattform::verbinden("127.0.0.1", eigenerPort().c_str());
  EXPECT_FALSE(s.gueltig());
  EXPECT_EQ(plattform::socketFehler(), systemcodes::kVerbindungAbgelehnt);
}

// A list that resolved nothing and a socket that is none are refused before
// the system is asked, with the code the system gives for them; nothing
// crashes, and nothing waits out its time-out.
TEST(Netz, NoAddressOrNoSocketFailsAtOnceWithTheSystemsCode) {
  plattform::Netzbibliothek netz;
  ASSERT_EQ(netz.ergebnis(), 0);
  const plattform::Adressliste leer;
  EXPECT_FALSE(plattform::socketOeffnen(leer).gueltig());
  EXPECT_EQ(plattform::socketFehler(), systemcodes::kKeineAdresse);

  plattform::Adressliste adressen;
  ASSERT_EQ(plattform::aufloesen(eigenerPort().c_str(), adressen), 0);
  plattform::Socket offen = plattform::socketOeffnen(adressen);
  ASSERT_TRUE(offen.gueltig());
  EXPECT_EQ(plattform::binden(offen, leer), -1);
  EXPECT_EQ(plattform::socketFehler(), systemcodes::kKeineAdresse);

  // Before each call another code is left, so each one shows its own.
  const std::string niemand = eigenerPort();
  auto andererCode = [&] {
    plattform::verbinden("127.0.0.1", niemand.c_str());
    return plattform::socketFehler();
  };
  ASSERT_NE(andererCode(), systemcodes::kKeinSocket);
  plattform::Socket keiner;
  char puffer[4] = {};
  const std::pair<const char*, std::function<long()>> aufrufe[] = {
      {"binden", [&] { return long{plattform::binden(keiner, adressen)}; }},
      {"lauschen", [&] { return long{plattform::lauschen(keiner)}; }},
      {"annehmen", [&] { return plattform::annehmen(keiner).gueltig() ? 0L : -1L; }},
      {"empfangen", [&] { return plattform::empfangen(keiner, puffer, sizeof puffer); }},
      {"senden", [&] { return plattform::senden(keiner, "x", 1); }},
      {"sendeseiteSchliessen", [&] { return long{plattform::sendeseiteSchliessen(keiner)}; }},
      {"sendepufferSetzen", [&] { return long{plattform::sendepufferSetzen(keiner, 4096)}; }},
      {"keepAliveSetzen", [&] { return long{plattform::keepAliveSetzen(keiner, 30s)}; }},
      {"sendefristSetzen", [&] { return long{plattform::sendefristSetzen(keiner, 10s)}; }},
      // Asked about no socket, poll would wait out the time-out and say 0.
      {"lesbarWarten", [&] { return long{plattform::lesbarWarten(keiner, 3000)}; }},
  };
  for (const auto& [was, aufruf] : aufrufe) {
    andererCode();
    EXPECT_EQ(aufruf(), -1) << was;
    EXPECT_EQ(plattform::socketFehler(), systemcodes::kKeinSocket) << was;
  }
}

// A peer that reads nothing: once the buffers are full, a send fails after
// its deadline with the system's time-out code instead of waiting for ever.
// Keep-alive changes nothing for a live peer.
TEST(Netz, ASendThatCannotProgressFailsAfterItsDeadline) {
  plattform::Netzbibliothek netz;
  ASSERT_EQ(netz.ergebnis(), 0);
  const std::string port = eigenerPort();
  plattform::Socket l = lauscher(port);
  ASSERT_TRUE(l.gueltig());
  plattform::Socket klient = plattform::verbinden("127.0.0.1", port.c_str());
  ASSERT_TRUE(klient.gueltig());
  plattform::Socket bedient = plattform::annehmen(l);
  ASSERT_TRUE(bedient.gueltig());
  ASSERT_EQ(plattform::keepAliveSetzen(bedient, 30s), 0) << plattform::socketFehler();
  ASSERT_EQ(plattform::sendepufferSetzen(bedient, 4096), 0);
  ASSERT_EQ(plattform::sendefristSetzen(bedient, 200ms), 0) << plattform::socketFehler();
  const std::string block(4096, 'x');
  long n = 0;
  int gesendet = 0;
  const auto anfang = std::chrono::steady_clock::now();
  while (n >= 0 && std::chrono::steady_clock::now() - anfang < 20s) {
    n = plattform::senden(bedient, block.data(), block.size());
    if (n > 0) gesendet += static_cast<int>(n);
  }
  EXPECT_EQ(n, -1);
  EXPECT_EQ(plattform::socketFehler(), systemcodes::kSendefristAbgelaufen);
  EXPECT_GT(gesendet, 0);
  // The peer is still there, and what it reads arrives.
  char puffer[16];
  EXPECT_EQ(plattform::lesbarWarten(klient, 5000), 1);
  EXPECT_GT(plattform::empfangen(klient, puffer, sizeof puffer), 0);
}

// Listening for as long as it takes: a port that another socket holds is
// told once however often it is tried, then the socket's set-up failing,
// and once both have passed the listening socket takes clients.
TEST(Netz, ListeningRetriesAndTellsEachDistinctFailureOnce) {
  plattform::Netzbibliothek netz;
  ASSERT_EQ(netz.ergebnis(), 0);
  const std::string port = eigenerPort();
  plattform::Socket besetzer = lauscher(port);
  ASSERT_TRUE(besetzer.gueltig());
  std::vector<std::pair<std::string, int>> gemeldet;
  plattform::Wiederholungsmeldung meldung(
      [&](const char* operation, int code) { gemeldet.emplace_back(operation, code); });
  int einrichtungen = 0;
  std::thread freigeben([&] {
    std::this_thread::sleep_for(300ms);
    besetzer.schliessen();
  });
  plattform::Socket s =
      plattform::lauschenBisErfolg(port.c_str(), 20ms, meldung, [&](plattform::Socket&) {
        // Fails three times, leaving a code of the system's own.
        if (++einrichtungen > 3) return 0;
        plattform::Socket keiner;
        return plattform::sendepufferSetzen(keiner, 1);
      });
  freigeben.join();
  ASSERT_TRUE(s.gueltig());
  ASSERT_EQ(gemeldet.size(), 2u);
  EXPECT_EQ(gemeldet[0].first, "bind");
  EXPECT_TRUE(systemcodes::portBelegt(gemeldet[0].second)) << gemeldet[0].second;
  EXPECT_EQ(gemeldet[1], std::make_pair(std::string("setsockopt"), systemcodes::kKeinSocket));
  EXPECT_EQ(einrichtungen, 4);
  EXPECT_TRUE(plattform::verbinden("127.0.0.1", port.c_str()).gueltig());
  EXPECT_TRUE(plattform::annehmen(s).gueltig());
}

// Only the addresses others may reach this machine by: no loopback, each
// once, in dotted form.
TEST(Netz, LocalAddressesAreDottedAndNeitherLoopbackNorRepeated) {
  plattform::Netzbibliothek netz;
  ASSERT_EQ(netz.ergebnis(), 0);
  EXPECT_FALSE(plattform::rechnername().empty());
  const std::vector<std::string> adressen = plattform::lokaleAdressen();
  for (std::size_t i = 0; i < adressen.size(); ++i) {
    unsigned a = 256, b = 256, c = 256, d = 256;
    char rest = 0;
    EXPECT_EQ(std::sscanf(adressen[i].c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &rest), 4)
        << adressen[i];
    EXPECT_TRUE(a < 256 && b < 256 && c < 256 && d < 256) << adressen[i];
    EXPECT_NE(a, 127u) << adressen[i];
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(adressen[i], adressen[j]);
  }
}

}  // namespace
