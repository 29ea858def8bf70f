#include "Aufruf.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

int exitcode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

Aufruf::Aufruf(std::vector<std::string> argumente, std::string verzeichnis) {
  int ein[2], aus[2], fehl[2];
  if (::pipe2(ein, O_CLOEXEC) != 0 || ::pipe2(aus, O_CLOEXEC) != 0 || ::pipe2(fehl, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::dup2(ein[0], STDIN_FILENO);
    ::dup2(aus[1], STDOUT_FILENO);
    ::dup2(fehl[1], STDERR_FILENO);
    if (!verzeichnis.empty() && ::chdir(verzeichnis.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv;
    for (std::string& a : argumente) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(ein[0]);
  ::close(aus[1]);
  ::close(fehl[1]);
  eingabe_ = ein[1];
  ausgabeFd_ = aus[0];
  fehlerFd_ = fehl[0];
  ::signal(SIGPIPE, SIG_IGN);
}

Aufruf::~Aufruf() {
  if (!code_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  for (int fd : {eingabe_, ausgabeFd_, fehlerFd_})
    if (fd >= 0) ::close(fd);
}

bool Aufruf::schreiben(const std::string& text) {
  return ::write(eingabe_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

// Reads what has arrived on either pipe, waiting up to `ms` for the first.
void Aufruf::sammeln(int ms) {
  if (ausgabeFd_ < 0 && fehlerFd_ < 0) {
    ::poll(nullptr, 0, ms);  // nothing to read: only the wait
    return;
  }
  pollfd p[2] = {{ausgabeFd_, POLLIN, 0}, {fehlerFd_, POLLIN, 0}};
  if (::poll(p, 2, ms) <= 0) return;
  char block[4096];
  for (int i = 0; i < 2; ++i) {
    if (p[i].revents == 0) continue;
    const ssize_t n = ::read(p[i].fd, block, sizeof block);
    if (n > 0) {
      (i == 0 ? ausgabe_ : fehler_).append(block, static_cast<std::size_t>(n));
    } else {
      // Its end: left out of the next polls.
      int& fd = i == 0 ? ausgabeFd_ : fehlerFd_;
      ::close(fd);
      fd = -1;
    }
  }
}

std::optional<std::string> Aufruf::zeile(std::initializer_list<std::string_view> anfaenge,
                                         std::chrono::milliseconds frist) {
  const auto ende = std::chrono::steady_clock::now() + frist;
  for (;;) {
    std::size_t lf;
    while ((lf = ausgabe_.find('\n', gelesen_)) != std::string::npos) {
      std::string z = ausgabe_.substr(gelesen_, lf - gelesen_);
      gelesen_ = lf + 1;
      for (std::string_view anfang : anfaenge)
        if (std::string_view(z).substr(0, anfang.size()) == anfang) return z;
    }
    const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
        ende - std::chrono::steady_clock::now());
    if (rest.count() <= 0) return std::nullopt;
    sammeln(static_cast<int>(std::min<long long>(rest.count(), 50)));
  }
}

std::optional<int> Aufruf::ende(std::chrono::milliseconds frist) {
  const auto ende = std::chrono::steady_clock::now() + frist;
  while (!code_) {
    int status = 0;
    const pid_t fertig = ::waitpid(pid_, &status, WNOHANG);
    if (fertig == pid_) {
      code_ = exitcode(status);
      break;
    }
    if (std::chrono::steady_clock::now() > ende) return std::nullopt;
    sammeln(20);
  }
  return code_;
}

const std::string& Aufruf::ausgabe() {
  sammeln(0);
  return ausgabe_;
}

const std::string& Aufruf::fehler() {
  sammeln(0);
  return fehler_;
}
