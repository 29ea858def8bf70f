// The simulator's memory as our program sees it: the "Omsi.exe" image, the
// blocks its pointers lead to, and many small mappings around it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Abbildung.h"
#include "Werte.h"

namespace standin {

// States of the counter block, for testing how readers cope with losing it.
enum class Zaehler {
  lesbar,    // mapped, root pointer leads to it
  unlesbar,  // mapped, but the root pointer leads to an unmapped page
  gesperrt,  // root pointer leads to it, but it is PROT_NONE
  weg,       // unmapped; the root pointer still leads to where it was
};

// Owns every mapping it makes and unmaps them when destroyed. Not copyable
// or movable. Main thread only.
class Abbild {
 public:
  // Creates the file `modulDatei` (which must not exist), maps it at `basis`
  // and sets up the blocks and filler mappings with their starting values.
  // Throws std::runtime_error naming what failed (e.g. the place is taken).
  Abbild(std::uint32_t basis, const std::string& modulDatei);
  Abbild(const Abbild&) = delete;
  Abbild& operator=(const Abbild&) = delete;

  std::uint32_t basis() const { return basis_; }
  std::size_t fuellAnzahl() const { return fueller_.size(); }
  std::size_t fuellUnterBasis() const { return unterBasis_; }

  // Address of the value's bytes, or nothing while its block is unavailable.
  std::optional<std::uint64_t> adresse(const Wert& w) const;
  // The value as text (floats round-trip exactly), or nothing while its
  // block is unavailable.
  std::optional<std::string> lesen(const Wert& w) const;
  // Parses `text` for the value's type and stores it. False when the text
  // does not fit the type or the block is unavailable; nothing then changes.
  bool schreiben(const Wert& w, std::string_view text);
  // Numeric access for the drive mode; same availability rules.
  std::optional<double> zahl(const Wert& w) const;
  void setzeZahl(const Wert& w, double wert);

  Zaehler zaehler() const { return zustand_; }
  // Moves the counter block into state `z`; values survive every change.
  void zaehlerSetzen(Zaehler z);
  // Writes `ziel` into the root pointer of the counter block, as is.
  void zaehlerwurzel(std::uint32_t ziel);

 private:
  void modulAnlegen(const std::string& modulDatei);
  void bloeckeAnlegen();
  void fuellerAnlegen();
  void startwerteSetzen();
  void zeigerSchreiben(std::uint32_t versatz, std::uint64_t ziel);
  void zaehlerLesbarMachen();
  std::uint8_t* block(Block b) const;

  std::uint32_t basis_;
  std::uint64_t bereich_ = 0;  // where the blocks live, below 4 GiB
  Abbildung modul_;
  Abbildung zaehler_, position_, pause_, frei_, freiInnen_;
  Zaehler zustand_ = Zaehler::lesbar;
  std::array<std::uint8_t, 0x100> gesichert_{};  // counter bytes while `weg`
  std::vector<Abbildung> fueller_;
  std::size_t unterBasis_ = 0;
};

}  // namespace standin
