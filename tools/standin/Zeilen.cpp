#include "Zeilen.h"

#include <unistd.h>

#include <cerrno>

namespace standin {

bool Zeilenleser::einlesen() {
  char puffer[4096];
  ssize_t n;
  do {
    n = read(fd_, puffer, sizeof puffer);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return false;
  puffer_.append(puffer, static_cast<std::size_t>(n));
  return true;
}

std::optional<std::string> Zeilenleser::naechste() {
  const auto ende = puffer_.find('\n');
  if (ende == std::string::npos) return std::nullopt;
  std::string zeile = puffer_.substr(0, ende);
  puffer_.erase(0, ende + 1);
  return zeile;
}

bool zeileSchreiben(int fd, const std::string& zeile) {
  const std::string text = zeile + "\n";
  std::size_t geschrieben = 0;
  while (geschrieben < text.size()) {
    const ssize_t n = write(fd, text.data() + geschrieben, text.size() - geschrieben);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    geschrieben += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace standin
