#include "Arbeitsverzeichnis.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace standin {
namespace {

std::string verzeichnisAnlegen() {
  const char* tmp = std::getenv("TMPDIR");
  std::string muster = (tmp && *tmp) ? tmp : "/tmp";
  muster += "/omsi-standin-XXXXXX";
  std::vector<char> puffer(muster.begin(), muster.end());
  puffer.push_back('\0');
  if (!mkdtemp(puffer.data())) {
    throw std::runtime_error("mkdtemp " + muster + ": " + std::strerror(errno));
  }
  return puffer.data();
}

// Removes every file in the directory, then the directory: the stand-in
// may have renamed its file meanwhile.
void leeren(const std::string& verzeichnis) {
  if (DIR* ordner = opendir(verzeichnis.c_str())) {
    while (const dirent* eintrag = readdir(ordner)) {
      const std::string_view name = eintrag->d_name;
      if (name != "." && name != "..") unlinkat(dirfd(ordner), eintrag->d_name, 0);
    }
    closedir(ordner);
  }
  rmdir(verzeichnis.c_str());
}

// Runs in the forked child: detaches from the caller's pipes and signals, then
// waits until the parent's write end is closed, which happens when it exits.
[[noreturn]] void waechterLaufen(int lesen, const std::string& verzeichnis) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    std::signal(sig, SIG_IGN);
  }
  const int leer = open("/dev/null", O_RDWR);
  for (int fd = 0; fd <= 2; ++fd) dup2(leer, fd);
  if (dup2(lesen, 3) < 0) _exit(1);
  close_range(4, ~0u, 0);
  char c;
  for (;;) {
    const ssize_t n = read(3, &c, 1);
    if (n == 0 || (n < 0 && errno != EINTR)) break;
  }
  leeren(verzeichnis);
  _exit(0);
}

}  // namespace

bool dateinameGueltig(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

Arbeitsverzeichnis::Arbeitsverzeichnis(std::string dateiname)
    : pfad_(verzeichnisAnlegen()), dateiname_(std::move(dateiname)) {
  int enden[2];
  if (pipe2(enden, O_CLOEXEC) != 0) {
    rmdir(pfad_.c_str());
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  }
  waechter_ = fork();
  if (waechter_ == 0) waechterLaufen(enden[0], pfad_);
  close(enden[0]);
  lebenszeichen_ = enden[1];
  if (waechter_ < 0) {
    aufraeumen();
    throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  }
}

Arbeitsverzeichnis::~Arbeitsverzeichnis() { aufraeumen(); }

bool Arbeitsverzeichnis::umbenennen(std::string_view neu) {
  if (!dateinameGueltig(neu)) return false;
  const std::string ziel = pfad_ + "/" + std::string(neu);
  if (std::rename(datei().c_str(), ziel.c_str()) != 0) return false;
  dateiname_ = neu;
  return true;
}

void Arbeitsverzeichnis::aufraeumen() {
  leeren(pfad_);
  if (lebenszeichen_ >= 0) close(lebenszeichen_);
  lebenszeichen_ = -1;
  if (waechter_ > 0) waitpid(waechter_, nullptr, 0);
  waechter_ = -1;
}

}  // namespace standin
