#include "files/Sicherungsablage.h"

#include <cstring>
#include <string>

#include "files/Beiseite.h"

namespace {

// A checkpoint is a few hundred bytes; a longer file is no checkpoint.
constexpr std::size_t kHoechstensLesen = 4096;

// Bit for bit, so that a NaN equals itself and costs no write per pass.
bool gleich(const FahrerakteWerte& a, const FahrerakteWerte& b) {
  return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

}  // namespace

void Sicherungsablage::sichern(plattform::Dateisystem& dateien, const Fahrerakteablage& akte,
                               const plattform::Prozesskennung& simulator,
                               const FahrerakteWerte& werte, Uhr::time_point jetzt) {
  if (stand_ == Stand::ungelesen) einlesen(dateien);
  const bool keinHalt = werte[0] <= 0;
  const bool aufPlatte = keinHalt ? stand_ == Stand::keiner
                                  : stand_ == Stand::vorhanden && punkt_.simulator == simulator &&
                                        gleich(punkt_.werte, werte);
  if (aufPlatte) return;
  if (versucht_ && jetzt - letzterVersuch_ < kAbstand) return;
  // Written now, the checkpoint would be newer than that file or record,
  // and could be restored in its place after a crash.
  if (akte.ausstehend() || akte.dateiLiegt()) return;
  versucht_ = true;
  letzterVersuch_ = jetzt;
  if (stand_ == Stand::defekt) {
    if (!beiseitelegen(dateien)) return;
    stand_ = Stand::keiner;
  }
  if (!keinHalt) {
    schreiben(dateien, {simulator, werte});
  } else if (stand_ != Stand::keiner &&
             (dateien.loeschen(kDatei) || !dateien.lesen(kDatei, 0).has_value())) {
    stand_ = Stand::keiner;
  }
}

void Sicherungsablage::zumSchluss(plattform::Dateisystem& dateien, const Fahrerakteablage& akte,
                                  const plattform::Prozesskennung& simulator,
                                  const FahrerakteWerte& werte) {
  versucht_ = false;
  sichern(dateien, akte, simulator, werte, Uhr::now());
}

void Sicherungsablage::abloesen(plattform::Dateisystem& dateien, const Fahrerakteablage& akte) {
  // Only a checkpoint this loop wrote holds a record older than the one it
  // just handed over; one found at start-up may be all there is of its
  // simulator's drive, and pruefen() looks after it.
  if (stand_ == Stand::vorhanden && eigener_) stand_ = Stand::abgeloest;
  aufraeumen(dateien, akte);
}

void Sicherungsablage::aufraeumen(plattform::Dateisystem& dateien, const Fahrerakteablage& akte) {
  // A record still waiting for the disk would die with the server: until it
  // is there, the checkpoint is all a crash would leave.
  if (stand_ != Stand::abgeloest || akte.ausstehend()) return;
  if (dateien.loeschen(kDatei) || !dateien.lesen(kDatei, 0).has_value()) stand_ = Stand::keiner;
}

void Sicherungsablage::pruefen(plattform::Dateisystem& dateien, Fahrerakteablage& akte) {
  if (stand_ == Stand::ungelesen || stand_ == Stand::defekt) einlesen(dateien);
  if (stand_ != Stand::vorhanden) return;
  // A simulator that still runs, or may, holds newer counters of its own.
  if (plattform::prozessLage(punkt_.simulator) != plattform::Prozesslage::beendet) return;
  // It went while no server watched. Its record is the one to restore,
  // unless a newer one is there already (see the header).
  const bool neuere = akte.ausstehend() || akte.dateiPruefen(dateien);
  if (!neuere && !akte.uebernehmen(dateien, punkt_.werte)) return;
  stand_ = Stand::abgeloest;
  aufraeumen(dateien, akte);
}

void Sicherungsablage::einlesen(plattform::Dateisystem& dateien) {
  eigener_ = false;
  const std::optional<std::string> inhalt = dateien.lesen(kDatei, kHoechstensLesen + 1);
  if (!inhalt) {
    stand_ = Stand::keiner;
  } else if (std::optional<Sicherungspunkt> punkt = sicherungspunktLesen(*inhalt)) {
    punkt_ = std::move(*punkt);
    stand_ = Stand::vorhanden;
  } else {
    stand_ = beiseitelegen(dateien) ? Stand::keiner : Stand::defekt;
  }
}

bool Sicherungsablage::beiseitelegen(plattform::Dateisystem& dateien) {
  return ::beiseitelegen(dateien, kDatei, kBeiseite).has_value();
}

bool Sicherungsablage::schreiben(plattform::Dateisystem& dateien, const Sicherungspunkt& neu) {
  if (!dateien.ersetzen(kDatei, sicherungspunktText(neu))) return false;
  punkt_ = neu;
  stand_ = Stand::vorhanden;
  eigener_ = true;
  return true;
}
