// What the fuzzers share: a broken invariant ends the run the way libFuzzer
// records as a crash (abort), after saying which one it was; and the values
// they put into the store or a record, taken from the input.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>

namespace fuzz {

[[noreturn]] inline void verstoss(std::string_view was, std::string_view einzelheit = {}) {
  std::fprintf(stderr, "\n*** invariant broken: %.*s\n", static_cast<int>(was.size()), was.data());
  if (!einzelheit.empty()) {
    std::string sichtbar;
    for (unsigned char c : einzelheit) {
      char puffer[8];
      std::snprintf(puffer, sizeof puffer, c >= 0x20 && c < 0x7f ? "%c" : "\\x%02x", c);
      sichtbar += puffer;
    }
    std::fprintf(stderr, "*** %s\n", sichtbar.c_str());
  }
  std::abort();
}

inline void pruefen(bool gilt, std::string_view was, std::string_view einzelheit = {}) {
  if (!gilt) verstoss(was, einzelheit);
}

// A float: one of the values formats and parsers trip over, or any bit
// pattern (every NaN payload, subnormals, the largest magnitudes).
inline float kommazahl(FuzzedDataProvider& daten) {
  using G = std::numeric_limits<float>;
  static constexpr float kBesondere[] = {
      0.0f,       -0.0f,       12.5f,          -0.1f,           1e10f,         999999.5f,
      1000000.0f, -3.25f,      G::quiet_NaN(), -G::quiet_NaN(), G::infinity(), -G::infinity(),
      G::max(),   G::lowest(), G::min(),       G::denorm_min(), 123456.7f,     0.0001f};
  const auto wahl = daten.ConsumeIntegral<std::uint8_t>();
  if (wahl < std::size(kBesondere)) return kBesondere[wahl];
  return std::bit_cast<float>(daten.ConsumeIntegral<std::uint32_t>());
}

// A double: a float as above, or any double bit pattern.
inline double doppelzahl(FuzzedDataProvider& daten) {
  if (daten.ConsumeBool()) return kommazahl(daten);
  return std::bit_cast<double>(daten.ConsumeIntegral<std::uint64_t>());
}

// A 32-bit int: one of the edges, or any value.
inline std::int32_t ganzzahl(FuzzedDataProvider& daten) {
  using G = std::numeric_limits<std::int32_t>;
  static constexpr std::int32_t kBesondere[] = {0,        1,      -1,      G::min(),
                                                G::max(), 999999, 1000000, -1000000};
  const auto wahl = daten.ConsumeIntegral<std::uint8_t>();
  if (wahl < std::size(kBesondere)) return kBesondere[wahl];
  return daten.ConsumeIntegral<std::int32_t>();
}

// printf in the C locale, which a fuzzer process never leaves.
template <typename... Werte>
std::string gedruckt(const char* format, Werte... werte) {
  char puffer[512];
  const int n = std::snprintf(puffer, sizeof puffer, format, werte...);
  return std::string(puffer, static_cast<std::size_t>(n));
}

}  // namespace fuzz
