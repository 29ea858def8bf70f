#include "Werte.h"

#include <array>

namespace standin {
namespace {

constexpr std::array kWerte{
    Wert{"haltestellen", Block::zaehler, 0x20, Typ::i32},
    Wert{"haltestellenzuSpaet", Block::zaehler, 0x24, Typ::i32},
    Wert{"haltestellenzuFrueh", Block::zaehler, 0x28, Typ::i32},
    Wert{"gefahreneStrecke", Block::zaehler, 0x2C, Typ::i32},
    Wert{"unfaelle", Block::zaehler, 0x30, Typ::i32},
    Wert{"fahrerflucht", Block::zaehler, 0x34, Typ::i32},
    Wert{"schwereUnfaelle", Block::zaehler, 0x38, Typ::i32},
    Wert{"verletzteFussgaenger", Block::zaehler, 0x3C, Typ::i32},
    Wert{"fahrstil", Block::zaehler, 0x40, Typ::f64},
    Wert{"fahrgastkomfort1", Block::zaehler, 0x48, Typ::i32},
    Wert{"fahrscheinverkaufBewertung2", Block::zaehler, 0x4C, Typ::i32},
    Wert{"fahrscheinverkaufBewertung1", Block::zaehler, 0x50, Typ::i32},
    Wert{"fahrgastkomfort2", Block::zaehler, 0x54, Typ::i32},
    Wert{"ticketsVerkauft", Block::zaehler, 0x58, Typ::i32},
    Wert{"einnahmen", Block::zaehler, 0x5C, Typ::f32},
    Wert{"x", Block::position, 0x04, Typ::f32},
    Wert{"y", Block::position, 0x0C, Typ::f32},
    Wert{"zeile45", Block::position, 0x54, Typ::f32},
    Wert{"zeile47", Block::position, 0x5C, Typ::f32},
    Wert{"kachel", Block::position, 0x74, Typ::i32},
    Wert{"fahrplanaktivInt", Block::position, 0x65C, Typ::i32},
    Wert{"linie", Block::position, 0x660, Typ::i32},
    Wert{"umlauf", Block::position, 0x664, Typ::i32},
    Wert{"trip", Block::position, 0x668, Typ::i32},
    Wert{"pause", Block::pause, 0x0, Typ::u8},
    Wert{"freiesSpiel", Block::frei, 0x1DC, Typ::u8},
    Wert{"kollision1", Block::modul, 0x462801, Typ::u8},
    Wert{"kollision2", Block::modul, 0x462802, Typ::u8},
    Wert{"kollision3", Block::modul, 0x462803, Typ::u8},
    Wert{"kollision4", Block::modul, 0x462804, Typ::u8},
    Wert{"ruecksetz", Block::modul, 0x462819, Typ::u8},
};

}  // namespace

std::span<const Wert> alleWerte() { return kWerte; }

const Wert* wertFinden(std::string_view name) {
  for (const Wert& w : kWerte) {
    if (w.name == name) return &w;
  }
  return nullptr;
}

}  // namespace standin
