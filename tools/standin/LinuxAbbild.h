// The stand-in's image on Linux: a file "Omsi.exe" mapped at the base, the
// block pages as anonymous mappings, and many small mappings around them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Abbildung.h"
#include "standin-gemeinsam/Abbild.h"

namespace standin {

// Owns every mapping it makes and unmaps them when destroyed. Main thread
// only.
class LinuxAbbild : public Abbild {
 public:
  // Creates the file `modulDatei` (which must not exist), maps it at `basis`
  // and sets up the blocks and filler mappings with their starting values.
  // Throws std::runtime_error naming what failed (e.g. the place is taken).
  LinuxAbbild(std::uint32_t basis, const std::string& modulDatei);

 protected:
  void seiteAnlegen(Seite s) override;
  void seiteFreigeben(Seite s) override;
  void seiteSchuetzen(Seite s, bool zugaenglich) override;
  std::vector<std::span<const std::uint8_t>> modulBereiche() const override;

 private:
  void modulAnlegen(const std::string& modulDatei);
  void fuellerAnlegen();

  Abbildung modul_;
  std::array<Abbildung, kSeitenAnzahl> seiten_;  // by Seite
  std::vector<Abbildung> fueller_;
};

}  // namespace standin
