#include "platform/linux/Prozessstat.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string>

#include "platform/linux/Dateideskriptor.h"

namespace plattform {

std::optional<Prozessstat> prozessstatZerlegen(std::string_view zeile) {
  const std::size_t klammer = zeile.rfind(')');
  if (klammer == std::string_view::npos) return std::nullopt;
  std::string_view rest = zeile.substr(klammer + 1);
  Prozessstat stat;
  // Field 3 is the first after the name; field 22 is the twentieth.
  for (int feld = 3; feld <= 22; ++feld) {
    if (rest.empty() || rest.front() != ' ') return std::nullopt;
    rest.remove_prefix(1);
    const std::string_view text = rest.substr(0, rest.find(' '));
    rest.remove_prefix(text.size());
    if (text.empty()) return std::nullopt;
    if (feld == 3) {
      if (text.size() != 1) return std::nullopt;
      stat.zustand = text.front();
    } else if (feld == 22) {
      const auto [ende, fehler] =
          std::from_chars(text.data(), text.data() + text.size(), stat.startzeit);
      if (fehler != std::errc() || ende != text.data() + text.size()) return std::nullopt;
    }
  }
  return stat;
}

std::optional<Prozessstat> prozessstatLesen(pid_t pid) {
  const std::string pfad = "/proc/" + std::to_string(pid) + "/stat";
  const Dateideskriptor datei(::open(pfad.c_str(), O_RDONLY | O_CLOEXEC));
  if (!datei.gueltig()) return std::nullopt;
  char text[1024];
  ssize_t n;
  do {
    n = ::read(datei.fd(), text, sizeof text);
  } while (n < 0 && errno == EINTR);
  // A process that exits between the open and the read gives ESRCH.
  if (n < 0) return std::nullopt;
  errno = 0;
  return prozessstatZerlegen(std::string_view(text, static_cast<std::size_t>(n)));
}

}  // namespace plattform
