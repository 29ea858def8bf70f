#include "Standin.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

extern char** environ;

namespace {

constexpr auto kStartfrist = std::chrono::seconds(10);
constexpr auto kAntwortfrist = std::chrono::seconds(5);
constexpr auto kEndfrist = std::chrono::seconds(2);

std::vector<std::string> argumente(const Standin::Optionen& o) {
  char basis[32];
  std::snprintf(basis, sizeof basis, "0x%x", static_cast<unsigned>(o.basis));
  std::vector<std::string> a{OMSI_STANDIN_PFAD, "--basis", basis,  "--titel",
                             o.titel,           "--modul", o.modul};
  if (!o.fenster) a.emplace_back("--ohne-fenster");
  if (o.fahren) a.emplace_back("--fahren");
  if (o.fahren && o.tempo != 1) {
    a.emplace_back("--tempo");
    a.emplace_back(std::to_string(o.tempo));
  }
  return a;
}

void schliesse(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Waits for `pid` until `frist` has passed; returns the wait status or -1.
int reapen(pid_t pid, std::chrono::milliseconds frist) {
  const auto ende = std::chrono::steady_clock::now() + frist;
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) return r == pid ? status : -1;
    if (std::chrono::steady_clock::now() >= ende) return -1;
    usleep(5000);
  }
}

// Writes all of `text`. A process that has died must fail the request, not
// end the test program with SIGPIPE: the signal is blocked for this thread
// during the write and a pending one is taken away again.
bool schreibenOhneSigpipe(int fd, const std::string& text) {
  sigset_t pipe, alt;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, &alt);
  const ssize_t n = write(fd, text.data(), text.size());
  const int fehler = errno;
  if (n < 0 && fehler == EPIPE) {
    const timespec sofort{0, 0};
    sigtimedwait(&pipe, nullptr, &sofort);
  }
  pthread_sigmask(SIG_SETMASK, &alt, nullptr);
  errno = fehler;
  return n == static_cast<ssize_t>(text.size());
}

}  // namespace

Standin::Standin() : Standin(Optionen{}) {}

Standin::Standin(Optionen o) {
  try {
    starten(o);
    const std::string zeile = zeileLesen(kStartfrist);
    std::istringstream teile(zeile);
    std::string wort, basis;
    int pid = 0;
    if (!(teile >> wort >> pid >> basis) || wort != "bereit" || pid != pid_) {
      throw std::runtime_error("unexpected first line: " + zeile);
    }
    basis_ = static_cast<std::uint32_t>(std::stoul(basis, nullptr, 16));
  } catch (const std::exception& e) {
    toeten();
    throw std::runtime_error(std::string("omsi-standin did not start: ") + e.what() +
                             "; stderr: " + fehlerausgabe());
  }
}

void Standin::starten(const Optionen& o) {
  int ein[2], aus[2];
  fehler_.reset(std::tmpfile());
  if (!fehler_ || pipe2(ein, O_CLOEXEC) != 0) throw std::runtime_error(std::strerror(errno));
  fcntl(fileno(fehler_.get()), F_SETFD, FD_CLOEXEC);
  if (pipe2(aus, O_CLOEXEC) != 0) {
    close(ein[0]);
    close(ein[1]);
    throw std::runtime_error(std::strerror(errno));
  }
  eingabe_ = ein[1];
  ausgabe_ = aus[0];
  posix_spawn_file_actions_t aktionen;
  posix_spawn_file_actions_init(&aktionen);
  posix_spawn_file_actions_adddup2(&aktionen, ein[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&aktionen, aus[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&aktionen, fileno(fehler_.get()), STDERR_FILENO);
  const auto a = argumente(o);
  std::vector<char*> argv;
  for (const auto& s : a) argv.push_back(const_cast<char*>(s.c_str()));
  argv.push_back(nullptr);
  const int r = posix_spawn(&pid_, argv[0], &aktionen, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&aktionen);
  close(ein[0]);
  close(aus[1]);
  if (r != 0) {
    pid_ = -1;
    throw std::runtime_error(std::string("posix_spawn: ") + std::strerror(r));
  }
}

Standin::~Standin() { beenden(); }

void Standin::beenden() {
  if (pid_ > 0) {
    schliesse(eingabe_);  // it ends by itself at the end of its input
    if (reapen(pid_, kEndfrist) == -1) toeten();
    pid_ = -1;
  }
  schliessen();
}

Standin::Standin(Standin&& anderer) noexcept
    : pid_(std::exchange(anderer.pid_, -1)),
      basis_(anderer.basis_),
      eingabe_(std::exchange(anderer.eingabe_, -1)),
      ausgabe_(std::exchange(anderer.ausgabe_, -1)),
      fehler_(std::move(anderer.fehler_)),
      puffer_(std::move(anderer.puffer_)) {}

Standin& Standin::operator=(Standin&& anderer) noexcept {
  if (this != &anderer) {
    beenden();
    pid_ = std::exchange(anderer.pid_, -1);
    basis_ = anderer.basis_;
    eingabe_ = std::exchange(anderer.eingabe_, -1);
    ausgabe_ = std::exchange(anderer.ausgabe_, -1);
    fehler_ = std::move(anderer.fehler_);
    puffer_ = std::move(anderer.puffer_);
  }
  return *this;
}

void Standin::schliessen() {
  schliesse(eingabe_);
  schliesse(ausgabe_);
  puffer_.clear();
}

std::string Standin::zeileLesen(std::chrono::milliseconds frist) {
  const auto ende = std::chrono::steady_clock::now() + frist;
  for (;;) {
    const auto n = puffer_.find('\n');
    if (n != std::string::npos) {
      std::string zeile = puffer_.substr(0, n);
      puffer_.erase(0, n + 1);
      return zeile;
    }
    const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
        ende - std::chrono::steady_clock::now());
    if (ausgabe_ < 0 || rest.count() <= 0) throw std::runtime_error("no reply in time");
    pollfd p{ausgabe_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(rest.count())) <= 0) continue;
    char stueck[4096];
    const ssize_t gelesen = read(ausgabe_, stueck, sizeof stueck);
    if (gelesen == 0) throw std::runtime_error("process ended");
    if (gelesen > 0) puffer_.append(stueck, static_cast<std::size_t>(gelesen));
  }
}

std::string Standin::befehl(const std::string& zeile) {
  if (pid_ <= 0 || eingabe_ < 0) throw std::runtime_error("omsi-standin is not running");
  if (!schreibenOhneSigpipe(eingabe_, zeile + "\n")) {
    throw std::runtime_error("cannot send to omsi-standin: " + std::string(std::strerror(errno)));
  }
  return zeileLesen(kAntwortfrist);
}

int Standin::warten(std::chrono::milliseconds frist) {
  if (pid_ <= 0) return -1;
  const int status = reapen(pid_, frist);
  if (status != -1) {
    pid_ = -1;
    schliessen();
  }
  return status;
}

void Standin::toeten() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  pid_ = -1;
  schliessen();
}

std::string Standin::fehlerausgabe() const {
  if (!fehler_) return {};
  std::string text;
  char stueck[4096];
  off_t stelle = 0;
  ssize_t n;
  while ((n = pread(fileno(fehler_.get()), stueck, sizeof stueck, stelle)) > 0) {
    text.append(stueck, static_cast<std::size_t>(n));
    stelle += n;
  }
  return text;
}
