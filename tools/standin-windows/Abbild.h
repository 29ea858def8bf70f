// The simulator's memory as our program sees it: places inside this
// program's own image "Omsi.exe" (based at 0x400000) and the blocks its
// pointers lead to, all below 4 GiB.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Werte.h"

namespace standin {

// States of the counter block, for testing how readers cope with losing it.
enum class Zaehler {
  lesbar,    // committed, root pointer leads to it
  unlesbar,  // there, but the root pointer leads to a page never allocated
  gesperrt,  // root pointer leads to it, but it is PAGE_NOACCESS (under Wine
             // other processes can still read and write it)
  weg,       // released; the root pointer still leads to where it was
};

// Owns the block pages and releases them when destroyed. Not copyable or
// movable. Main thread only.
class Abbild {
 public:
  // Checks that every module place lies in this image's writable array,
  // allocates the blocks at their fixed low addresses and sets the starting
  // values. Throws std::runtime_error naming what failed.
  Abbild();
  ~Abbild();
  Abbild(const Abbild&) = delete;
  Abbild& operator=(const Abbild&) = delete;

  std::uint32_t basis() const { return basis_; }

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
  // Writes `wert` into the root pointer of the counter block, as is.
  void zaehlerwurzel(std::uint32_t wert);

 private:
  std::uint8_t* modulOrt(std::uint32_t versatz) const;
  std::uint8_t* block(Block b) const;
  void zeigerSchreiben(std::uint32_t versatz, std::uint64_t ziel);
  void zaehlerLesbarMachen();
  void startwerteSetzen();

  std::uint32_t basis_ = 0;
  std::uint8_t* bereich_ = nullptr;  // where the block pages start
  Zaehler zustand_ = Zaehler::lesbar;
  std::array<std::uint8_t, 0x100> gesichert_{};  // counter bytes while `weg`
};

}  // namespace standin
