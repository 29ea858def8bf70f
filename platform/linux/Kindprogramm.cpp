// The game as this program's child: posix_spawnp reports a program that
// cannot be run (glibc's vfork-based spawn hands exec's error back), so
// nothing is left half-started. As a child subreaper this process adopts
// the descendants whose parents end before them: Wine starts a Windows
// program through a child that forks again and exits, and under Yama's
// ptrace_scope 1 only an ancestor may read the game's memory.
#include "platform/Kindprogramm.h"

#include <spawn.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace plattform {

struct Kindprogramm::Impl {
  pid_t pid = -1;
};

void Kindprogramm::ImplFreigabe::operator()(Impl* impl) const { delete impl; }

int Kindprogramm::warten() {
  if (impl_ == nullptr || impl_->pid <= 0) return 127;
  for (;;) {
    int status = 0;
    // Orphans adopted from the game's tree are reaped on the way, so none
    // stays a zombie; the game's own status ends the wait.
    const pid_t pid = ::waitpid(-1, &status, 0);
    if (pid < 0) {
      if (errno == EINTR) continue;
      return 127;  // no child left: it was reaped elsewhere
    }
    if (pid != impl_->pid) continue;
    impl_->pid = -1;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 127;
  }
}

std::unique_ptr<Kindprogramm> kindprogrammStarten(const std::vector<std::string>& befehl,
                                                  std::string& fehler) {
  if (befehl.empty() || befehl[0].empty()) {
    fehler = "no command given";
    return nullptr;
  }
  std::vector<char*> argv;
  for (const std::string& wort : befehl) argv.push_back(const_cast<char*>(wort.c_str()));
  argv.push_back(nullptr);
  ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
  pid_t pid = -1;
  const int ergebnis = ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
  if (ergebnis != 0) {
    fehler = std::strerror(ergebnis);
    return nullptr;
  }
  return std::make_unique<Kindprogramm>(Kindprogramm::ImplZeiger(new Kindprogramm::Impl{pid}));
}

}  // namespace plattform
