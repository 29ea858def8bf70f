// The driver record: the fifteen statistics of a drive, in the line order of
// "savePlugin.cfg" (also the field order of the "fahrerakte" reply and the
// order in which the polling loop stores them), each line with its kind and
// the store field it holds. Declared once here; where a line lies in the
// simulator is the simulator's own business (simulator/Orte.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/Datenmanager.h"

enum class Zaehlerart {
  Int,    // an integer: "%d" in the file, int in the store and the simulator
  Float,  // a float everywhere: "%g" in the file; below the float range it is skipped
  Double  // float in the store, "%g" in the file, kept as a double by the simulator
};

// What a line counts: a running count of the drive, which only grows until
// the simulator starts a new drive, or a rating, which moves either way.
enum class Zaehlweise { Laufend, Bewertung };

struct FahrerakteFeld {
  std::string_view name;  // the store field, also the stand-in's name for the value
  Zaehlerart art;
  std::string_view schluessel;  // its name in JSON, the logbook's columns and files
  Zaehlweise weise;
  std::int32_t (*getInt)();
  void (*setInt)(std::int32_t);
  float (*getFloat)();
  void (*setFloat)(float);
};

namespace fahrerakte_detail {
constexpr FahrerakteFeld feld(std::string_view n, Zaehlerart a, std::string_view k, Zaehlweise w,
                              std::int32_t (*g)(), void (*s)(std::int32_t)) {
  return {n, a, k, w, g, s, nullptr, nullptr};
}
constexpr FahrerakteFeld feld(std::string_view n, Zaehlerart a, std::string_view k, Zaehlweise w,
                              float (*g)(), void (*s)(float)) {
  return {n, a, k, w, nullptr, nullptr, g, s};
}
}  // namespace fahrerakte_detail

inline constexpr int kFahrerakteZeilen = 15;

// The name and the accessors come from one token, so they cannot part.
#define OMSI_ZEILE(feldname, Stamm, art, schluessel, weise)                           \
  fahrerakte_detail::feld(#feldname, Zaehlerart::art, #schluessel, Zaehlweise::weise, \
                          &Datenmanager::get##Stamm, &Datenmanager::set##Stamm)
inline constexpr std::array<FahrerakteFeld, kFahrerakteZeilen> kFahrerakte = {
    OMSI_ZEILE(haltestellen, Haltestellen, Int, stops, Laufend),
    OMSI_ZEILE(haltestellenzuSpaet, HaltestellenzuSpaet, Int, late, Laufend),
    OMSI_ZEILE(haltestellenzuFrueh, HaltestellenzuFrueh, Int, early, Laufend),
    OMSI_ZEILE(gefahreneStrecke, GefahreneStrecke, Int, distance, Laufend),
    OMSI_ZEILE(unfaelle, Unfaelle, Int, accidents, Laufend),
    OMSI_ZEILE(fahrerflucht, Fahrerflucht, Int, hit_and_run, Laufend),
    OMSI_ZEILE(schwereUnfaelle, SchwereUnfaelle, Int, serious_accidents, Laufend),
    OMSI_ZEILE(verletzteFussgaenger, VerletzteFussgaenger, Int, injured_pedestrians, Laufend),
    OMSI_ZEILE(ticketsVerkauft, TicketsVerkauft, Int, tickets, Laufend),
    OMSI_ZEILE(einnahmen, Einnahmen, Float, takings, Laufend),
    OMSI_ZEILE(fahrgastkomfort1, Fahrgastkomfort1, Int, comfort1, Bewertung),
    OMSI_ZEILE(fahrgastkomfort2, Fahrgastkomfort2, Int, comfort2, Bewertung),
    OMSI_ZEILE(fahrscheinverkaufBewertung1, FahrscheinverkaufBewertung1, Int, ticket_rating1,
               Bewertung),
    OMSI_ZEILE(fahrscheinverkaufBewertung2, FahrscheinverkaufBewertung2, Int, ticket_rating2,
               Bewertung),
    OMSI_ZEILE(fahrstil, Fahrstil, Double, driving_style, Bewertung),
};
#undef OMSI_ZEILE

// Every line's kind fits the type of its store field.
static_assert([] {
  for (const FahrerakteFeld& f : kFahrerakte) {
    if ((f.art == Zaehlerart::Int) != (f.getInt != nullptr)) return false;
  }
  return true;
}());

// The line that holds the store field `name`; -1 when none does.
constexpr int fahrerakteZeile(std::string_view name) {
  for (int zeile = 0; zeile < kFahrerakteZeilen; ++zeile) {
    if (kFahrerakte[zeile].name == name) return zeile;
  }
  return -1;
}

// A record as numbers; every int and float value is exact in a double.
using FahrerakteWerte = std::array<double, kFahrerakteZeilen>;

// One line of a saved file, as it is to be written back.
struct FahrerakteEintrag {
  std::int32_t ganz = 0;  // for integer lines
  double zahl = 0;        // for the two float lines
};

// A parsed "savePlugin.cfg": per line, the value to write back, or nothing
// when the line is absent or is to be skipped; and the text of each line
// that is there but skipped.
struct FahrerakteDatei {
  std::array<std::optional<FahrerakteEintrag>, kFahrerakteZeilen> zeilen;
  std::array<std::optional<std::string>, kFahrerakteZeilen> uebersprungen;

  bool etwasUebersprungen() const;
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

// The console line for a restore that skipped lines of `akte`, naming each
// with its text (printable characters, at most 40 of them); `beiseite`: the
// name its text was kept under, or null when it could not be kept.
std::string uebersprungenMeldung(const FahrerakteDatei& akte, const std::string* beiseite);
// The lines skipped, as that line names them ("line 3 \"1e99\", ...").
std::string uebersprungeneZeilen(const FahrerakteDatei& akte);

// atof and atoi as the file needs them, classic locale, never undefined.
double zahlLesen(std::string_view text);
std::optional<std::int32_t> ganzzahlLesen(std::string_view text);

// The store's record, each field read through its own getter.
FahrerakteWerte fahrerakteAusStore();
// Stores a record through the setters, in line order.
void fahrerakteInStore(const FahrerakteWerte& werte);
