// Every place in the simulator this program reads or writes, and the names it
// finds the simulator by. Places are module offsets: unsigned 32-bit
// distances from the base of the module "Omsi.exe".
#pragma once

#include <cstdint>
#include <string_view>

namespace orte {

inline constexpr char kModulName[] = "Omsi.exe";
inline constexpr char kFensterTitel[] = "Omsi 2";

// Counter block (the driver record): pointer at this offset, and each line
// of the record, named by the store field it holds, at its offset inside the
// block it points to; in the block's order.
inline constexpr std::uint32_t kZaehlerWurzel = 0x4614F8;
struct Zaehlerort {
  std::string_view feld;
  std::uint32_t versatz;
};
inline constexpr Zaehlerort kZaehlerorte[] = {
    {"haltestellen", 0x20},
    {"haltestellenzuSpaet", 0x24},
    {"haltestellenzuFrueh", 0x28},
    {"gefahreneStrecke", 0x2C},
    {"unfaelle", 0x30},
    {"fahrerflucht", 0x34},
    {"schwereUnfaelle", 0x38},
    {"verletzteFussgaenger", 0x3C},
    {"fahrstil", 0x40},  // 64-bit float
    {"fahrgastkomfort1", 0x48},
    {"fahrscheinverkaufBewertung2", 0x4C},
    {"fahrscheinverkaufBewertung1", 0x50},
    {"fahrgastkomfort2", 0x54},
    {"ticketsVerkauft", 0x58},
    {"einnahmen", 0x5C},  // 32-bit float
};
// The offset of the line that holds `feld`; names no line: the build fails.
consteval std::uint32_t zaehlerVersatz(std::string_view feld) {
  for (const Zaehlerort& ort : kZaehlerorte) {
    if (ort.feld == feld) return ort.versatz;
  }
  throw "no place in the counter block for this field";
}
namespace zaehler {
inline constexpr std::uint32_t kHaltestellen = zaehlerVersatz("haltestellen");
inline constexpr std::uint32_t kUnfaelle = zaehlerVersatz("unfaelle");
inline constexpr std::uint32_t kFahrstil = zaehlerVersatz("fahrstil");
inline constexpr std::uint32_t kEinnahmen = zaehlerVersatz("einnahmen");
}  // namespace zaehler

// Position and line block: pointer at this offset.
inline constexpr std::uint32_t kPositionWurzel = 0x461500;
namespace position {
inline constexpr std::uint32_t kX = 0x04;
inline constexpr std::uint32_t kY = 0x0C;
inline constexpr std::uint32_t kZeile45 = 0x54;
inline constexpr std::uint32_t kZeile47 = 0x5C;
inline constexpr std::uint32_t kKachel = 0x74;
inline constexpr std::uint32_t kFahrplanaktivInt = 0x65C;
inline constexpr std::uint32_t kLinie = 0x660;
inline constexpr std::uint32_t kUmlauf = 0x664;
inline constexpr std::uint32_t kTrip = 0x668;
}  // namespace position

// Control places.
inline constexpr std::uint32_t kKollision1 = 0x462801;
inline constexpr std::uint32_t kKollision2 = 0x462802;  // read, never written
inline constexpr std::uint32_t kKollision3 = 0x462803;
inline constexpr std::uint32_t kKollision4 = 0x462804;
inline constexpr std::uint32_t kRuecksetz = 0x462819;
inline constexpr std::uint32_t kPauseWurzel = 0x459E30;  // byte at offset 0
inline constexpr std::uint32_t kPauseVersatz = 0;
inline constexpr std::uint32_t kFreiesSpielWurzel = 0x461350;
inline constexpr std::uint32_t kFreiesSpielVersatz1 = 0x3CC;
inline constexpr std::uint32_t kFreiesSpielVersatz2 = 0x1DC;

}  // namespace orte
