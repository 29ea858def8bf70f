// The driver record: the fifteen statistics of a drive, in the line order of
// "savePlugin.cfg" (also the field order of the "fahrerakte" reply and the
// order in which the polling loop stores them), with each line's place in the
// simulator's counter block and its store accessors. Declared once here.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/Datenmanager.h"
#include "simulator/Orte.h"

enum class Zaehlerart {
  Int,    // int in the store, 32-bit int in the simulator
  Float,  // float in the store, 32-bit float in the simulator
  Double  // float in the store, 64-bit float in the simulator
};

struct FahrerakteFeld {
  std::uint32_t versatz;  // place in the counter block
  Zaehlerart art;
  std::int32_t (*getInt)();
  void (*setInt)(std::int32_t);
  float (*getFloat)();
  void (*setFloat)(float);
};

namespace fahrerakte_detail {
using D = Datenmanager;
namespace z = orte::zaehler;
constexpr FahrerakteFeld ganz(std::uint32_t v, std::int32_t (*g)(), void (*s)(std::int32_t)) {
  return {v, Zaehlerart::Int, g, s, nullptr, nullptr};
}
constexpr FahrerakteFeld komma(std::uint32_t v, Zaehlerart a, float (*g)(), void (*s)(float)) {
  return {v, a, nullptr, nullptr, g, s};
}
}  // namespace fahrerakte_detail

inline constexpr int kFahrerakteZeilen = 15;

inline constexpr std::array<FahrerakteFeld, kFahrerakteZeilen> kFahrerakte = [] {
  using namespace fahrerakte_detail;
  return std::array<FahrerakteFeld, kFahrerakteZeilen>{
      ganz(z::kHaltestellen, &D::getHaltestellen, &D::setHaltestellen),
      ganz(z::kHaltestellenzuSpaet, &D::getHaltestellenzuSpaet, &D::setHaltestellenzuSpaet),
      ganz(z::kHaltestellenzuFrueh, &D::getHaltestellenzuFrueh, &D::setHaltestellenzuFrueh),
      ganz(z::kGefahreneStrecke, &D::getGefahreneStrecke, &D::setGefahreneStrecke),
      ganz(z::kUnfaelle, &D::getUnfaelle, &D::setUnfaelle),
      ganz(z::kFahrerflucht, &D::getFahrerflucht, &D::setFahrerflucht),
      ganz(z::kSchwereUnfaelle, &D::getSchwereUnfaelle, &D::setSchwereUnfaelle),
      ganz(z::kVerletzteFussgaenger, &D::getVerletzteFussgaenger, &D::setVerletzteFussgaenger),
      ganz(z::kTicketsVerkauft, &D::getTicketsVerkauft, &D::setTicketsVerkauft),
      komma(z::kEinnahmen, Zaehlerart::Float, &D::getEinnahmen, &D::setEinnahmen),
      ganz(z::kFahrgastkomfort1, &D::getFahrgastkomfort1, &D::setFahrgastkomfort1),
      ganz(z::kFahrgastkomfort2, &D::getFahrgastkomfort2, &D::setFahrgastkomfort2),
      ganz(z::kFahrscheinverkaufBewertung1, &D::getFahrscheinverkaufBewertung1,
           &D::setFahrscheinverkaufBewertung1),
      ganz(z::kFahrscheinverkaufBewertung2, &D::getFahrscheinverkaufBewertung2,
           &D::setFahrscheinverkaufBewertung2),
      komma(z::kFahrstil, Zaehlerart::Double, &D::getFahrstil, &D::setFahrstil),
  };
}();

// The order in which the polling loop reads the counter block: lines 4 to 15,
// then 1 to 3, so that the stop count is read last.
inline constexpr std::array<int, kFahrerakteZeilen> kLeseReihenfolge = {
    3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 1, 2};

// A record as numbers; every int and float value is exact in a double.
using FahrerakteWerte = std::array<double, kFahrerakteZeilen>;

// One line of a saved file, as it is to be written back.
struct FahrerakteEintrag {
  std::int32_t ganz = 0;  // for integer lines
  double zahl = 0;        // for the two float lines
};

// A parsed "savePlugin.cfg": per line, the value to write back, or nothing
// when the line is absent or is to be skipped.
struct FahrerakteDatei {
  std::array<std::optional<FahrerakteEintrag>, kFahrerakteZeilen> zeilen;
};

// The file's exact bytes for a record: fifteen lines, CR LF after lines 1 to
// 14 and nothing after line 15; integers as "%d", floats as "%g", always with
// "." whatever the process locale is.
std::string fahrerakteText(const FahrerakteWerte& werte);

// Parses a file's content. Numbers are read as atof and atoi read them
// (leading blanks, sign, digits, stop at the first other character), in the
// classic locale, without their undefined behaviour: lines of 1000000 or
// more, NaN, integer lines outside the 32-bit range and line 10 below the
// float range are skipped; lines after the fifteenth are ignored.
FahrerakteDatei fahrerakteLesen(std::string_view inhalt);

// atof and atoi as the file needs them, classic locale, never undefined.
double zahlLesen(std::string_view text);
std::optional<std::int32_t> ganzzahlLesen(std::string_view text);

// The store's record, each field read through its own getter.
FahrerakteWerte fahrerakteAusStore();
// Stores a record through the setters, in line order.
void fahrerakteInStore(const FahrerakteWerte& werte);
