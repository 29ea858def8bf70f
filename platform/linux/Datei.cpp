#include "platform/Datei.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace plattform {
namespace {

bool allesSchreiben(int fd, std::string_view inhalt) {
  while (!inhalt.empty()) {
    const ssize_t n = ::write(fd, inhalt.data(), inhalt.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    inhalt.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

bool dateiErsetzen(const char* name, std::string_view inhalt) {
  const std::string temp = std::string(name) + ".neu";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool gut = allesSchreiben(fd, inhalt) && ::fsync(fd) == 0;
  gut = (::close(fd) == 0) && gut;
  if (gut && std::rename(temp.c_str(), name) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

}  // namespace plattform
