#include "WebKlient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

int tcpVerbinden(int port, int empfangspuffer) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (empfangspuffer > 0)
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &empfangspuffer, sizeof empfangspuffer);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot connect to port " + std::to_string(port));
  }
  return fd;
}

namespace {

void allesSenden(int fd, const std::string& daten) {
  std::size_t gesendet = 0;
  while (gesendet < daten.size()) {
    const ssize_t n = ::send(fd, daten.data() + gesendet, daten.size() - gesendet, MSG_NOSIGNAL);
    if (n <= 0) return;  // the server may close before it has read all
    gesendet += static_cast<std::size_t>(n);
  }
}

// Appends what arrives within the time left; false at the end or time-out.
bool empfangen(int fd, std::string& puffer, std::chrono::steady_clock::time_point bis) {
  const auto rest =
      std::chrono::duration_cast<std::chrono::milliseconds>(bis - std::chrono::steady_clock::now());
  pollfd p{fd, POLLIN, 0};
  if (rest.count() <= 0 || ::poll(&p, 1, static_cast<int>(rest.count())) <= 0) return false;
  char block[4096];
  const ssize_t n = ::recv(fd, block, sizeof block, 0);
  if (n <= 0) return false;
  puffer.append(block, static_cast<std::size_t>(n));
  return true;
}

// Whether `daten` holds a whole reply with a Content-Length: a server may
// keep the connection open after it.
bool vollstaendig(const std::string& daten) {
  const std::size_t kopfende = daten.find("\r\n\r\n");
  if (kopfende == std::string::npos) return false;
  const std::size_t laenge = daten.find("Content-Length: ");
  if (laenge == std::string::npos || laenge > kopfende) return false;
  return daten.size() - kopfende - 4 >= std::stoul(daten.substr(laenge + 16));
}

std::string entstuecken(const std::string& roh) {
  std::string koerper;
  std::size_t stelle = 0;
  for (;;) {
    const std::size_t zeilenende = roh.find("\r\n", stelle);
    if (zeilenende == std::string::npos) break;
    const std::size_t laenge = std::stoul(roh.substr(stelle, zeilenende - stelle), nullptr, 16);
    if (laenge == 0) break;
    koerper += roh.substr(zeilenende + 2, laenge);
    stelle = zeilenende + 2 + laenge + 2;
  }
  return koerper;
}

}  // namespace

HttpAntwort httpRoh(int port, const std::string& roh, std::chrono::milliseconds frist) {
  const int fd = tcpVerbinden(port);
  allesSenden(fd, roh);
  std::string daten;
  const auto bis = std::chrono::steady_clock::now() + frist;
  while (!vollstaendig(daten) && empfangen(fd, daten, bis)) {
  }
  ::close(fd);
  HttpAntwort antwort;
  const std::size_t kopfende = daten.find("\r\n\r\n");
  if (daten.rfind("HTTP/1.1 ", 0) != 0 || kopfende == std::string::npos) return antwort;
  antwort.status = std::stoi(daten.substr(9, 3));
  antwort.kopf = daten.substr(0, kopfende);
  antwort.koerper = daten.substr(kopfende + 4);
  if (antwort.kopf.find("Transfer-Encoding: chunked") != std::string::npos)
    antwort.koerper = entstuecken(antwort.koerper);
  return antwort;
}

HttpAntwort http(int port, const std::string& methode, const std::string& pfad,
                 const std::string& kopf) {
  std::string roh = methode + " " + pfad + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                    "\r\nConnection: close\r\n" + kopf;
  if (methode == "POST") roh += "Content-Length: 0\r\n";
  return httpRoh(port, roh + "\r\n");
}

Ereignisstrom::Ereignisstrom(int port, bool kleinerPuffer)
    : fd_(tcpVerbinden(port, kleinerPuffer ? 1024 : 0)) {
  allesSenden(fd_, "GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                       "\r\nAccept: text/event-stream\r\n\r\n");
}

Ereignisstrom::~Ereignisstrom() { ::close(fd_); }

bool Ereignisstrom::lesen(std::chrono::steady_clock::time_point bis) {
  if (zu_) return false;
  if (!empfangen(fd_, puffer_, bis)) {
    zu_ = std::chrono::steady_clock::now() < bis;
    return false;
  }
  if (kopf_.empty()) {
    const std::size_t kopfende = puffer_.find("\r\n\r\n");
    if (kopfende != std::string::npos) {
      kopf_ = puffer_.substr(0, kopfende);
      puffer_.erase(0, kopfende + 4);
    }
  }
  return true;
}

std::optional<nlohmann::json> Ereignisstrom::naechstes(std::chrono::milliseconds frist) {
  const auto bis = std::chrono::steady_clock::now() + frist;
  for (;;) {
    // Each event and each comment is one chunk of its own, so its lines
    // stand together between the chunk-size lines.
    const std::size_t kommentar = puffer_.find("\n: ");
    const std::size_t daten = puffer_.find("data: ");
    if (!kopf_.empty() && kommentar != std::string::npos &&
        (daten == std::string::npos || kommentar < daten)) {
      ++kommentare_;
      puffer_.erase(0, kommentar + 3);
      continue;
    }
    if (!kopf_.empty() && daten != std::string::npos) {
      const std::size_t ende = puffer_.find("\n\n", daten);
      if (ende != std::string::npos) {
        auto json = nlohmann::json::parse(puffer_.substr(daten + 6, ende - daten - 6));
        puffer_.erase(0, ende + 2);
        return json;
      }
    }
    if (!lesen(bis)) return std::nullopt;
  }
}

bool Ereignisstrom::endetBinnen(std::chrono::milliseconds frist) {
  const auto bis = std::chrono::steady_clock::now() + frist;
  while (lesen(bis)) puffer_.clear();
  return zu_;
}
