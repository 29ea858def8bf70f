// Every place in the simulator this program reads or writes, and the names it
// finds the simulator by. Places are module offsets: unsigned 32-bit
// distances from the base of the module "Omsi.exe".
#pragma once

#include <cstdint>
#include <string_view>

namespace orte {

inline constexpr char kModulName[] = "Omsi.exe";
inline constexpr char kFensterTitel[] = "Omsi 2";

// Counter block (the driver record): pointer at this offset, fields at the
// offsets below inside the block it points to.
inline constexpr std::uint32_t kZaehlerWurzel = 0x4614F8;
namespace zaehler {
inline constexpr std::uint32_t kHaltestellen = 0x20;
inline constexpr std::uint32_t kHaltestellenzuSpaet = 0x24;
inline constexpr std::uint32_t kHaltestellenzuFrueh = 0x28;
inline constexpr std::uint32_t kGefahreneStrecke = 0x2C;
inline constexpr std::uint32_t kUnfaelle = 0x30;
inline constexpr std::uint32_t kFahrerflucht = 0x34;
inline constexpr std::uint32_t kSchwereUnfaelle = 0x38;
inline constexpr std::uint32_t kVerletzteFussgaenger = 0x3C;
inline constexpr std::uint32_t kFahrstil = 0x40;  // 64-bit float
inline constexpr std::uint32_t kFahrgastkomfort1 = 0x48;
inline constexpr std::uint32_t kFahrscheinverkaufBewertung2 = 0x4C;
inline constexpr std::uint32_t kFahrscheinverkaufBewertung1 = 0x50;
inline constexpr std::uint32_t kFahrgastkomfort2 = 0x54;
inline constexpr std::uint32_t kTicketsVerkauft = 0x58;
inline constexpr std::uint32_t kEinnahmen = 0x5C;  // 32-bit float
}  // namespace zaehler

// Each line of the driver record, named by the store field it holds, at its
// place in the counter block; in the block's order.
struct Zaehlerort {
  std::string_view feld;
  std::uint32_t versatz;
};
inline constexpr Zaehlerort kZaehlerorte[] = {
    {"haltestellen", zaehler::kHaltestellen},
    {"haltestellenzuSpaet", zaehler::kHaltestellenzuSpaet},
    {"haltestellenzuFrueh", zaehler::kHaltestellenzuFrueh},
    {"gefahreneStrecke", zaehler::kGefahreneStrecke},
    {"unfaelle", zaehler::kUnfaelle},
    {"fahrerflucht", zaehler::kFahrerflucht},
    {"schwereUnfaelle", zaehler::kSchwereUnfaelle},
    {"verletzteFussgaenger", zaehler::kVerletzteFussgaenger},
    {"fahrstil", zaehler::kFahrstil},
    {"fahrgastkomfort1", zaehler::kFahrgastkomfort1},
    {"fahrscheinverkaufBewertung2", zaehler::kFahrscheinverkaufBewertung2},
    {"fahrscheinverkaufBewertung1", zaehler::kFahrscheinverkaufBewertung1},
    {"fahrgastkomfort2", zaehler::kFahrgastkomfort2},
    {"ticketsVerkauft", zaehler::kTicketsVerkauft},
    {"einnahmen", zaehler::kEinnahmen},
};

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
