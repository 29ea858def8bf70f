// A bare loopback echo server on its own thread: the baseline that a
// request's round trip through our server is compared with.
#pragma once

#include <string>
#include <thread>

#include "platform/Netz.h"

class EchoServer {
 public:
  // Listens on `port` and echoes every receive back, one client at a time.
  explicit EchoServer(const std::string& port);
  ~EchoServer();

 private:
  plattform::Socket lauscher_;
  std::thread faden_;
};

// Sends `anfrage` and waits until `antwortLaenge` bytes have come back.
// Returns false when the connection failed.
bool rundreise(plattform::Socket& socket, const std::string& anfrage, std::size_t antwortLaenge);

// Connects to 127.0.0.1 `port`, retrying for a few seconds while the server
// is still starting.
plattform::Socket verbindenMitGeduld(const std::string& port);

// A bare loopback echo that serves every client at once, each on a thread
// of its own, as the server frame does: the baseline for many clients.
class VielfachEcho {
 public:
  explicit VielfachEcho(const std::string& port);
  ~VielfachEcho();

 private:
  plattform::Socket lauscher_;
  std::thread faden_;
};
