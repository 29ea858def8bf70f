// Many clients at once against the server frame beside the stand-in: exact
// replies under load, the threads and descriptors of the server back to
// their idle values afterwards, no more than a few X connections at any
// time, and a client whose network link vanishes let go within the
// keep-alive bound while the others are served.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Kindprozess.h"
#include "Klient.h"
#include "platform/linux/XVerbindung.h"
#include "support/Standin.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr auto kFrist = 5s;

struct Zaehlung {
  std::size_t faeden = 0;
  std::size_t deskriptoren = 0;
  std::size_t sockets = 0;  // among the descriptors
};

std::size_t eintraege(const fs::path& verzeichnis) {
  std::error_code fehler;
  std::size_t anzahl = 0;
  for (fs::directory_iterator it(verzeichnis, fehler), ende; !fehler && it != ende;
       it.increment(fehler))
    ++anzahl;
  return anzahl;
}

// What /proc shows of the process's threads and open descriptors.
Zaehlung zaehlen(pid_t pid) {
  const fs::path proc = fs::path("/proc") / std::to_string(pid);
  Zaehlung z;
  z.faeden = eintraege(proc / "task");
  std::error_code fehler;
  for (fs::directory_iterator it(proc / "fd", fehler), ende; !fehler && it != ende;
       it.increment(fehler)) {
    ++z.deskriptoren;
    std::error_code lesefehler;
    if (fs::read_symlink(it->path(), lesefehler).string().rfind("socket:", 0) == 0) ++z.sockets;
  }
  return z;
}

// Waits up to `frist` for the process to show `ziel` again.
Zaehlung warteAuf(pid_t pid, const Zaehlung& ziel, std::chrono::milliseconds frist) {
  const auto ende = std::chrono::steady_clock::now() + frist;
  Zaehlung jetzt = zaehlen(pid);
  while ((jetzt.faeden != ziel.faeden || jetzt.deskriptoren != ziel.deskriptoren) &&
         std::chrono::steady_clock::now() < ende) {
    std::this_thread::sleep_for(20ms);
    jetzt = zaehlen(pid);
  }
  return jetzt;
}

// The counts once they have not changed for a while (at most a few seconds).
Zaehlung ruhig(pid_t pid) {
  Zaehlung z = zaehlen(pid);
  for (int gleich = 0, runde = 0; gleich < 15 && runde < 250; ++runde) {
    std::this_thread::sleep_for(20ms);
    const Zaehlung jetzt = zaehlen(pid);
    gleich = jetzt.faeden == z.faeden && jetzt.deskriptoren == z.deskriptoren ? gleich + 1 : 0;
    z = jetzt;
  }
  return z;
}

// `klienten` clients at once, each on a connection of its own, each sending
// `anfragen` "koordinaten"; the number of replies that differ from
// `erwartet`, with the first of them in `falsch`.
int koordinatenVonVielen(int port, int klienten, int anfragen, const std::string& erwartet,
                         std::string& falsch) {
  std::atomic<int> fehler = 0;
  std::mutex sperre;
  std::vector<std::thread> faeden;
  for (int k = 0; k < klienten; ++k) {
    faeden.emplace_back([&] {
      try {
        Klient klient(port);
        for (int i = 0; i < anfragen; ++i) {
          const std::string antwort = klient.frage("koordinaten", erwartet.size(), kFrist);
          if (antwort == erwartet) continue;
          if (fehler++ == 0) {
            const std::lock_guard<std::mutex> halten(sperre);
            falsch = antwort;
          }
        }
      } catch (const std::runtime_error& e) {
        fehler += anfragen;
        const std::lock_guard<std::mutex> halten(sperre);
        falsch = e.what();
      }
    });
  }
  for (std::thread& faden : faeden) faden.join();
  return fehler;
}

TEST(VieleKlienten, ThirtyTwoClientsOfAThousandRequestsEachGetExactRepliesAndLeaveNothingBehind) {
  Standin s;
  s.setze("x", 12.5);
  s.setze("y", -3.25);
  s.setze("kachel", 7);
  s.setze("zeile45", 0);
  s.setze("zeile47", 1);
  const std::string erwartet = "12.500000#-3.250000#7#0.000000#1.000000";
  const int port = freierPort();
  // 32,000 console lines: nobody reads them here.
  Kindprozess server({OMSI_RAHMEN_HOST, std::to_string(port)}, "", false);
  // One client first: a sanitizer's own thread starts with the first thread
  // the program starts, and stays.
  std::string falsch;
  ASSERT_EQ(koordinatenVonVielen(port, 1, 1, erwartet, falsch), 0) << falsch;
  const Zaehlung anfangs = ruhig(server.pid());

  // Every client's thread takes one of the shared X connections: after 32 at
  // once, all of them are open, and no more.
  ASSERT_EQ(koordinatenVonVielen(port, 32, 1, erwartet, falsch), 0) << falsch;
  Zaehlung leerlauf = warteAuf(server.pid(), anfangs, 5s);
  leerlauf = warteAuf(server.pid(), {anfangs.faeden, leerlauf.deskriptoren, 0}, 1s);
  EXPECT_EQ(leerlauf.faeden, anfangs.faeden);
  EXPECT_LE(leerlauf.deskriptoren, anfangs.deskriptoren + plattform::XVerbindung::kAnzahl);

  std::atomic<bool> fertig = false;
  Zaehlung hoechstens = leerlauf;
  std::thread beobachter([&] {
    while (!fertig) {
      const Zaehlung z = zaehlen(server.pid());
      hoechstens.faeden = std::max(hoechstens.faeden, z.faeden);
      hoechstens.sockets = std::max(hoechstens.sockets, z.sockets);
      std::this_thread::sleep_for(10ms);
    }
  });
  const int fehler = koordinatenVonVielen(port, 32, 1000, erwartet, falsch);
  fertig = true;
  beobachter.join();
  EXPECT_EQ(fehler, 0) << "first wrong reply: " << falsch;
  // One thread and one socket per client; no X connection of its own.
  EXPECT_LE(hoechstens.faeden, leerlauf.faeden + 32);
  EXPECT_LE(hoechstens.sockets, leerlauf.sockets + 32);
  const Zaehlung danach = warteAuf(server.pid(), leerlauf, 5s);
  EXPECT_EQ(danach.faeden, leerlauf.faeden);
  EXPECT_EQ(danach.deskriptoren, leerlauf.deskriptoren);
}

bool befehl(const std::string& zeile) {
  return std::system((zeile + " >/dev/null 2>&1").c_str()) == 0;
}

// A client in a network namespace of its own, joined to ours by a veth
// pair. Link-local addresses: they exist only on this pair.
class FernerKlient {
 public:
  static constexpr char kUnsere[] = "169.254.41.1";
  static constexpr char kSeine[] = "169.254.41.2";

  FernerKlient() : name_("omsi" + std::to_string(::getpid() % 100000)) {
    int hin[2];
    int her[2];
    if (::pipe2(hin, O_CLOEXEC) != 0 || ::pipe2(her, O_CLOEXEC) != 0)
      throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(hin[1]);
      ::close(her[0]);
      kind(hin[0], her[1]);
    }
    ::close(hin[0]);
    ::close(her[1]);
    an_ = hin[1];
    von_ = her[0];
  }
  ~FernerKlient() {
    befehl("ip link del " + name_ + "a");
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    ::close(an_);
    ::close(von_);
  }

  // Makes the namespace and the link; false when that cannot be done here.
  bool aufbauen() {
    if (lesen() != 'n') return false;
    const std::string a = name_ + "a";
    const std::string b = name_ + "b";
    if (!befehl("ip link add " + a + " type veth peer name " + b + " netns " +
                std::to_string(pid_)) ||
        !befehl("ip addr add " + std::string(kUnsere) + "/30 dev " + a) ||
        !befehl("ip link set " + a + " up"))
      return false;
    return schreiben('l') && lesen() == 'k';
  }
  // The client's request and whether its reply came.
  bool fragen(int port) {
    const std::string auftrag = std::to_string(port);
    return ::write(an_, auftrag.c_str(), auftrag.size() + 1) > 0 && lesen() == 'a';
  }
  // Takes the link away: both ends and our address on it go at once.
  bool trennen() { return befehl("ip link del " + name_ + "a"); }

 private:
  [[noreturn]] void kind(int von, int an) {
    char c = 'x';
    if (::unshare(CLONE_NEWNET) != 0) ::_exit(write(an, &c, 1) == 1 ? 3 : 4);
    c = 'n';
    if (::write(an, &c, 1) != 1 || ::read(von, &c, 1) != 1) ::_exit(5);
    const std::string b = name_ + "b";
    c = befehl("ip link set lo up") &&
                befehl("ip addr add " + std::string(kSeine) + "/30 dev " + b) &&
                befehl("ip link set " + b + " up")
            ? 'k'
            : 'f';
    if (::write(an, &c, 1) != 1) ::_exit(6);
    char port[16] = {};
    if (::read(von, port, sizeof port - 1) <= 0) ::_exit(7);
    int fd = -1;
    sockaddr_in ziel{};
    ziel.sin_family = AF_INET;
    ziel.sin_port = htons(static_cast<std::uint16_t>(std::atoi(port)));
    ::inet_pton(AF_INET, kUnsere, &ziel.sin_addr);
    // The link may take a moment to carry.
    for (int versuch = 0; versuch < 100; ++versuch, ::usleep(50000)) {
      fd = ::socket(AF_INET, SOCK_STREAM, 0);
      if (::connect(fd, reinterpret_cast<sockaddr*>(&ziel), sizeof ziel) == 0) break;
      ::close(fd);
      fd = -1;
    }
    char antwort[11];
    c = fd >= 0 && ::send(fd, "pauseMachen", 11, 0) == 11 &&
                ::recv(fd, antwort, sizeof antwort, MSG_WAITALL) == 11
            ? 'a'
            : 'f';
    if (::write(an, &c, 1) != 1) ::_exit(8);
    for (;;) ::pause();  // holds the connection until killed
  }
  char lesen() {
    pollfd p{von_, POLLIN, 0};
    char c = 0;
    if (::poll(&p, 1, 10000) != 1 || ::read(von_, &c, 1) != 1) return 0;
    return c;
  }
  bool schreiben(char c) { return ::write(an_, &c, 1) == 1; }

  std::string name_;
  pid_t pid_ = -1;
  int an_ = -1;
  int von_ = -1;
};

TEST(VieleKlienten, AClientWhoseLinkVanishesIsLetGoWithinTheKeepAliveBoundWhileOthersAreServed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a network namespace and a veth pair";
  if (!befehl("ip -V")) GTEST_SKIP() << "needs the ip tool (iproute2)";
  const int port = freierPort();
  Kindprozess server({OMSI_RAHMEN_HOST, std::to_string(port)});
  FernerKlient fern;
  if (!fern.aufbauen()) GTEST_SKIP() << "cannot make a network namespace with a veth pair here";
  ASSERT_TRUE(fern.fragen(port)) << "the client behind the veth pair got no reply";
  EXPECT_EQ(server.zeile(kFrist).value_or("<no line>"), "Bytes sent: 11");
  ASSERT_TRUE(fern.trennen());
  const auto getrennt = std::chrono::steady_clock::now();

  Klient nah(port);
  EXPECT_EQ(nah.frage("kollisionaus", 11, 1s), "Erfolgreich");
  EXPECT_EQ(server.zeile(kFrist).value_or("<no line>"), "Bytes sent: 11");
  // Neither FIN nor RST ever comes: only the keep-alive probes find out.
  const std::optional<std::string> freigabe = server.zeile(35s);
  const auto dauer = std::chrono::steady_clock::now() - getrennt;
  ASSERT_TRUE(freigabe.has_value()) << "the connection was not let go";
  EXPECT_TRUE(*freigabe == "recv failed with error: 110" ||
              *freigabe == "recv failed with error: 113")
      << *freigabe;
  EXPECT_LE(dauer, 30s);
  EXPECT_GE(dauer, 5s) << "let go before any keep-alive probe could have failed";
  EXPECT_EQ(nah.frage("kollisionaus", 11, 1s), "Erfolgreich");
}

}  // namespace
