// Request lines in from a file descriptor, reply lines out.
#pragma once

#include <optional>
#include <string>

namespace standin {

// Collects bytes from `fd` into lines. Does not own `fd`. Main thread only.
class Zeilenleser {
 public:
  explicit Zeilenleser(int fd) : fd_(fd) {}
  // Reads what is available (one read call; call it when poll says the fd is
  // readable). Returns false at end of input or on a read error.
  bool einlesen();
  // The next complete line without its newline, if one has arrived.
  std::optional<std::string> naechste();

 private:
  int fd_;
  std::string puffer_;
};

// Writes `zeile` and a newline to `fd` whole. False when the reader is gone.
bool zeileSchreiben(int fd, const std::string& zeile);

}  // namespace standin
