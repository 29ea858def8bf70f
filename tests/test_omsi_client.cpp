// omsi-client as a user runs it. Without a host it asks 127.0.0.1, never
// whatever the name "localhost" resolves to: on Windows that name tries IPv6
// first, and a refused attempt there costs about two seconds.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "Kindprozess.h"
#include "Programm.h"
#include "TempVerzeichnis.h"

using namespace std::chrono_literals;

namespace {

constexpr char kAntwort[] = "62#4#7#1";

// Listens on 127.0.0.1:4041 only and answers the first request it receives
// within ten seconds with kAntwort.
class Einzelserver {
 public:
  Einzelserver() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int ja = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &ja, sizeof ja);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(kPort);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bereit_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd_, 4) == 0;
    if (bereit_) faden_ = std::thread([this] { bedienen(); });
  }
  ~Einzelserver() {
    if (faden_.joinable()) faden_.join();
    ::close(fd_);
  }
  Einzelserver(const Einzelserver&) = delete;
  Einzelserver& operator=(const Einzelserver&) = delete;
  bool bereit() const { return bereit_; }

 private:
  void bedienen() {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 10000) != 1) return;
    const int klient = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (klient < 0) return;
    char puffer[64];
    if (::recv(klient, puffer, sizeof puffer, 0) > 0)
      ::send(klient, kAntwort, sizeof kAntwort - 1, MSG_NOSIGNAL);
    ::close(klient);
  }

  int fd_ = -1;
  bool bereit_ = false;
  std::thread faden_;
};

// Runs the client in a mount namespace of its own whose /etc/hosts sends the
// name "localhost" to 127.0.0.3, where nothing listens. `argumente` follow
// the program's path.
std::vector<std::string> mitFremdemLocalhost(const std::string& hosts,
                                             const std::string& argumente) {
  return {"/usr/bin/unshare",
          "-m",
          "/bin/sh",
          "-c",
          "mount --bind \"$0\" /etc/hosts && exec \"$1\" " + argumente,
          hosts,
          OMSI_CLIENT};
}

int exitCode(Kindprozess& p) {
  const int status = p.beenden(0);  // signal 0 only waits for the end
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(OmsiClient, WithoutAHostItAsksIpv4LoopbackAndNotLocalhost) {
  TempVerzeichnis verzeichnis;
  const std::string hosts = (verzeichnis.pfad() / "hosts").string();
  dateiSchreiben(hosts, "127.0.0.3 localhost\n");
  {
    Kindprozess probe(
        {"/usr/bin/unshare", "-m", "/bin/sh", "-c", "mount --bind \"$0\" /etc/hosts", hosts});
    if (exitCode(probe) != 0) GTEST_SKIP() << "needs a mount namespace of its own (root)";
  }
  Einzelserver server;
  ASSERT_TRUE(server.bereit()) << "port 4041 is taken";

  // The name really leads elsewhere in that namespace: asked by name, the
  // client finds nothing.
  Kindprozess mitName(mitFremdemLocalhost(hosts, "getTrip localhost"));
  EXPECT_EQ(mitName.zeile(10s), std::nullopt);
  EXPECT_EQ(exitCode(mitName), 2);

  Kindprozess ohneHost(mitFremdemLocalhost(hosts, "getTrip"));
  EXPECT_EQ(ohneHost.zeile(10s).value_or("<no reply>"), kAntwort);
  EXPECT_EQ(exitCode(ohneHost), 0);
}

}  // namespace
