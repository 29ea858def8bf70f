#include "files/Sicherungspunkt.h"

#include <charconv>
#include <vector>

namespace {

constexpr std::string_view kKopf = "omsi-server checkpoint 1";
constexpr std::string_view kSimulator = "simulator ";
constexpr std::string_view kEnde = "end";
constexpr std::string_view kZeilenende = "\r\n";
constexpr std::size_t kHoechstensSystemlauf = 64;

// The lines of `inhalt`, each ended by CR LF; nothing when the last one is not.
std::optional<std::vector<std::string_view>> zeilen(std::string_view inhalt) {
  std::vector<std::string_view> liste;
  while (!inhalt.empty()) {
    const std::size_t ende = inhalt.find(kZeilenende);
    if (ende == std::string_view::npos) return std::nullopt;
    liste.push_back(inhalt.substr(0, ende));
    inhalt.remove_prefix(ende + kZeilenende.size());
  }
  return liste;
}

// A number as the checkpoint writes it: digits only, no leading zero.
template <typename Zahl>
std::optional<Zahl> zahl(std::string_view text) {
  if (text.empty() || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  Zahl wert{};
  const auto [ende, fehler] = std::from_chars(text.data(), text.data() + text.size(), wert);
  if (fehler != std::errc() || ende != text.data() + text.size()) return std::nullopt;
  return wert;
}

// Anything printable but the blank, which parts the fields.
bool systemlaufZeichen(char c) { return c > ' ' && c <= '~'; }

std::optional<plattform::Prozesskennung> simulatorLesen(std::string_view zeile) {
  if (!zeile.starts_with(kSimulator)) return std::nullopt;
  zeile.remove_prefix(kSimulator.size());
  const std::size_t erstes = zeile.find(' ');
  const std::size_t zweites = zeile.find(' ', erstes + 1);
  if (erstes == std::string_view::npos || zweites == std::string_view::npos) return std::nullopt;
  const auto id = zahl<std::uint32_t>(zeile.substr(0, erstes));
  const auto marke = zahl<std::uint64_t>(zeile.substr(erstes + 1, zweites - erstes - 1));
  const std::string_view lauf = zeile.substr(zweites + 1);
  if (!id || *id == 0 || *id == 0xFFFFFFFFu || !marke) return std::nullopt;
  if (lauf.empty() || lauf.size() > kHoechstensSystemlauf) return std::nullopt;
  for (char c : lauf) {
    if (!systemlaufZeichen(c)) return std::nullopt;
  }
  return plattform::Prozesskennung{*id, *marke, lauf == "-" ? std::string() : std::string(lauf)};
}

// The record's lines as values; that they are exactly the text form of
// those values is checked by the caller.
FahrerakteWerte werteLesen(const std::vector<std::string_view>& liste, std::size_t erste) {
  FahrerakteWerte werte{};
  for (int zeile = 0; zeile < kFahrerakteZeilen; ++zeile) {
    const std::string_view text = liste[erste + static_cast<std::size_t>(zeile)];
    if (kFahrerakte[zeile].art == Zaehlerart::Int)
      werte[zeile] = ganzzahlLesen(text).value_or(0);
    else
      werte[zeile] = zahlLesen(text);
  }
  return werte;
}

}  // namespace

std::string sicherungspunktText(const Sicherungspunkt& punkt) {
  const plattform::Prozesskennung& s = punkt.simulator;
  std::string text(kKopf);
  text += kZeilenende;
  text += kSimulator;
  text += std::to_string(s.id) + ' ' + std::to_string(s.startmarke) + ' ';
  text += s.systemlauf.empty() ? "-" : s.systemlauf;
  text += kZeilenende;
  text += fahrerakteText(punkt.werte);
  text += kZeilenende;
  text += kEnde;
  text += kZeilenende;
  return text;
}

std::optional<Sicherungspunkt> sicherungspunktLesen(std::string_view inhalt) {
  const auto liste = zeilen(inhalt);
  constexpr std::size_t kZeilen = 2 + kFahrerakteZeilen + 1;
  if (!liste || liste->size() != kZeilen || (*liste)[0] != kKopf || liste->back() != kEnde)
    return std::nullopt;
  const auto simulator = simulatorLesen((*liste)[1]);
  if (!simulator) return std::nullopt;
  Sicherungspunkt punkt{*simulator, werteLesen(*liste, 2)};
  // Byte for byte what would be written for these values, or damaged.
  if (sicherungspunktText(punkt) != inhalt) return std::nullopt;
  return punkt;
}
