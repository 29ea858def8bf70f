// One memory mapping of this process, unmapped exactly once.
#pragma once

#include <cstddef>
#include <cstdint>

namespace standin {

// Owns the range [adresse, adresse + laenge) and unmaps it when destroyed or
// freed. Movable, not copyable. Main thread only.
class Abbildung {
 public:
  Abbildung() = default;
  Abbildung(void* adresse, std::size_t laenge) : adresse_(adresse), laenge_(laenge) {}
  ~Abbildung() { freigeben(); }
  Abbildung(Abbildung&& andere) noexcept;
  Abbildung& operator=(Abbildung&& andere) noexcept;
  Abbildung(const Abbildung&) = delete;
  Abbildung& operator=(const Abbildung&) = delete;

  explicit operator bool() const { return adresse_ != nullptr; }
  std::uint8_t* daten() const { return static_cast<std::uint8_t*>(adresse_); }
  std::uint64_t adresse() const { return reinterpret_cast<std::uintptr_t>(adresse_); }
  std::size_t laenge() const { return laenge_; }
  void freigeben();

 private:
  void* adresse_ = nullptr;
  std::size_t laenge_ = 0;
};

// Maps `laenge` bytes of fresh zeroed memory at exactly `adresse` with
// protection `schutz` (PROT_* bits), or of file `fd` shared when fd >= 0.
// Returns an empty Abbildung when the place is taken or the kernel refuses;
// errno then says why. Never replaces an existing mapping.
Abbildung festAbbilden(std::uint64_t adresse, std::size_t laenge, int schutz, int fd = -1);

// Maps one page of fresh memory wherever the kernel likes. Empty on failure.
Abbildung freiAbbilden(std::size_t laenge, int schutz);

}  // namespace standin
