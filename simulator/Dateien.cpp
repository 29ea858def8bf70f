// The file thread's loop, and the driver record between the simulator and
// its file: the file side is files/, what goes into the simulator is here.
#include <chrono>
#include <cstdio>
#include <string>

#include "core/Datenmanager.h"
#include "core/Hinweise.h"
#include "core/Konsole.h"
#include "files/Fahrerakte.h"
#include "files/Kollisionsanfrage.h"
#include "platform/Fehler.h"
#include "platform/Prozesskennung.h"
#include "simulator/Feierabend.h"
#include "simulator/Memory.h"
#include "simulator/Orte.h"
#include "simulator/Steuerbefehle.h"
#include "simulator/Zaehlerblock.h"

namespace {
constexpr auto kDateiPause = std::chrono::seconds(3);
}  // namespace

void Memory::DateiLesenThread() {
  do {
    DateiLesenDurchgang();
  } while (!Feierabend::warten(kDateiPause));
}

void Memory::DateiLesenDurchgang() {
  // As the raw and the web front's "kollisionaus": the polling thread is
  // woken and switches collisions off at once.
  if (kollisionsanfrageAnnehmen(*dateien_))
    steuerbefehlAusfuehren(Steuerbefehl::KollisionenAus, Herkunft::NcDatei);
  // The notice of a record kept aside stays until the player has moved or
  // deleted that file; looked at only while it is shown.
  if (const auto beiseite = hinweisAngaben(Hinweisart::AkteUebersprungen))
    if (!beiseite->ort.empty() && !dateien_->lesen(beiseite->ort.c_str(), 0))
      hinweisAufheben(Hinweisart::AkteUebersprungen);
}

void Memory::FahrerakteSpeichern() {
  ablage_.speichern(*dateien_, fahrerakteAusStore());
  sicherung_.abloesen(*dateien_, ablage_);
}

void Memory::FahrerakteNachholen() {
  ablage_.nachholen(*dateien_);
  sicherung_.aufraeumen(*dateien_, ablage_);
}

void Memory::FahrerakteSichern(const FahrerakteWerte& werte) {
  if (!sicherungAn_ || prozessHandle == nullptr) return;
  const plattform::Prozesskennung simulator = plattform::kennungVon(*prozessHandle);
  if (schluss_)
    sicherung_.zumSchluss(*dateien_, ablage_, simulator, werte);
  else
    sicherung_.sichern(*dateien_, ablage_, simulator, werte, Sicherungsablage::Uhr::now());
}

void Memory::SicherungspunktPruefen() {
  if (sicherungAn_) sicherung_.pruefen(*dateien_, ablage_);
}

void Memory::FahrerakteLaden() {
  const AkteEmpfaenger empfaenger{prozessId,
                                  prozessHandle != nullptr ? prozessHandle->startmarke() : 0};
  const std::string meldung =
      ablage_.laden(*dateien_, empfaenger, [this](const FahrerakteDatei& akte) {
        const bool geschrieben = FahrerakteSchreiben(akte);
        if (geschrieben) wiederhergestellt_ = akte;
        return geschrieben;
      });
  if (!meldung.empty()) konsolenzeile(meldung);
  if (const auto u = ablage_.uebersprungenNehmen())
    hinweisSetzen(Hinweisart::AkteUebersprungen, Hinweisangaben::mit(u->beiseite, u->zeilen));
}

bool Memory::FahrerakteSchreiben(const FahrerakteDatei& akte) {
  // Only a counter block that is there can take the record: its root must
  // read without error and must not be 0, and the block itself must read.
  // (A write could reach a page the simulator has closed to every access;
  // the next read would fail, save the record and start over each pass.)
  const std::optional<std::uint32_t> wurzelOrt = adresseVon(orte::kZaehlerWurzel);
  std::uint32_t wurzel = 0;
  std::int32_t probe = 0;
  if (!wurzelOrt || !lesen(*wurzelOrt, &wurzel, sizeof wurzel) || wurzel == 0 ||
      !lesen(wurzel + orte::zaehler::kHaltestellen, &probe, sizeof probe))
    return false;
  plattform::letztenFehlerSetzen(0);
  bool alle = true;
  for (int zeile = 0; zeile < kFahrerakteZeilen; ++zeile) {
    if (!akte.zeilen[zeile]) continue;
    const FahrerakteEintrag& e = *akte.zeilen[zeile];
    const std::uint32_t versatz = kZaehlerVersatz[zeile];
    switch (kFahrerakte[zeile].art) {
      case Zaehlerart::Int:
        alle &= writeMemoryInt1Offset(orte::kZaehlerWurzel, versatz, e.ganz);
        break;
      case Zaehlerart::Float:
        alle &= writeMemoryFloat1Offset(orte::kZaehlerWurzel, versatz, static_cast<float>(e.zahl));
        break;
      case Zaehlerart::Double:
        alle &= writeMemoryDouble1Offset(orte::kZaehlerWurzel, versatz, e.zahl);
        break;
    }
  }
  // A root pointer that failed to read in between would have sent a value to
  // a stale place: that shows only in the error code.
  return alle && plattform::letzterFehler() == 0;
}
