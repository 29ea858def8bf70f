#include "web/Zulassung.h"

#include <utility>

Zulassung::Karte::Karte(Karte&& andere) noexcept
    : zulassung_(std::exchange(andere.zulassung_, nullptr)),
      adresse_(andere.adresse_),
      eigen_(andere.eigen_) {}

Zulassung::Karte& Zulassung::Karte::operator=(Karte&& andere) noexcept {
  if (this != &andere) {
    zurueck();
    zulassung_ = std::exchange(andere.zulassung_, nullptr);
    adresse_ = andere.adresse_;
    eigen_ = andere.eigen_;
  }
  return *this;
}

Zulassung::Karte::~Karte() { zurueck(); }

void Zulassung::Karte::zurueck() {
  if (zulassung_ != nullptr) std::exchange(zulassung_, nullptr)->geben(adresse_, eigen_);
}

Zulassung::Karte Zulassung::nehmen(const boost::asio::ip::address& adresse, bool eigen) {
  if (eigen) {
    if (eigene_ + fremde_ >= grenzen_.insgesamt) return Karte();
    ++eigene_;
    return Karte(this, adresse, true);
  }
  if (fremde_ + grenzen_.vorbehalt >= grenzen_.insgesamt) return Karte();
  std::size_t& anzahl = jeAdresse_[adresse];
  if (anzahl >= grenzen_.jeAdresse) return Karte();
  ++anzahl;
  ++fremde_;
  return Karte(this, adresse, false);
}

void Zulassung::geben(const boost::asio::ip::address& adresse, bool eigen) {
  if (eigen) {
    --eigene_;
    return;
  }
  --fremde_;
  const auto stelle = jeAdresse_.find(adresse);
  if (--stelle->second == 0) jeAdresse_.erase(stelle);
}
