#include "Kindprozess.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

Kindprozess::Kindprozess(std::vector<std::string> argumente, std::string verzeichnis,
                         bool ausgabeLesen) {
  int rohr[2];
  if (::pipe2(rohr, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    const int ziel = ausgabeLesen ? rohr[1] : ::open("/dev/null", O_WRONLY);
    ::dup2(ziel, STDOUT_FILENO);
    if (!verzeichnis.empty() && ::chdir(verzeichnis.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv;
    for (std::string& a : argumente) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(rohr[1]);
  ausgabe_ = rohr[0];
}

Kindprozess::~Kindprozess() {
  if (pid_ > 0) beenden(SIGKILL);
  if (ausgabe_ >= 0) ::close(ausgabe_);
}

bool Kindprozess::lesen(std::chrono::milliseconds frist) {
  pollfd p{ausgabe_, POLLIN, 0};
  if (::poll(&p, 1, static_cast<int>(frist.count())) <= 0) return false;
  char block[4096];
  const ssize_t n = ::read(ausgabe_, block, sizeof block);
  if (n <= 0) return false;
  puffer_.append(block, static_cast<std::size_t>(n));
  return true;
}

std::optional<std::string> Kindprozess::zeile(std::chrono::milliseconds frist) {
  const auto ende = std::chrono::steady_clock::now() + frist;
  for (;;) {
    const std::size_t lf = puffer_.find('\n');
    if (lf != std::string::npos) {
      std::string text = puffer_.substr(0, lf);
      puffer_.erase(0, lf + 1);
      return text;
    }
    const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
        ende - std::chrono::steady_clock::now());
    if (rest.count() <= 0 || !lesen(rest)) return std::nullopt;
  }
}

std::vector<std::string> Kindprozess::zeilenBis(std::chrono::milliseconds frist) {
  const auto ende = std::chrono::steady_clock::now() + frist;
  std::vector<std::string> zeilen;
  for (;;) {
    const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
        ende - std::chrono::steady_clock::now());
    if (rest.count() <= 0) return zeilen;
    if (auto z = zeile(rest)) zeilen.push_back(*z);
  }
}

int Kindprozess::beenden(int signal) {
  int status = 0;
  if (pid_ <= 0) return status;
  ::kill(pid_, signal);
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  return status;
}

bool Kindprozess::laeuft() {
  if (pid_ <= 0) return false;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) == 0) return true;
  pid_ = -1;
  return false;
}

// Drawn below the range the system hands out to connections (32768 and up)
// and above the test's own ports (tests/support/Systemcodes.h): a port the
// system picked would be free only until a test beside this one opens a
// connection, which may be given it.
int freierPort() {
  static std::minstd_rand zufall(static_cast<unsigned>(::getpid()));
  for (;;) {
    const int port = 26000 + static_cast<int>(zufall() % 6700);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool frei = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    if (frei) return port;
  }
}

int offeneDeskriptoren(pid_t pid) {
  namespace fs = std::filesystem;
  const fs::path fd = fs::path("/proc") / std::to_string(pid) / "fd";
  std::error_code fehler;
  int n = 0;
  for (auto it = fs::directory_iterator(fd, fehler); !fehler && it != fs::directory_iterator();
       it.increment(fehler))
    ++n;
  return n;
}

namespace {

// A "Name:   N kB" line of /proc/<pid>/status.
long statuswertKiB(pid_t pid, const std::string& name) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string zeile;
  while (std::getline(status, zeile)) {
    if (zeile.rfind(name, 0) == 0) return std::stol(zeile.substr(name.size()));
  }
  return -1;
}

}  // namespace

long residentKiB(pid_t pid) { return statuswertKiB(pid, "VmRSS:"); }

long spitzeKiB(pid_t pid) { return statuswertKiB(pid, "VmHWM:"); }
