// A system handle owned by one object and closed exactly once, by its last
// owner: what every handle type of the backends is made of. `Art` names the
// handle's type (Wert), its value for none (kKeiner), which values are
// handles (gueltig) and how one is closed (schliessen, true on success).
// Move-only.
#pragma once

#include <utility>

namespace plattform::backend {

template <typename Art>
class Halter {
 public:
  using Wert = typename Art::Wert;

  Halter() = default;
  explicit Halter(Wert wert) : wert_(wert) {}
  ~Halter() { schliessen(); }
  Halter(Halter&& other) noexcept : wert_(std::exchange(other.wert_, Art::kKeiner)) {}
  Halter& operator=(Halter&& other) noexcept {
    if (this != &other) {
      schliessen();
      wert_ = std::exchange(other.wert_, Art::kKeiner);
    }
    return *this;
  }
  Halter(const Halter&) = delete;
  Halter& operator=(const Halter&) = delete;

  bool gueltig() const { return Art::gueltig(wert_); }
  Wert wert() const { return wert_; }
  // Closes now; true when there was nothing to close or closing succeeded.
  bool schliessen() {
    const Wert wert = std::exchange(wert_, Art::kKeiner);
    return !Art::gueltig(wert) || Art::schliessen(wert);
  }

 private:
  Wert wert_ = Art::kKeiner;
};

}  // namespace plattform::backend
