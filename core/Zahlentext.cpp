#include "core/Zahlentext.h"

#include <charconv>

namespace {

// Large enough for "%f" of the largest double (309 digits) and its decimals.
constexpr int kPuffer = 400;

template <typename... Format>
std::string alsText(double wert, Format... format) {
  char puffer[kPuffer];
  const auto ergebnis = std::to_chars(puffer, puffer + kPuffer, wert, format...);
  return std::string(puffer, ergebnis.ptr);
}

}  // namespace

std::string ganzText(std::int32_t wert) {
  char puffer[16];
  const auto ergebnis = std::to_chars(puffer, puffer + sizeof puffer, wert);
  return std::string(puffer, ergebnis.ptr);
}

std::string festText(double wert) { return alsText(wert, std::chars_format::fixed, 6); }

std::string allgemeinText(double wert) { return alsText(wert, std::chars_format::general, 6); }
