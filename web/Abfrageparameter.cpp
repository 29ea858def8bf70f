#include "web/Abfrageparameter.h"

namespace {

int hexziffer(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> entschluesseln(std::string_view text) {
  std::string klar;
  klar.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      klar += ' ';
    } else if (text[i] == '%') {
      if (i + 2 >= text.size()) return std::nullopt;
      const int hoch = hexziffer(text[i + 1]);
      const int tief = hexziffer(text[i + 2]);
      if (hoch < 0 || tief < 0) return std::nullopt;
      klar += static_cast<char>(hoch * 16 + tief);
      i += 2;
    } else {
      klar += text[i];
    }
  }
  return klar;
}

}  // namespace

std::optional<std::string> abfrageParameter(std::string_view abfrage, std::string_view name) {
  while (!abfrage.empty()) {
    const std::size_t und = abfrage.find('&');
    const std::string_view teil = abfrage.substr(0, und);
    abfrage = und == std::string_view::npos ? std::string_view() : abfrage.substr(und + 1);
    const std::size_t gleich = teil.find('=');
    const std::optional<std::string> schluessel = entschluesseln(teil.substr(0, gleich));
    if (!schluessel || *schluessel != name) continue;
    return entschluesseln(gleich == std::string_view::npos ? std::string_view()
                                                           : teil.substr(gleich + 1));
  }
  return std::nullopt;
}
