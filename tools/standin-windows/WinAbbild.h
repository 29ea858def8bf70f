// The stand-in's image on Windows: places inside this program's own image
// "Omsi.exe" (based at 0x400000) and the block pages its pointers lead to,
// all below 4 GiB.
#pragma once

#include <array>
#include <memory>

#include "standin-gemeinsam/Abbild.h"

namespace standin {

// Owns the block pages and releases them when destroyed. Under Wine other
// processes can still read and write a PAGE_NOACCESS page (`gesperrt`).
// Main thread only.
class WinAbbild : public Abbild {
 public:
  // Checks that every module place lies in this image's writable array,
  // allocates the blocks at their fixed low addresses and sets the starting
  // values. Throws std::runtime_error naming what failed.
  WinAbbild();

 protected:
  void seiteAnlegen(Seite s) override;
  void seiteFreigeben(Seite s) override;
  void seiteSchuetzen(Seite s, bool zugaenglich) override;
  std::vector<std::span<const std::uint8_t>> modulBereiche() const override;

 private:
  struct Freigeber {
    void operator()(void* seite) const;
  };
  std::array<std::unique_ptr<void, Freigeber>, kSeitenAnzahl> seiten_;  // by Seite
};

}  // namespace standin
