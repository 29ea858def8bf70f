#include "web/Tabellenjson.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace {

// The length of the UTF-8 sequence at the start of `t`, 0 when it is none.
std::size_t utf8Laenge(std::string_view t) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(t[i]); };
  const unsigned char c = b(0);
  std::size_t n = 0;
  unsigned char unten = 0x80, oben = 0xBF;  // the second byte's range
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) unten = 0xA0;  // no overlong forms
    if (c == 0xED) oben = 0x9F;   // no surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) unten = 0x90;
    if (c == 0xF4) oben = 0x8F;  // nothing above U+10FFFF
  } else {
    return 0;
  }
  if (t.size() < n || b(1) < unten || b(1) > oben) return 0;
  for (std::size_t i = 2; i < n; ++i)
    if ((b(i) & 0xC0) != 0x80) return 0;
  return n;
}

void wertAnhaengen(std::string& text, const Wert& wert) {
  char zeichen[32];
  if (const auto* g = std::get_if<std::int64_t>(&wert)) {
    text.append(zeichen, std::to_chars(zeichen, zeichen + sizeof zeichen, *g).ptr);
  } else if (const auto* z = std::get_if<double>(&wert)) {
    if (!std::isfinite(*z)) {
      text += "null";
      return;
    }
    text.append(zeichen, std::to_chars(zeichen, zeichen + sizeof zeichen, *z).ptr);
  } else if (const auto* t = std::get_if<std::string>(&wert)) {
    jsonTextAnhaengen(text, *t);
  } else {
    text += "null";
  }
}

// The part of a dotted name before its last dot (its group), and after it.
std::string_view gruppe(std::string_view name) {
  const std::size_t punkt = name.rfind('.');
  return punkt == std::string_view::npos ? std::string_view() : name.substr(0, punkt + 1);
}

}  // namespace

void jsonTextAnhaengen(std::string& text, std::string_view wert) {
  static constexpr char kHex[] = "0123456789abcdef";
  text += '"';
  while (!wert.empty()) {
    const unsigned char c = static_cast<unsigned char>(wert[0]);
    std::size_t weiter = 1;
    if (c == '"' || c == '\\') {
      text += '\\';
      text += static_cast<char>(c);
    } else if (c < 0x20) {
      text += "\\u00";
      text += kHex[c >> 4];
      text += kHex[c & 0xF];
    } else if (c < 0x80) {
      text += static_cast<char>(c);
    } else if ((weiter = utf8Laenge(wert)) > 0) {
      text.append(wert.substr(0, weiter));
    } else {
      weiter = 1;
      text += "\xEF\xBF\xBD";
    }
    wert.remove_prefix(weiter);
  }
  text += '"';
}

void zeileJsonAnhaengen(std::string& text, const std::vector<std::string>& namen,
                        const std::vector<Wert>& zeile) {
  text += '{';
  // The groups open now, as the path of the last column ("a.b."): each
  // column closes what its own path does not share and opens the rest.
  std::string_view offen;
  bool erstes = true;
  for (std::size_t i = 0; i < namen.size() && i < zeile.size(); ++i) {
    const std::string_view name = namen[i];
    const std::string_view pfad = gruppe(name);
    std::size_t gemeinsam = 0;  // up to a dot both paths share
    for (std::size_t j = 0; j < offen.size() && j < pfad.size() && offen[j] == pfad[j]; ++j)
      if (offen[j] == '.') gemeinsam = j + 1;
    for (std::size_t j = gemeinsam; j < offen.size(); ++j)
      if (offen[j] == '.') {
        text += '}';
        erstes = false;
      }
    for (std::size_t ab = gemeinsam, punkt; (punkt = pfad.find('.', ab)) != std::string_view::npos;
         ab = punkt + 1) {
      if (!erstes) text += ',';
      jsonTextAnhaengen(text, pfad.substr(ab, punkt - ab));
      text += ":{";
      erstes = true;
    }
    offen = pfad;
    if (!erstes) text += ',';
    jsonTextAnhaengen(text, name.substr(pfad.size()));
    text += ':';
    wertAnhaengen(text, zeile[i]);
    erstes = false;
  }
  for (const char c : offen)
    if (c == '.') text += '}';
  text += '}';
}

void tabelleJsonAnhaengen(std::string& text, const Tabelle& tabelle) {
  text += '[';
  for (std::size_t i = 0; i < tabelle.zeilen.size(); ++i) {
    if (i > 0) text += ',';
    zeileJsonAnhaengen(text, tabelle.namen, tabelle.zeilen[i]);
  }
  text += ']';
}
