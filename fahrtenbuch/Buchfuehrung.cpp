#include "fahrtenbuch/Buchfuehrung.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

bool laufend(int zeile) { return kFahrerakte[zeile].weise == Zaehlweise::Laufend; }

bool gleicheFahrt(const Fahrtstelle& a, const Fahrtstelle& b) {
  return a.linie == b.linie && a.umlauf == b.umlauf && a.trip == b.trip;
}

const int kHaltestellen = fahrerakteZeile("haltestellen");
const int kZuSpaet = fahrerakteZeile("haltestellenzuSpaet");
const int kZuFrueh = fahrerakteZeile("haltestellenzuFrueh");

// Closer than this the bus has not moved: the simulator's position of a
// bus at a stand may tremble a little.
constexpr double kStillstand = 0.5;

bool gleicherOrt(float x, float y, std::int32_t kachel, const Fahrtstelle& s) {
  return kachel == s.kachel && std::hypot(double{x} - s.x, double{y} - s.y) < kStillstand;
}

Fahrtschluessel schluesselVon(const Fahrt& f) { return {f.sitzung, f.beginn}; }

std::int64_t wuchs(const FahrerakteWerte& alt, const FahrerakteWerte& neu, int zeile) {
  return std::max<std::int64_t>(0, static_cast<std::int64_t>(neu[zeile] - alt[zeile]));
}

struct Unfallzeile {
  int zeile;
  Ereignisart art;
};
const Unfallzeile kUnfaelle[] = {
    {fahrerakteZeile("unfaelle"), Ereignisart::unfall},
    {fahrerakteZeile("fahrerflucht"), Ereignisart::fahrerflucht},
    {fahrerakteZeile("schwereUnfaelle"), Ereignisart::schwererUnfall},
    {fahrerakteZeile("verletzteFussgaenger"), Ereignisart::verletzterFussgaenger},
};

Ereignisart befehlsart(Steuerbefehl befehl) {
  switch (befehl) {
    case Steuerbefehl::Pausieren:
      return Ereignisart::pause;
    case Steuerbefehl::Fortsetzen:
      return Ereignisart::fortsetzen;
    case Steuerbefehl::KollisionenAus:
      return Ereignisart::kollisionenAus;
    case Steuerbefehl::FreiesSpiel:
      return Ereignisart::freiesSpiel;
    case Steuerbefehl::Fokussieren:
      break;
  }
  return Ereignisart::fokus;
}

// Which events are one kind for merging: the kind and, for a command, its
// source.
std::pair<int, int> sorte(const Ereignis& e) {
  return {static_cast<int>(e.art), e.herkunft ? static_cast<int>(*e.herkunft) : -1};
}

const char* zahlText(double wert) {
  if (std::isnan(wert)) return "nan";
  return wert > 0 ? "inf" : "-inf";
}

using namespace std::chrono_literals;

}  // namespace

bool akteZurueck(const FahrerakteWerte& alt, const FahrerakteWerte& neu) {
  for (int zeile = 0; zeile < kFahrerakteZeilen; ++zeile)
    if (laufend(zeile) && neu[zeile] < alt[zeile]) return true;
  return false;
}

bool unfallDazu(const FahrerakteWerte& alt, const FahrerakteWerte& neu) {
  for (const Unfallzeile& u : kUnfaelle)
    if (neu[u.zeile] > alt[u.zeile]) return true;
  return false;
}

const char* sitzungsendeText(Sitzungsende ende) {
  switch (ende) {
    case Sitzungsende::geschlossen:
      return "closed";
    case Sitzungsende::verschwunden:
      return "gone";
    case Sitzungsende::serverEnde:
      break;
  }
  return "server_ended";
}

const char* fahrtendeText(Fahrtende ende) {
  switch (ende) {
    case Fahrtende::gewechselt:
      return "changed";
    case Fahrtende::neueFahrt:
      return "new_drive";
    case Fahrtende::sitzungEnde:
      return "session_ended";
    case Fahrtende::serverEnde:
      return "server_ended";
    case Fahrtende::unerwartet:
      break;
  }
  return "unexpected";
}

const char* ereignisartText(Ereignisart art) {
  switch (art) {
    case Ereignisart::unfall:
      return "accident";
    case Ereignisart::fahrerflucht:
      return "hit_and_run";
    case Ereignisart::schwererUnfall:
      return "serious_accident";
    case Ereignisart::verletzterFussgaenger:
      return "injured_pedestrian";
    case Ereignisart::pause:
      return "pause";
    case Ereignisart::fortsetzen:
      return "resume";
    case Ereignisart::kollisionenAus:
      return "collisions_off";
    case Ereignisart::freiesSpiel:
      return "free_play";
    case Ereignisart::fokus:
      break;
  }
  return "focus";
}

const char* herkunftText(Herkunft herkunft) {
  switch (herkunft) {
    case Herkunft::Port4041:
      return "port_4041";
    case Herkunft::Web:
      return "web";
    case Herkunft::NcDatei:
      break;
  }
  return "nc_file";
}

bool Fahrt::gefahren() const {
  if (!anfang || !jetzt) return false;
  for (int zeile = 0; zeile < kFahrerakteZeilen; ++zeile)
    if (laufend(zeile) && (*jetzt)[zeile] != (*anfang)[zeile]) return true;
  return false;
}

FahrerakteWerte Fahrt::zuwachs() const {
  FahrerakteWerte mehr{};
  if (!anfang || !jetzt) return mehr;
  for (int zeile = 0; zeile < kFahrerakteZeilen; ++zeile)
    if (laufend(zeile)) mehr[zeile] = (*jetzt)[zeile] - (*anfang)[zeile];
  return mehr;
}

Buchfuehrung::Buchfuehrung(std::string systemlauf, std::string schluesselAnfang)
    : systemlauf_(std::move(systemlauf)), schluesselAnfang_(std::move(schluesselAnfang)) {}

void Buchfuehrung::aufnehmen(const Durchgangsbericht& b) {
  if (!b.angebunden) {
    if (sitzung_) sitzungBeenden(letzteZeit_, Sitzungsende::geschlossen);
    return;
  }
  Sitzungskennung kennung{b.prozessId, b.startmarke, systemlauf_};
  // Another simulator without a pass between them: the first one has gone.
  if (sitzung_ && !(sitzung_->kennung == kennung))
    sitzungBeenden(letzteZeit_, Sitzungsende::geschlossen);
  if (!sitzung_) sitzungBeginnen(std::move(kennung), b.zeit);
  sitzung_->letztesMal = letzteZeit_ = b.zeit;
  if (laufend_) laufend_->stand = b.zeit;
  std::optional<Fahrtstelle> stelle = b.stelle;
  if (stelle) {
    endlichMachen(*stelle);
    letzteStelle_ = *stelle;
  }
  // A record restored in this pass is where the counts start: a trip begun
  // now counts from it, and what the simulator counted between the restore
  // and the read was driven in it.
  if (b.wiederhergestellt && b.akte) {
    FahrerakteWerte wieder = *b.wiederhergestellt;
    endlichMachen(wieder);
    akteAufnehmen(b.zeit, wieder);
    if (stelle && !laufend_) fahrtBeginnen(b.zeit, *stelle);
  }
  // The record first: what it gained since the last pass was gained in the
  // trip driven until now, even when this pass sees the next one.
  if (b.akte) {
    FahrerakteWerte akte = *b.akte;
    endlichMachen(akte);
    akteAufnehmen(b.zeit, akte);
  }
  if (stelle) {
    if (laufend_ && !gleicheFahrt(laufend_->anfangsstelle, *stelle))
      fahrtBeenden(Fahrtende::gewechselt);
    if (!laufend_) fahrtBeginnen(b.zeit, *stelle);
    laufend_->endstelle = *stelle;
    spurAufnehmen(b.zeit, *stelle);
  }
  if (b.schluss) sitzungBeenden(b.zeit, Sitzungsende::serverEnde);
}

// A value that is no number never reaches the file (whose columns refuse
// it, or hold it as nothing) nor a difference: the line keeps its last
// finite value.
void Buchfuehrung::endlichMachen(FahrerakteWerte& akte) {
  for (int zeile = 0; zeile < kFahrerakteZeilen; ++zeile)
    endlich(akte[zeile], letzteAkte_ ? (*letzteAkte_)[zeile] : 0.0,
            kFahrerakte[zeile].schluessel.data(), zeile);
}

void Buchfuehrung::endlichMachen(Fahrtstelle& stelle) {
  endlich(stelle.x, letzteStelle_ ? letzteStelle_->x : 0.0f, "position x", kFahrerakteZeilen);
  endlich(stelle.y, letzteStelle_ ? letzteStelle_->y : 0.0f, "position y", kFahrerakteZeilen + 1);
}

void Buchfuehrung::endlich(float& wert, float vorher, const char* name, int bit) {
  double d = wert;
  endlich(d, vorher, name, bit);
  wert = static_cast<float>(d);
}

void Buchfuehrung::endlich(double& wert, double vorher, const char* name, int bit) {
  if (std::isfinite(wert)) return;
  const std::uint32_t maske = 1u << bit;
  if ((unendlichGesagt_ & maske) == 0) {
    unendlichGesagt_ |= maske;
    hinweise_.push_back(std::string(name) + " read as " + zahlText(wert) +
                        ", no finite number: its last finite value is kept in this session");
  }
  wert = vorher;
}

std::vector<std::string> Buchfuehrung::hinweiseNehmen() {
  std::vector<std::string> h;
  h.swap(hinweise_);
  return h;
}

void Buchfuehrung::akteAufnehmen(Zeitpunkt zeit, const FahrerakteWerte& akte) {
  const bool neueFahrt = letzteAkte_ && akteZurueck(*letzteAkte_, akte);
  if (letzteAkte_ && !neueFahrt) {
    for (const Unfallzeile& u : kUnfaelle) {
      const double mehr = akte[u.zeile] - (*letzteAkte_)[u.zeile];
      if (mehr <= 0) continue;
      Ereignis e;
      e.zeit = zeit;
      e.art = u.art;
      e.stand = static_cast<std::int64_t>(akte[u.zeile]);
      e.zuwachs = static_cast<std::int64_t>(mehr);
      if (!zusammenfassen(e, 0)) ereignis(std::move(e));
    }
  }
  // Stops served in this pass, in the trip driven until now.
  if (letzteAkte_ && !neueFahrt && laufend_) {
    const std::int64_t bedient = wuchs(*letzteAkte_, akte, kHaltestellen);
    if (bedient > 0)
      halte_.push_back({schluesselVon(*laufend_), zeit, bedient,
                        wuchs(*letzteAkte_, akte, kZuSpaet), wuchs(*letzteAkte_, akte, kZuFrueh),
                        letzteStelle_});
  }
  letzteAkte_ = akte;
  // The trip driven until now ends with the record it had; a new one begins
  // with this one, on the same line, block and trip. No count goes back
  // within a trip.
  if (neueFahrt && laufend_) {
    const Fahrtstelle stelle = laufend_->endstelle;
    fahrtBeenden(Fahrtende::neueFahrt);
    fahrtBeginnen(zeit, stelle);
  }
  if (!laufend_) return;
  if (!laufend_->anfang) laufend_->anfang = akte;
  if (laufend_->jetzt != akte) {
    laufend_->jetzt = akte;
    laufendGeaendert_ = true;
  }
}

// A point at the trip's start, then at most every kSpurAbstand while the
// bus moves, and once where it comes to a stand.
void Buchfuehrung::spurAufnehmen(Zeitpunkt zeit, const Fahrtstelle& stelle) {
  // A position that is no number draws nothing.
  if (!std::isfinite(stelle.x) || !std::isfinite(stelle.y)) return;
  const bool steht = vorigeStelle_ &&
                     gleicherOrt(vorigeStelle_->x, vorigeStelle_->y, vorigeStelle_->kachel, stelle);
  vorigeStelle_ = stelle;
  const Fahrtschluessel fahrt = schluesselVon(*laufend_);
  if (letzterPunkt_ && !(letzterPunkt_->fahrt == fahrt)) letzterPunkt_.reset();
  if (letzterPunkt_) {
    if (gleicherOrt(letzterPunkt_->x, letzterPunkt_->y, letzterPunkt_->kachel, stelle)) return;
    if (!steht && zeit - letzterPunkt_->zeit < kSpurAbstand) return;
  }
  letzterPunkt_ = Spurpunkt{fahrt, zeit, stelle.x, stelle.y, stelle.kachel};
  spur_.push_back(*letzterPunkt_);
}

void Buchfuehrung::befehl(Steuerbefehl befehl, Herkunft herkunft, Zeitpunkt zeit,
                          std::int64_t anzahl) {
  Ereignis e;
  e.zeit = zeit;
  e.art = befehlsart(befehl);
  e.herkunft = herkunft;
  e.stand = anzahl;
  if (sitzung_) e.sitzung = sitzung_->kennung;
  if (laufend_) e.fahrtBeginn = laufend_->beginn;
  const auto k = sorte(e);
  const auto zeile = befehlszeilen_.find(k);
  const bool wiederholt = zeile != befehlszeilen_.end() && zeile->second.sitzung == e.sitzung &&
                          zeile->second.fahrtBeginn == e.fahrtBeginn &&
                          zeit >= zeile->second.zeit && zeit - zeile->second.zeit < 1s;
  if (wiederholt) {
    Ereignis& z = zeile->second;
    *z.stand += anzahl;
    if (zeit - zusammengefasstGesagt_ >= 1min) {
      zusammengefasstGesagt_ = zeit;
      hinweise_.push_back(std::string(ereignisartText(e.art)) + " from " + herkunftText(herkunft) +
                          " repeated within a second: repeats are counted in one row (" +
                          std::to_string(*z.stand) + " now)");
    }
    const auto w = wartend_.find(k);
    if (w != wartend_.end() && ereignisse_[w->second].schluessel == z.schluessel)
      ereignisse_[w->second].stand = z.stand;
    else
      ereignisseMerken(z);
    return;
  }
  if (Ereignis* ziel = zusammenfassen(e, anzahl)) {
    befehlszeilen_[k] = *ziel;
    return;
  }
  ereignis(std::move(e));
  befehlszeilen_[k] = ereignisse_.back();
}

void Buchfuehrung::ereignis(Ereignis e) {
  e.schluessel = schluesselAnfang_ + "-" + std::to_string(naechsterSchluessel_++);
  if (sitzung_) e.sitzung = sitzung_->kennung;
  if (laufend_) e.fahrtBeginn = laufend_->beginn;
  e.ort = letzteStelle_;
  ereignisseMerken(std::move(e));
}

void Buchfuehrung::ereignisseMerken(Ereignis e) {
  wartend_[sorte(e)] = ereignisse_.size();
  ereignisse_.push_back(std::move(e));
}

// Once as many events wait as may, the newest waiting one of the same kind
// takes the count of `e` (a command) or its increase (an accident).
Ereignis* Buchfuehrung::zusammenfassen(const Ereignis& e, std::int64_t anzahl) {
  if (ereignisse_.size() < kHoechstensWartend) return nullptr;
  const auto w = wartend_.find(sorte(e));
  if (w == wartend_.end()) return nullptr;
  if (!ereignisseVoll_) {
    ereignisseVoll_ = true;
    hinweise_.push_back(std::to_string(ereignisse_.size()) +
                        " events wait to be written: each further command and accident is "
                        "counted in the newest waiting row of its kind until they are");
  }
  Ereignis& ziel = ereignisse_[w->second];
  if (e.herkunft) {
    *ziel.stand += anzahl;
  } else {
    ziel.stand = e.stand;
    ziel.zuwachs = ziel.zuwachs.value_or(0) + e.zuwachs.value_or(0);
  }
  return &ziel;
}

void Buchfuehrung::sitzungBeginnen(Sitzungskennung kennung, Zeitpunkt zeit) {
  sitzung_ = Sitzung{std::move(kennung), zeit, zeit, std::nullopt};
  sitzungNeu_ = true;
  letzteAkte_.reset();
  letzteStelle_.reset();
  vorigeStelle_.reset();
  unendlichGesagt_ = 0;
}

void Buchfuehrung::sitzungBeenden(Zeitpunkt zeit, Sitzungsende wie) {
  if (laufend_)
    fahrtBeenden(wie == Sitzungsende::serverEnde ? Fahrtende::serverEnde : Fahrtende::sitzungEnde);
  sitzung_->letztesMal = zeit;
  sitzung_->ende = wie;
  beendeteSitzungen_.push_back(std::move(*sitzung_));
  sitzung_.reset();
  sitzungNeu_ = false;
  letzteAkte_.reset();
  letzteStelle_.reset();
}

void Buchfuehrung::fahrtBeginnen(Zeitpunkt zeit, const Fahrtstelle& stelle) {
  Fahrt f;
  f.sitzung = sitzung_->kennung;
  f.beginn = f.stand = zeit;
  f.anfangsstelle = f.endstelle = stelle;
  // The record as it stands: the end of the trip before, if there was one.
  f.anfang = f.jetzt = letzteAkte_;
  laufend_ = std::move(f);
  laufendGeaendert_ = false;
}

void Buchfuehrung::fahrtBeenden(Fahrtende wie) {
  laufend_->ende = wie;
  // A trip on which nothing was counted was never driven: a moment on the
  // way from one trip to the next, or a menu.
  if (laufend_->gefahren()) {
    beendeteFahrten_.push_back(std::move(*laufend_));
  } else {
    const Fahrtschluessel f = schluesselVon(*laufend_);
    std::erase_if(halte_, [&](const Halt& h) { return h.fahrt == f; });
    std::erase_if(spur_, [&](const Spurpunkt& p) { return p.fahrt == f; });
  }
  laufend_.reset();
  laufendGeaendert_ = false;
  fahrtenBegrenzen();
}

void Buchfuehrung::fahrtenBegrenzen() {
  if (beendeteFahrten_.size() <= kHoechstensWartend) return;
  const Fahrtschluessel f = schluesselVon(beendeteFahrten_.front());
  std::erase_if(halte_, [&](const Halt& h) { return h.fahrt == f; });
  std::erase_if(spur_, [&](const Spurpunkt& p) { return p.fahrt == f; });
  beendeteFahrten_.erase(beendeteFahrten_.begin());
  if (fahrtenFallengelassen_++ == 0)
    hinweise_.push_back(std::to_string(kHoechstensWartend) +
                        " ended trips wait to be written: the oldest is dropped for each one "
                        "more until they are");
}

bool Buchfuehrung::dringend() const {
  return sitzungNeu_ || !beendeteSitzungen_.empty() || !beendeteFahrten_.empty() ||
         !ereignisse_.empty();
}

bool Buchfuehrung::laufendeGeaendert() const {
  return laufend_ && laufendGeaendert_ && laufend_->gefahren();
}

Aenderungen Buchfuehrung::ausstehend(bool mitLaufender) const {
  Aenderungen a;
  a.sitzungen = beendeteSitzungen_;
  if (sitzung_) a.sitzungen.push_back(*sitzung_);
  a.fahrten = beendeteFahrten_;
  if (mitLaufender && laufend_ && laufend_->gefahren()) a.fahrten.push_back(*laufend_);
  a.ereignisse = ereignisse_;
  for (const Halt& h : halte_)
    if (mitGeschrieben(h.fahrt, mitLaufender)) a.halte.push_back(h);
  for (const Spurpunkt& p : spur_)
    if (mitGeschrieben(p.fahrt, mitLaufender)) a.spur.push_back(p);
  return a;
}

bool Buchfuehrung::mitGeschrieben(const Fahrtschluessel& f, bool mitLaufender) const {
  if (!laufend_ || !(schluesselVon(*laufend_) == f)) return true;
  return mitLaufender && laufend_->gefahren();
}

void Buchfuehrung::geschrieben(bool mitLaufender) {
  beendeteSitzungen_.clear();
  beendeteFahrten_.clear();
  ereignisse_.clear();
  std::erase_if(halte_, [&](const Halt& h) { return mitGeschrieben(h.fahrt, mitLaufender); });
  std::erase_if(spur_, [&](const Spurpunkt& p) { return mitGeschrieben(p.fahrt, mitLaufender); });
  wartend_.clear();
  ereignisseVoll_ = false;
  fahrtenFallengelassen_ = 0;
  sitzungNeu_ = false;
  if (mitLaufender) laufendGeaendert_ = false;
}

void Buchfuehrung::verwerfen() {
  geschrieben(true);
  halte_.clear();
  spur_.clear();
}
