// The web front against clients that misbehave, by accident or on purpose:
// requests too large or too slow, refused as their bytes arrive with the
// memory of the server bounded; accepts that fail, retried with the port
// kept open; a phone that vanishes from the network mid-stream, its place
// given back; every read of the interface guarded against a foreign Host.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Kindprozess.h"
#include "TempVerzeichnis.h"
#include "VolleDatei.h"
#include "WebHostTest.h"
#include "support/Standin.h"

using namespace std::chrono_literals;
using Uhr = std::chrono::steady_clock;

namespace {

// A connection of the test's own, for requests sent in pieces.
class Roh {
 public:
  // `quelle`: the address it connects from, when not the system's choice.
  explicit Roh(int port, const char* adresse = "127.0.0.1", const char* quelle = nullptr)
      : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    if (quelle != nullptr) {
      sockaddr_in q{};
      q.sin_family = AF_INET;
      ::inet_pton(AF_INET, quelle, &q.sin_addr);
      if (::bind(fd_, reinterpret_cast<sockaddr*>(&q), sizeof q) != 0) return;
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, adresse, &a.sin_addr);
    verbunden_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~Roh() { ::close(fd_); }
  Roh(const Roh&) = delete;
  Roh& operator=(const Roh&) = delete;

  bool verbunden() const { return verbunden_; }
  // False once the server has closed or reset the connection.
  bool senden(const std::string& daten) {
    std::size_t gesendet = 0;
    while (gesendet < daten.size()) {
      const ssize_t n = ::send(fd_, daten.data() + gesendet, daten.size() - gesendet, MSG_NOSIGNAL);
      if (n <= 0) return false;
      gesendet += static_cast<std::size_t>(n);
    }
    return true;
  }
  // Everything that arrives until the server closes or `frist` passes;
  // `zu` tells whether it closed.
  std::string lesenBisEnde(std::chrono::milliseconds frist, bool* zu = nullptr) {
    std::string daten;
    const auto ende = Uhr::now() + frist;
    for (;;) {
      const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(ende - Uhr::now());
      pollfd p{fd_, POLLIN, 0};
      if (rest.count() <= 0 || ::poll(&p, 1, static_cast<int>(rest.count())) <= 0) break;
      char block[4096];
      const ssize_t n = ::recv(fd_, block, sizeof block, 0);
      if (n <= 0) {
        if (zu != nullptr) *zu = true;
        return daten;
      }
      daten.append(block, static_cast<std::size_t>(n));
    }
    if (zu != nullptr) *zu = false;
    return daten;
  }

 private:
  int fd_;
  bool verbunden_ = false;
};

int statusVon(const std::string& antwort) {
  return antwort.rfind("HTTP/1.1 ", 0) == 0 ? std::stoi(antwort.substr(9, 3)) : 0;
}

// One answer on a kept connection, read to the end of its body (by its
// Content-Length); its status, 0 when it did not come whole within 10 s.
int antwortLesen(int fd) {
  std::string daten;
  const auto ende = Uhr::now() + 10s;
  std::size_t kopfEnde = std::string::npos;
  std::size_t laenge = 0;
  while (Uhr::now() < ende) {
    if (kopfEnde == std::string::npos && (kopfEnde = daten.find("\r\n\r\n")) != std::string::npos) {
      const std::size_t feld = daten.find("Content-Length: ");
      if (feld == std::string::npos || feld > kopfEnde) return 0;
      laenge = std::stoul(daten.substr(feld + 16));
    }
    if (kopfEnde != std::string::npos && daten.size() >= kopfEnde + 4 + laenge)
      return statusVon(daten);
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 1000) <= 0) continue;
    char block[65536];
    const ssize_t n = ::recv(fd, block, sizeof block, 0);
    if (n <= 0) return 0;
    daten.append(block, static_cast<std::size_t>(n));
  }
  return 0;
}

using WebGrenzen = WebHostTest;

TEST_F(WebGrenzen, AnEndlessHeaderLineIsRefusedAsItArrivesAndCostsNoMemory) {
  const long vorher = spitzeKiB(host.pid());
  ASSERT_GT(vorher, 0);
  Roh roh(port);
  ASSERT_TRUE(roh.verbunden());
  // 64 MiB of one header line, sent until the server has had enough.
  std::thread sender([&roh] {
    if (!roh.senden("GET /api/state HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Long: ")) return;
    const std::string block(64 * 1024, 'a');
    for (int i = 0; i < 1024 && roh.senden(block); ++i) {
    }
  });
  bool zu = false;
  const std::string antwort = roh.lesenBisEnde(20s, &zu);
  sender.join();
  EXPECT_EQ(statusVon(antwort), 431) << antwort.substr(0, 200);
  EXPECT_TRUE(zu);
  // The server kept no more than its limits of the line.
  EXPECT_LT(spitzeKiB(host.pid()) - vorher, 2048);
  EXPECT_EQ(http(port, "GET", "/api/state").status, 200);
}

TEST_F(WebGrenzen, RequestsAreRefusedAtTheirLimitsAndServedWithinThem) {
  auto zeilen = [](int anzahl) {
    std::string kopf;
    for (int i = 0; i < anzahl; ++i) kopf += "X-Zeile-" + std::to_string(i) + ": 1\r\n";
    return kopf;
  };
  auto post = [&](const std::string& koerper) {
    return httpRoh(port,
                   "POST /api/resume HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                   "Content-Length: " +
                       std::to_string(koerper.size()) + "\r\n\r\n" + koerper)
        .status;
  };
  struct Fall {
    const char* was;
    int status;
    int erwartet;
  };
  // Host and Connection are two of the header lines; the whole header
  // block (request line, lines, blank line) may take 8 KiB.
  const std::string pfad = "/api/state?" + std::string(8 * 1024, 'p');
  const std::size_t rahmen = ("GET /api/state HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                              "\r\nConnection: close\r\nX-A: \r\n\r\n")
                                 .size();
  auto block = [&](std::size_t laenge) {
    return http(port, "GET", "/api/state", "X-A: " + std::string(laenge - rahmen, 'a') + "\r\n")
        .status;
  };
  const Fall faelle[] = {
      {"64 header lines", http(port, "GET", "/api/state", zeilen(62)).status, 200},
      {"65 header lines", http(port, "GET", "/api/state", zeilen(63)).status, 431},
      {"a header block of 8 KiB", block(8 * 1024), 200},
      {"a header block of 8 KiB and a byte", block(8 * 1024 + 1), 431},
      {"a target beyond 8 KiB", http(port, "GET", pfad).status, 414},
      // Served: kept for a simulator, as there is none.
      {"a body of 4096 bytes", post(std::string(4096, 'x')), 202},
      {"a body of 4097 bytes", post(std::string(4097, 'x')), 413},
  };
  for (const Fall& fall : faelle) EXPECT_EQ(fall.status, fall.erwartet) << fall.was;
}

TEST_F(WebGrenzen, ARequestThatTricklesInEndsFiveSecondsAfterItsFirstByte) {
  Roh roh(port);
  ASSERT_TRUE(roh.verbunden());
  const auto start = Uhr::now();
  ASSERT_TRUE(roh.senden("GET /api/state HTTP/1.1\r\n"));
  // A header line every half second, for longer than the server waits.
  std::atomic<bool> weiter = true;
  std::thread tropfen([&] {
    for (int i = 0; i < 24 && weiter; ++i) {
      std::this_thread::sleep_for(500ms);
      if (!roh.senden("X-Tropfen-" + std::to_string(i) + ": 1\r\n")) return;
    }
  });
  bool zu = false;
  const std::string antwort = roh.lesenBisEnde(15s, &zu);
  const auto dauer = Uhr::now() - start;
  weiter = false;
  tropfen.join();
  EXPECT_EQ(statusVon(antwort), 408) << antwort;
  EXPECT_TRUE(zu);
  EXPECT_GE(dauer, 4500ms);
  EXPECT_LT(dauer, 8s);
}

TEST_F(WebGrenzen, ReadsUnderAForeignHostAreRefusedThePagesAreServed) {
  const std::string fremd[] = {"Host: evil.example:" + std::to_string(port) + "\r\n",
                               "Host: evil.example\r\n", ""};
  for (const char* pfad : {"/api/state", "/api/events", "/api/info"}) {
    for (const std::string& host : fremd) {
      const HttpAntwort a = httpRoh(
          port, "GET " + std::string(pfad) + " HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n");
      EXPECT_EQ(a.status, 403) << pfad << " " << host;
      EXPECT_EQ(a.json()["ok"], false) << pfad;
    }
  }
  EXPECT_EQ(http(port, "GET", "/api/info").status, 200);
  EXPECT_EQ(
      httpRoh(port, "GET / HTTP/1.1\r\nHost: evil.example\r\nConnection: close\r\n\r\n").status,
      200);
}

// A page of another site the player visits fires requests at this machine
// (an <img>, a fetch without CORS): the browser marks them cross-site, and
// the interface refuses them; the same requests of the page itself, of
// programs (which send no such header) and under the router's or mDNS's
// name for this machine are served.
TEST_F(WebGrenzen, CrossSiteRequestsAreRefusedLocalNamesOfThisMachineServed) {
  char name[256] = {};
  ASSERT_EQ(::gethostname(name, sizeof name - 1), 0);
  const std::string rechner = std::string(name).substr(0, std::string(name).find('.'));
  struct Fall {
    std::string pfad;
    std::string kopf;
    int status;
  };
  const std::string eigen = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  const Fall faelle[] = {
      {"/api/state", eigen + "Sec-Fetch-Site: cross-site\r\n", 403},
      {"/api/logbook/trips.csv", eigen + "Sec-Fetch-Site: cross-site\r\n", 403},
      {"/api/events", eigen + "sec-fetch-site: cross-site\r\n", 403},
      {"/api/state", eigen + "Sec-Fetch-Site: same-origin\r\n", 200},
      {"/api/state", eigen + "Sec-Fetch-Site: none\r\n", 200},
      {"/", eigen + "Sec-Fetch-Site: cross-site\r\n", 200},
      {"/api/state", "Host: " + rechner + ".fritz.box:" + std::to_string(port) + "\r\n", 200},
      {"/api/info", "Host: " + rechner + ".local\r\n", 200},
      {"/api/state", "Host: " + rechner + ".evil.example\r\n", 403},
  };
  for (const Fall& f : faelle) {
    const HttpAntwort a =
        httpRoh(port, "GET " + f.pfad + " HTTP/1.1\r\n" + f.kopf + "Connection: close\r\n\r\n", 3s);
    EXPECT_EQ(a.status, f.status) << f.pfad << " " << f.kopf;
    if (f.status == 403 && f.kopf.find("ross-site") != std::string::npos) {
      EXPECT_EQ(a.json(), (Json{{"ok", false}, {"error", "cross-site request"}})) << f.pfad;
    }
  }
  const HttpAntwort a = http(port, "POST", "/api/pause", "Sec-Fetch-Site: cross-site\r\n");
  EXPECT_EQ(a.status, 403);
}

// HEAD of the event stream: its headers, and the connection ends there.
TEST_F(WebGrenzen, AHeadOfTheEventStreamGetsItsHeadersOnly) {
  const auto start = Uhr::now();
  const HttpAntwort a = httpRoh(port,
                                "HEAD /api/events HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "Connection: close\r\n\r\n",
                                4s);
  EXPECT_EQ(a.status, 200);
  EXPECT_NE(a.kopf.find("Content-Type: text/event-stream"), std::string::npos) << a.kopf;
  EXPECT_EQ(a.koerper, "");
  EXPECT_LT(Uhr::now() - start, 2s) << "the connection stayed open as a stream";
}

// Four clients that fetched the logbook's CSV whole and keep their
// connections open hold no place for large answers: the next client is
// served, not told to come back.
TEST_F(WebGrenzen, ALargeAnswersPlaceIsHeldWhileItIsWrittenNotForTheConnection) {
  volleDateiSchreiben("fahrtenbuch.sqlite", 2000);
  const std::string anfrage =
      "GET /api/logbook/trips.csv HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
  const std::string klein =
      "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n\r\n";
  auto fragen = [](int fd, const std::string& text) {
    EXPECT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(text.size()));
    return antwortLesen(fd);
  };
  // Each kept connection asks something small after every large answer, as
  // a client that keeps its connection does, so none falls silent for the
  // idle connection's five seconds while the others take their CSV (a
  // second each under TSan).
  std::vector<int> behalten;
  for (int i = 0; i < 4; ++i) {
    behalten.push_back(tcpVerbinden(port));
    EXPECT_EQ(fragen(behalten.back(), anfrage), 200) << i;
    for (const int fd : behalten) EXPECT_EQ(fragen(fd, klein), 200) << i;
  }
  const HttpAntwort fuenfte = http(port, "GET", "/api/logbook/trips.csv");
  EXPECT_EQ(fuenfte.status, 200) << fuenfte.koerper.substr(0, 200);
  // The four are still served on their connections, large answers too.
  for (const int fd : behalten) EXPECT_EQ(fragen(fd, klein), 200);
  for (const int fd : behalten) {
    EXPECT_EQ(fragen(fd, anfrage), 200);
    ::close(fd);
  }
}

// What a client that takes `jeZehntel` bytes every 100 ms for at most
// `lesen`, and then nothing for a while, gets of the CSV:
// the body's length as announced and as received before the connection
// ended.
struct Empfangen {
  std::size_t angekuendigt = 0;
  std::size_t erhalten = 0;
  Uhr::duration dauer{};
};
Empfangen csvLangsam(int port, std::size_t jeZehntel, Uhr::duration lesen) {
  const int fd = tcpVerbinden(port, 128 * 1024);
  const std::string anfrage =
      "GET /api/logbook/trips.csv HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
      "\r\nConnection: close\r\n\r\n";
  ::send(fd, anfrage.data(), anfrage.size(), MSG_NOSIGNAL);
  Empfangen e;
  std::string daten;
  const auto start = Uhr::now();
  std::vector<char> block(jeZehntel);
  bool zu = false;
  auto lesenEinmal = [&](int warten) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, warten) <= 0) return;
    const ssize_t n = ::recv(fd, block.data(), block.size(), 0);
    if (n <= 0) {
      zu = true;
      return;
    }
    daten.append(block.data(), static_cast<std::size_t>(n));
  };
  // The answer is built before its first byte comes (seconds under ASan on
  // a loaded machine): the reading time counts from then.
  while (!zu && daten.empty() && Uhr::now() - start < 60s) lesenEinmal(100);
  const auto angefangen = Uhr::now();
  while (!zu && Uhr::now() - angefangen < lesen) {
    lesenEinmal(100);
    std::this_thread::sleep_for(100ms);
  }
  // What is left: nothing taken for 8 s, then everything still there.
  if (!zu) std::this_thread::sleep_for(8s);
  for (const auto ende = Uhr::now() + 10s; !zu && Uhr::now() < ende;) lesenEinmal(1000);
  e.dauer = Uhr::now() - start;
  ::close(fd);
  const std::size_t kopfEnde = daten.find("\r\n\r\n");
  const std::size_t feld = daten.find("Content-Length: ");
  if (kopfEnde == std::string::npos || feld == std::string::npos) return e;
  e.angekuendigt = std::stoul(daten.substr(feld + 16));
  e.erhalten = daten.size() - kopfEnde - 4;
  return e;
}

// A large answer to a client that takes it slowly but steadily (about
// 150 KB/s, 20 s for 3 MB of CSV) is written whole: its deadline measures
// progress, not the whole answer. One that stops taking is cut.
TEST_F(WebGrenzen, ASlowSteadyReaderGetsALargeAnswerWholeOneThatStopsIsCut) {
  volleDateiSchreiben("fahrtenbuch.sqlite", 10000);
  const auto vorher = Uhr::now();
  EXPECT_EQ(http(port, "GET", "/api/logbook/trips.csv").status, 200);
  std::printf(
      "the CSV at full speed: %lld ms\n",
      static_cast<long long>(
          std::chrono::duration_cast<std::chrono::milliseconds>(Uhr::now() - vorher).count()));
  Empfangen stetig, stehend;
  std::thread t([&] { stehend = csvLangsam(port, 15 * 1024, 300ms); });
  stetig = csvLangsam(port, 15 * 1024, 60s);
  t.join();
  EXPECT_GT(stetig.angekuendigt, 2'000'000u);
  EXPECT_EQ(stetig.erhalten, stetig.angekuendigt);
  EXPECT_GT(stetig.dauer, 12s) << "the reader was not slow";
  EXPECT_GT(stehend.angekuendigt, 2'000'000u);
  EXPECT_LT(stehend.erhalten, stehend.angekuendigt) << "a reader that stopped got it all";
  EXPECT_EQ(http(port, "GET", "/api/state").status, 200);
}

// Another device (10.99.0.2, a second address of loopback in a network
// namespace of the test's own, so the server sees it as another device's)
// gets its share of streams and connections and no more; this machine's
// own clients are served beside it all the while.
TEST(WebAnteile, OneDeviceGetsItsShareAndThisMachineKeepsRoom) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a network namespace";
  ASSERT_EQ(::unshare(CLONE_NEWNET), 0);
  ASSERT_EQ(std::system("ip link set lo up && ip addr add 10.99.0.1/32 dev lo && "
                        "ip addr add 10.99.0.2/32 dev lo"),
            0);
  TempVerzeichnis verzeichnis;
  const int port = freierPort();
  Kindprozess host({OMSI_WEB_HOST, std::to_string(port)}, "", false);
  ASSERT_TRUE(bis([&] {
    try {
      return http(port, "GET", "/api/state").status == 200;
    } catch (const std::exception&) {
      return false;
    }
  }));
  auto geraet = [&] { return std::make_unique<Roh>(port, "10.99.0.1", "10.99.0.2"); };
  // A stream's first event, or the status of its refusal.
  auto strom = [&](Roh& roh) {
    if (!roh.senden("GET /api/events HTTP/1.1\r\nHost: 10.99.0.1\r\n\r\n")) return -1;
    std::string gelesen;
    for (const auto start = Uhr::now(); Uhr::now() - start < 3s;) {
      gelesen += roh.lesenBisEnde(100ms);
      if (gelesen.find("data: ") != std::string::npos) return 200;
      if (gelesen.find("\r\n\r\n") != std::string::npos && statusVon(gelesen) != 200)
        return statusVon(gelesen);
    }
    return 0;
  };
  std::vector<std::unique_ptr<Roh>> verbindungen;
  for (int i = 0; i < 8; ++i) {
    verbindungen.push_back(geraet());
    ASSERT_EQ(strom(*verbindungen.back()), 200) << i;
  }
  Roh neunter(port, "10.99.0.1", "10.99.0.2");
  EXPECT_EQ(strom(neunter), 503);
  Ereignisstrom eigener(port);
  EXPECT_TRUE(eigener.naechstes(3s)) << "this machine's stream was refused";

  // The streams and the refused one are connections too: 256 in all.
  for (int i = 9; i < 256; ++i) verbindungen.push_back(geraet());
  Roh zuviel(port, "10.99.0.1", "10.99.0.2");
  ASSERT_TRUE(zuviel.verbunden());
  bool zu = false;
  zuviel.senden("GET /api/state HTTP/1.1\r\nHost: 10.99.0.1\r\n\r\n");
  EXPECT_EQ(zuviel.lesenBisEnde(2s, &zu), "");
  EXPECT_TRUE(zu) << "the 257th connection of one device was served";
  EXPECT_EQ(http(port, "GET", "/api/state").status, 200);
  // A place given back is the device's again.
  verbindungen.pop_back();
  EXPECT_TRUE(bis([&] {
    Roh wieder(port, "10.99.0.1", "10.99.0.2");
    return wieder.senden("GET /api/state HTTP/1.1\r\nHost: 10.99.0.1\r\n\r\n") &&
           statusVon(wieder.lesenBisEnde(1s)) == 200;
  }));
}

// The host with an accept that fails on request (SIGUSR1: the next five).
class WebAnnahme : public WebHostTest {
 protected:
  WebAnnahme() : WebHostTest({"annahme-stoeren"}, true) {}
};

TEST_F(WebAnnahme, FailedAcceptsAreRetriedAndNeverCloseThePort) {
  Standin s(Standin::Optionen{.fahren = true});
  Ereignisstrom strom(port);
  ASSERT_TRUE(strom.naechstes(5s));
  ASSERT_EQ(::kill(host.pid(), SIGUSR1), 0);
  // Each of the next five connections is taken off the backlog and
  // dropped, as a connection reset before its accept is.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(http(port, "GET", "/api/state").status, 0) << i;
  EXPECT_EQ(http(port, "GET", "/api/state").status, 200);
  EXPECT_EQ(frontzeile(1s).value_or(""), "web front: accept failed with error: 103");
  EXPECT_EQ(frontzeilenBis(300ms), std::vector<std::string>{}) << "told once";
  // The open stream went on all along.
  int ereignisse = 0;
  for (const auto start = Uhr::now(); Uhr::now() - start < 1s;)
    if (strom.naechstes(500ms)) ++ereignisse;
  EXPECT_GE(ereignisse, 3);
}

// A phone in a network of its own: a child process in a network namespace
// of its own, joined to this one by a pair of virtual links, holding an
// event stream. Cutting the link is the phone leaving the WiFi: from then on
// nothing arrives from it, not even a reset. Needs root; `grund` says why
// it could not be set up.
class Telefon {
 public:
  explicit Telefon(int port) {
    if (::geteuid() != 0) {
      grund = "needs root for a network namespace";
      return;
    }
    const int nummer = ::getpid() % 200 + 20;
    hier_ = "omsiA" + std::to_string(::getpid());
    const std::string dort = "omsiB" + std::to_string(::getpid());
    const std::string netz = "10.77." + std::to_string(nummer) + ".";
    int zumKind[2], vomKind[2];
    if (::pipe(zumKind) != 0 || ::pipe(vomKind) != 0) {
      grund = "pipe";
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(zumKind[1]);
      ::close(vomKind[0]);
      kind(port, zumKind[0], vomKind[1], dort, netz);
    }
    ::close(zumKind[0]);
    ::close(vomKind[1]);
    if (melden(vomKind[0], 5s) != 'n') {
      grund = "no network namespace";
    } else if (std::system(("ip link add " + hier_ + " type veth peer name " + dort + " netns " +
                            std::to_string(pid_) + " && ip addr add " + netz + "1/24 dev " + hier_ +
                            " && ip link set " + hier_ + " up")
                               .c_str()) != 0) {
      grund = "ip link add failed";
    } else if (::write(zumKind[1], "g", 1) != 1 || melden(vomKind[0], 10s) != 'd') {
      grund = "the phone's stream did not start";
    }
    ::close(zumKind[1]);
    ::close(vomKind[0]);
  }
  ~Telefon() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (!hier_.empty()) std::system(("ip link del " + hier_ + " 2>/dev/null").c_str());
  }
  Telefon(const Telefon&) = delete;
  Telefon& operator=(const Telefon&) = delete;

  bool bereit() const { return grund.empty(); }
  void abschneiden() { std::system(("ip link set " + hier_ + " down").c_str()); }

  std::string grund;

 private:
  static char melden(int fd, std::chrono::milliseconds frist) {
    pollfd p{fd, POLLIN, 0};
    char c = 0;
    if (::poll(&p, 1, static_cast<int>(frist.count())) <= 0 || ::read(fd, &c, 1) != 1) return 0;
    return c;
  }
  // In the child: a namespace of its own, its end of the link, then the
  // stream, read for ever.
  [[noreturn]] static void kind(int port, int warten, int melden, const std::string& dort,
                                const std::string& netz) {
    if (::unshare(CLONE_NEWNET) != 0) ::_exit(1);
    char c;
    if (::write(melden, "n", 1) != 1 || ::read(warten, &c, 1) != 1) ::_exit(1);
    if (std::system(("ip link set lo up && ip addr add " + netz + "2/24 dev " + dort +
                     " && ip link set " + dort + " up")
                        .c_str()) != 0)
      ::_exit(1);
    Roh roh(port, (netz + "1").c_str());
    if (!roh.verbunden() || !roh.senden("GET /api/events HTTP/1.1\r\nHost: " + netz + "1\r\n\r\n"))
      ::_exit(1);
    std::string gelesen;
    bool zu = false;
    for (const auto start = Uhr::now();
         gelesen.find("data: ") == std::string::npos && !zu && Uhr::now() - start < 5s;)
      gelesen += roh.lesenBisEnde(200ms, &zu);
    if (gelesen.find("data: ") == std::string::npos || ::write(melden, "d", 1) != 1) ::_exit(1);
    while (!zu) roh.lesenBisEnde(1h, &zu);
    ::_exit(0);
  }

  pid_t pid_ = -1;
  std::string hier_;
};

// With no simulator nothing changes: an idle stream writes only its sign
// of life, a few bytes every 15 s, which never fill a buffer; only the
// connection's own probes and time limit can find the phone gone.
TEST_F(WebGrenzen, AnIdleStreamWhosePhoneVanishedGivesItsPlaceBackWithinAMinute) {
  Telefon telefon(port);
  if (!telefon.bereit()) GTEST_SKIP() << telefon.grund;
  // The phone's stream and 31 more fill every place.
  std::vector<std::unique_ptr<Ereignisstrom>> stroeme;
  for (int i = 0; i < 31; ++i) {
    stroeme.push_back(std::make_unique<Ereignisstrom>(port));
    ASSERT_TRUE(stroeme.back()->naechstes(5s));
  }
  const HttpAntwort voll = http(port, "GET", "/api/events");
  ASSERT_EQ(voll.status, 503);
  EXPECT_NE(voll.kopf.find("Retry-After: 5"), std::string::npos) << voll.kopf;
  telefon.abschneiden();
  const auto ab = Uhr::now();
  const bool frei = bis(
      [&] {
        Ereignisstrom versuch(port);
        return versuch.naechstes(1s).has_value();
      },
      60s, 1s);
  EXPECT_TRUE(frei) << "the vanished phone's place is still taken";
  if (frei)
    std::printf("place given back %lld s after the link was cut\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::seconds>(Uhr::now() - ab).count()));
}

}  // namespace
