// Runs the server frame alone on the port given as the first argument, so
// that tests can drive it over real sockets and read its console lines.
//
// With a second argument N, the frame starts with every descriptor of the
// process taken but one, which the listening socket gets; so every accept
// fails for want of a descriptor until all are given back after N seconds.
// With the second argument "ohne-fahrerakte" the stop count is -1, as at
// the program's start before the polling loop has read a record, so that
// "fahrerakte" waits its four seconds.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/Datenmanager.h"
#include "platform/Annahme.h"
#include "server/ServerOmsi.h"

namespace {

// Takes descriptors up to a low limit, and gives back the last one.
std::vector<int> deskriptorenBelegen() {
  rlimit grenze{};
  ::getrlimit(RLIMIT_NOFILE, &grenze);
  grenze.rlim_cur = 64;
  ::setrlimit(RLIMIT_NOFILE, &grenze);
  std::vector<int> belegt;
  for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) belegt.push_back(fd);
  if (!belegt.empty()) {
    ::close(belegt.back());
    belegt.pop_back();
  }
  return belegt;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) return 2;
  std::vector<int> belegt;
  std::atomic<int> schritt = 0;  // 1: the thread runs; 2: `belegt` is filled
  if (argc == 3 && std::string(argv[2]) == "ohne-fahrerakte") {
    Datenmanager::setHaltestellen(-1);
  } else if (argc == 3) {
    // The thread runs before the descriptors are gone: the sanitizers' own
    // checks in a starting thread need one.
    std::thread([&belegt, &schritt, dauer = std::chrono::seconds(std::atoi(argv[2]))] {
      schritt.store(1);
      while (schritt.load() != 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      std::this_thread::sleep_for(dauer);
      for (int fd : belegt) ::close(fd);
    }).detach();
    while (schritt.load() != 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The sanitizers check a class the first time it is called through its
    // interface, with a pipe of their own: that first time must come while
    // a descriptor is free (an accept on no socket fails at once).
    plattform::Socket keiner;
    plattform::Annahme::standard().annehmen(keiner);
    belegt = deskriptorenBelegen();
    schritt.store(2);
  }
  ServerOmsi::ServerStartenAuf(argv[1]);
  return 0;
}
