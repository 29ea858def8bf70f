#include "XAnzeige.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

DisplaySetzen::DisplaySetzen(const char* wert) {
  if (const char* alt = std::getenv("DISPLAY")) alt_ = alt;
  if (wert) {
    ::setenv("DISPLAY", wert, 1);
  } else {
    ::unsetenv("DISPLAY");
  }
}

DisplaySetzen::~DisplaySetzen() {
  if (alt_.empty()) {
    ::unsetenv("DISPLAY");
  } else {
    ::setenv("DISPLAY", alt_.c_str(), 1);
  }
}

bool displayDa() { return std::getenv("DISPLAY") != nullptr; }

xcb_connection_t* verbindenMitGeduld() {
  for (int versuch = 0;; ++versuch) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (!xcb_connection_has_error(c) || versuch == 100) return c;
    xcb_disconnect(c);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

xcb_connection_t* pruefer() {
  static xcb_connection_t* c = verbindenMitGeduld();
  return c;
}

xcb_atom_t atomVon(xcb_connection_t* c, const char* name) {
  auto* a = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  xcb_atom_t atom = a ? a->atom : XCB_NONE;
  std::free(a);
  return atom;
}

xcb_window_t wurzelVon(xcb_connection_t* c) {
  return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

namespace {

// Xvfb started with -displayfd alone takes the lowest free number, as the
// other tests' servers do. A server that is stopped and started again on
// its number would leave that number free for a moment, to whichever of
// them starts just then: the restart then fails, and the test would go on
// talking to another test's server and its windows. So this one takes a
// number far above them, spread by the process id, which no such search
// reaches.
int ersteNummer() { return 1000 + static_cast<int>(::getpid() % 20000) * 2; }
constexpr int kVersuche = 50;

}  // namespace

// Starts Xvfb on `nummer`; true once it accepts clients there. A number
// another server holds makes it end at once.
bool EigenerXServer::versuchen(int nummer) {
  int p[2];
  if (::pipe(p) != 0) return false;
  const std::string fd = std::to_string(p[1]);
  const std::string name = ":" + std::to_string(nummer);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(p[0]);
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execlp("Xvfb", "Xvfb", name.c_str(), "-displayfd", fd.c_str(), "-nolisten", "tcp", nullptr);
    ::_exit(127);
  }
  ::close(p[1]);
  // Xvfb writes its display number once it accepts clients.
  std::string gelesen;
  char c;
  while (::read(p[0], &c, 1) == 1 && c != '\n') gelesen += c;
  ::close(p[0]);
  if (pid_ > 0 && gelesen == std::to_string(nummer)) return true;
  stoppen();
  return false;
}

void EigenerXServer::starten() {
  if (!display_.empty()) {
    // Started again on its own number: a server that does not start there
    // leaves no display, rather than a name another server may answer to.
    if (!versuchen(std::stoi(display_.substr(1)))) display_.clear();
    return;
  }
  for (int nummer = ersteNummer(), ende = nummer + kVersuche; nummer < ende; ++nummer) {
    if (versuchen(nummer)) {
      display_ = ":" + std::to_string(nummer);
      return;
    }
  }
}

void EigenerXServer::stoppen() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
}
