#include "web/Wache.h"

namespace {

// How often the watch looks at the connections while there are any.
constexpr auto kWachtakt = std::chrono::milliseconds(250);

}  // namespace

Wache::Eintrag::Eintrag(Wache& wache, Bewacht* bewacht) : wache_(wache) {
  wache.alle_.push_front(bewacht);
  platz_ = wache.alle_.begin();
  if (!wache.laeuft_) {
    wache.laeuft_ = true;
    wache.wachen();
  }
}

Wache::Eintrag::~Eintrag() { wache_.alle_.erase(platz_); }

// Stops while no connection is open: an idle server makes no wake-ups.
void Wache::wachen() {
  wecker_.expires_after(kWachtakt);
  wecker_.async_wait([this](boost::system::error_code fehler) {
    if (fehler) return;
    const Uhr::time_point jetzt = Uhr::now();
    // A connection the look ends stays in the list until its last handler
    // has run; the look never destroys one.
    for (Bewacht* bewacht : alle_) bewacht->pruefen(jetzt);
    if (alle_.empty()) {
      laeuft_ = false;
      return;
    }
    wachen();
  });
}
