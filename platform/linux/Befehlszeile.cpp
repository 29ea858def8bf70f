// Linux hands the program its words as bytes, which are UTF-8 on every
// desktop that matters here.
#include "platform/Befehlszeile.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

extern char** environ;

namespace plattform {

std::vector<std::string> befehlszeile(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

std::string eigenerPfad() {
  char pfad[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", pfad, sizeof pfad);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof pfad) return {};
  return std::string(pfad, static_cast<std::size_t>(n));
}

bool adresseOeffnen(const std::string& adresse) {
  // xdg-open hands the address to the desktop's browser and returns.
  char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(adresse.c_str()), nullptr};
  pid_t pid = -1;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  pid_t fertig;
  do {
    fertig = ::waitpid(pid, &status, 0);
  } while (fertig < 0 && errno == EINTR);
  // Reaped already by the wait for a launched game, which takes every child.
  if (fertig < 0) return errno == ECHILD;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace plattform
