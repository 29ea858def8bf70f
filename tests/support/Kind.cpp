#include "Kind.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

Kind::Kind(const Arbeit& arbeit) {
  int hin[2], zurueck[2];
  if (::pipe2(hin, O_CLOEXEC) != 0 || ::pipe2(zurueck, O_CLOEXEC) != 0) std::abort();
  pid_ = ::fork();
  if (pid_ < 0) std::abort();
  if (pid_ == 0) {
    ::close(hin[1]);
    ::close(zurueck[0]);
    arbeit(hin[0], zurueck[1]);
    char rest;
    while (::read(hin[0], &rest, 1) > 0) {
    }
    ::_exit(0);
  }
  ::close(hin[0]);
  ::close(zurueck[1]);
  befehle_ = hin[1];
  bericht_ = zurueck[0];
}

Kind::~Kind() {
  beenden(true);
  ::close(befehle_);
  ::close(bericht_);
}

void Kind::beenden(bool abholen) {
  if (pid_ <= 0) return;
  if (!zombie_) {
    ::kill(pid_, SIGKILL);
    siginfo_t info{};
    ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT);
    zombie_ = true;
  }
  if (abholen) {
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
}

std::string programmName() { return std::filesystem::read_symlink("/proc/self/exe").filename(); }
