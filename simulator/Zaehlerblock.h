// The driver record in the simulator's counter block: each line's place,
// linked to the record's line by the store field's name (the build fails
// unless places and lines match one to one), and the order in which the
// polling loop reads them.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>

#include "files/Fahrerakte.h"
#include "simulator/Orte.h"

namespace zaehlerblock_detail {
consteval std::array<std::uint32_t, kFahrerakteZeilen> versatzJeZeile() {
  static_assert(std::size(orte::kZaehlerorte) == kFahrerakteZeilen,
                "one place in the counter block for every line of the driver record");
  std::array<std::uint32_t, kFahrerakteZeilen> versatz{};
  std::array<bool, kFahrerakteZeilen> belegt{};
  for (const orte::Zaehlerort& ort : orte::kZaehlerorte) {
    const int zeile = fahrerakteZeile(ort.feld);
    if (zeile < 0) throw "a place in the counter block names no line of the driver record";
    if (belegt[zeile]) throw "two places in the counter block name the same line";
    belegt[zeile] = true;
    versatz[zeile] = ort.versatz;
  }
  return versatz;
}
}  // namespace zaehlerblock_detail

// The place of each record line in the counter block, by line.
inline constexpr std::array<std::uint32_t, kFahrerakteZeilen> kZaehlerVersatz =
    zaehlerblock_detail::versatzJeZeile();

// The order in which the polling loop reads the counter block: lines 4 to 15,
// then 1 to 3, so that the stop count is read last.
inline constexpr std::array<int, kFahrerakteZeilen> kLeseReihenfolge = {3,  4,  5,  6,  7, 8, 9, 10,
                                                                        11, 12, 13, 14, 0, 1, 2};
