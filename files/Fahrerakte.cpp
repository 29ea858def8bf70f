#include "files/Fahrerakte.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "core/Zahlentext.h"

namespace {

constexpr double kGrenze = 1000000.0;

bool leerzeichen(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view ohneLeerzeichen(std::string_view text) {
  while (!text.empty() && leerzeichen(text.front())) text.remove_prefix(1);
  return text;
}

bool hexZiffer(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "0x" followed by what strtod reads as a hexadecimal number: a hex digit,
// or a point and a hex digit. ("0x" and anything else reads as 0.)
bool beginntHex(std::string_view t) {
  if (t.size() < 3 || t[0] != '0' || (t[1] != 'x' && t[1] != 'X')) return false;
  return hexZiffer(t[2]) || (t[2] == '.' && t.size() > 3 && hexZiffer(t[3]));
}

// from_chars leaves the value alone when it is out of range; strtod gives
// infinity for too large and (about) zero for too small magnitudes.
double ausserhalb(std::string_view gelesen) {
  for (std::size_t i = 0; i + 1 < gelesen.size(); ++i) {
    const char c = gelesen[i];
    if ((c == 'e' || c == 'E' || c == 'p' || c == 'P') && gelesen[i + 1] == '-') return 0.0;
  }
  return std::numeric_limits<double>::infinity();
}

}  // namespace

double zahlLesen(std::string_view text) {
  text = ohneLeerzeichen(text);
  bool negativ = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negativ = text.front() == '-';
    text.remove_prefix(1);
  }
  // from_chars takes a sign of its own, which strtod does not after one.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) return 0.0;
  auto format = std::chars_format::general;
  if (beginntHex(text)) {
    text.remove_prefix(2);
    format = std::chars_format::hex;
  }
  double wert = 0.0;
  const auto [ende, fehler] = std::from_chars(text.data(), text.data() + text.size(), wert, format);
  if (fehler == std::errc::result_out_of_range)
    wert = ausserhalb(text.substr(0, static_cast<std::size_t>(ende - text.data())));
  else if (fehler != std::errc())
    return 0.0;  // no number at all: atof gives 0, whatever sign came first
  return negativ ? -wert : wert;
}

std::optional<std::int32_t> ganzzahlLesen(std::string_view text) {
  text = ohneLeerzeichen(text);
  bool negativ = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negativ = text.front() == '-';
    text.remove_prefix(1);
  }
  std::int64_t wert = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    wert = wert * 10 + (c - '0');
    if (wert > std::int64_t{1} << 32) return std::nullopt;  // beyond any int32
  }
  if (negativ) wert = -wert;
  if (wert < std::numeric_limits<std::int32_t>::min() ||
      wert > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(wert);
}

namespace {

std::optional<FahrerakteEintrag> eintragLesen(std::string_view zeile, Zaehlerart art) {
  const double zahl = zahlLesen(zeile);
  if (!(zahl < kGrenze)) return std::nullopt;  // also NaN
  FahrerakteEintrag eintrag;
  eintrag.zahl = zahl;
  switch (art) {
    case Zaehlerart::Int: {
      const auto ganz = ganzzahlLesen(zeile);
      if (!ganz) return std::nullopt;
      eintrag.ganz = *ganz;
      break;
    }
    case Zaehlerart::Float:
      if (zahl < -static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
      break;
    case Zaehlerart::Double:
      break;
  }
  return eintrag;
}

}  // namespace

FahrerakteDatei fahrerakteLesen(std::string_view inhalt) {
  FahrerakteDatei datei;
  for (int zeile = 0; zeile < kFahrerakteZeilen && !inhalt.empty(); ++zeile) {
    const std::size_t lf = inhalt.find('\n');
    const std::string_view text = inhalt.substr(0, lf);
    inhalt = lf == std::string_view::npos ? std::string_view() : inhalt.substr(lf + 1);
    datei.zeilen[zeile] = eintragLesen(text, kFahrerakte[zeile].art);
    if (!datei.zeilen[zeile]) datei.uebersprungen[zeile] = std::string(text);
  }
  return datei;
}

bool FahrerakteDatei::etwasUebersprungen() const {
  for (const std::optional<std::string>& text : uebersprungen) {
    if (text) return true;
  }
  return false;
}

std::string uebersprungenMeldung(const FahrerakteDatei& akte, const std::string* beiseite) {
  std::string meldung = "savePlugin.cfg: skipped on restore (1000000 or more, or out of range): " +
                        uebersprungeneZeilen(akte);
  meldung +=
      beiseite != nullptr ? "; kept as " + *beiseite : std::string("; could not be kept aside");
  return meldung;
}

std::string uebersprungeneZeilen(const FahrerakteDatei& akte) {
  constexpr std::size_t kHoechstensZeichen = 40;
  std::string meldung;
  const char* trenner = "";
  for (int zeile = 0; zeile < kFahrerakteZeilen; ++zeile) {
    if (!akte.uebersprungen[zeile]) continue;
    std::string text;
    for (char c : *akte.uebersprungen[zeile]) {
      if (c == '\r') continue;
      if (text.size() == kHoechstensZeichen) {
        text += "...";
        break;
      }
      text += c >= ' ' && c <= '~' ? c : '?';
    }
    meldung += trenner + ("line " + std::to_string(zeile + 1) + " \"" + text + "\"");
    trenner = ", ";
  }
  return meldung;
}

std::string fahrerakteText(const FahrerakteWerte& werte) {
  std::string text;
  for (int zeile = 0; zeile < kFahrerakteZeilen; ++zeile) {
    if (zeile > 0) text += "\r\n";
    if (kFahrerakte[zeile].art == Zaehlerart::Int)
      text += ganzText(static_cast<std::int32_t>(werte[zeile]));
    else
      text += allgemeinText(werte[zeile]);
  }
  return text;
}

FahrerakteWerte fahrerakteAusStore() {
  FahrerakteWerte werte{};
  for (int zeile = 0; zeile < kFahrerakteZeilen; ++zeile) {
    const FahrerakteFeld& feld = kFahrerakte[zeile];
    // Not one conditional expression: its int and float operands would meet
    // in float, which holds integers exactly only up to 2^24.
    if (feld.art == Zaehlerart::Int)
      werte[zeile] = feld.getInt();
    else
      werte[zeile] = feld.getFloat();
  }
  return werte;
}

void fahrerakteInStore(const FahrerakteWerte& werte) {
  for (int zeile = 0; zeile < kFahrerakteZeilen; ++zeile) {
    const FahrerakteFeld& feld = kFahrerakte[zeile];
    if (feld.art == Zaehlerart::Int)
      feld.setInt(static_cast<std::int32_t>(werte[zeile]));
    else
      feld.setFloat(static_cast<float>(werte[zeile]));
  }
}
