// The simulator's memory as our program sees it: the "Omsi.exe" image at its
// base and the blocks its pointers lead to, all below 4 GiB. What the places
// are, how values are read and written and what the counter block's states
// mean lives here once; each stand-in implements the pages for its operating
// system.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Werte.h"

namespace standin {

// States of the counter block, for testing how readers cope with losing it.
enum class Zaehler {
  lesbar,    // there, and the root pointer leads to it
  unlesbar,  // there, but the root pointer leads to a page that never exists
  gesperrt,  // the root pointer leads to it, but its page allows no access
  weg,       // its page is given back; the root pointer still leads to it
};

// The pages of the block area, each holding one block at an offset inside
// it (like heap objects). `loch` is never allocated.
enum class Seite : std::size_t { zaehler, position, pause, frei, freiInnen, loch };
inline constexpr std::size_t kSeitenAnzahl = 6;

// Not copyable or movable. Main thread only. An implementation allocates its
// image at the base, then calls einrichten() at the end of its constructor.
class Abbild {
 public:
  virtual ~Abbild() = default;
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
  // Throws std::runtime_error when its page cannot be allocated again.
  void zaehlerSetzen(Zaehler z);
  // Writes `ziel` into the root pointer of the counter block, as is.
  void zaehlerwurzel(std::uint32_t ziel);

  // A checksum (64-bit FNV-1a) over every byte of the image that a program
  // could reach at a module offset and of the block pages that can be read
  // now: it changes with any byte written there from outside, or through
  // set, so a test can tell that a program wrote nowhere at all.
  std::uint64_t pruefsumme() const;

 protected:
  // `basis`: where the image starts; its places from the lowest root pointer
  // to the last collision byte must be writable. `bereich`: where the block
  // area starts; `seitenAbstand`: how far apart its pages are.
  Abbild(std::uint32_t basis, std::uint64_t bereich, std::uint64_t seitenAbstand);

  // Allocates the blocks, writes the pointers to them and sets the starting
  // values. Throws what seiteAnlegen() throws; pages allocated before then
  // are the implementation's to give back when its constructor fails.
  void einrichten();
  std::uint64_t seitenAdresse(Seite s) const;

  // A fresh zeroed read-write page at exactly seitenAdresse(s), never
  // replacing anything there. Throws std::runtime_error naming the place.
  virtual void seiteAnlegen(Seite s) = 0;
  // Gives the page back: nobody can read it afterwards.
  virtual void seiteFreigeben(Seite s) = 0;
  // Read-write again, or no access at all.
  virtual void seiteSchuetzen(Seite s, bool zugaenglich) = 0;
  // The image's bytes that a checksum covers: every part of it that a
  // module offset of our program can reach and that this process can read.
  virtual std::vector<std::span<const std::uint8_t>> modulBereiche() const = 0;

 private:
  std::uint64_t blockAdresse(Seite s) const;
  std::uint8_t* blockBytes(Seite s) const;
  void zeigerSchreiben(std::uint32_t versatz, std::uint64_t ziel);
  void zaehlerLesbarMachen();
  void startwerteSetzen();

  std::uint32_t basis_;
  std::uint64_t bereich_;
  std::uint64_t seitenAbstand_;
  Zaehler zustand_ = Zaehler::lesbar;
  std::array<std::uint8_t, 0x100> gesichert_{};  // counter bytes while `weg`
};

}  // namespace standin
