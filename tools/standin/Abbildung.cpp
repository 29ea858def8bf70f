#include "Abbildung.h"

#include <sys/mman.h>

#include <cerrno>
#include <utility>

namespace standin {

Abbildung::Abbildung(Abbildung&& andere) noexcept
    : adresse_(std::exchange(andere.adresse_, nullptr)),
      laenge_(std::exchange(andere.laenge_, 0)) {}

Abbildung& Abbildung::operator=(Abbildung&& andere) noexcept {
  if (this != &andere) {
    freigeben();
    adresse_ = std::exchange(andere.adresse_, nullptr);
    laenge_ = std::exchange(andere.laenge_, 0);
  }
  return *this;
}

void Abbildung::freigeben() {
  if (adresse_) munmap(adresse_, laenge_);
  adresse_ = nullptr;
  laenge_ = 0;
}

Abbildung festAbbilden(std::uint64_t adresse, std::size_t laenge, int schutz, int fd) {
  void* wunsch = reinterpret_cast<void*>(static_cast<std::uintptr_t>(adresse));
  const int art = MAP_FIXED_NOREPLACE | (fd >= 0 ? MAP_SHARED : MAP_PRIVATE | MAP_ANONYMOUS);
  void* p = mmap(wunsch, laenge, schutz, art, fd, 0);
  if (p == MAP_FAILED) return {};
  if (p != wunsch) {  // kernels before 4.17 take the flag as a mere hint
    munmap(p, laenge);
    errno = EEXIST;
    return {};
  }
  return Abbildung(p, laenge);
}

Abbildung freiAbbilden(std::size_t laenge, int schutz) {
  void* p = mmap(nullptr, laenge, schutz, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return {};
  return Abbildung(p, laenge);
}

}  // namespace standin
