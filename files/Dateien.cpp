// The file thread (collision-off requests through the marker files "nc" and
// "ncc") and the driver record's save and restore through "savePlugin.cfg".
// All names are relative to the working directory.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "core/Datenmanager.h"
#include "files/Fahrerakte.h"
#include "platform/Datei.h"
#include "platform/Fehler.h"
#include "simulator/Memory.h"
#include "simulator/Orte.h"

namespace {
constexpr char kAnfrage[] = "nc";
constexpr char kQuittung[] = "ncc";
constexpr char kFahrerakteDatei[] = "savePlugin.cfg";
constexpr auto kDateiPause = std::chrono::seconds(3);
// A save that fails is tried again for this long before the record is kept
// as pending: a reader, a virus scan, the search indexer or a cloud client
// holds the file for a moment, and a full disk may just have been cleared.
constexpr auto kSpeicherFrist = std::chrono::seconds(2);
constexpr auto kSpeicherPause = std::chrono::milliseconds(100);
}  // namespace

void Memory::DateiLesenThread() {
  for (;;) {
    DateiLesenDurchgang();
    std::this_thread::sleep_for(kDateiPause);
  }
}

void Memory::DateiLesenDurchgang() {
  std::FILE* anfrage = std::fopen(kAnfrage, "r");
  if (anfrage == nullptr) return;
  std::fclose(anfrage);
  std::remove(kAnfrage);
  std::FILE* quittung = std::fopen(kQuittung, "w");
  Datenmanager::setKollisionAus(true);
  if (quittung != nullptr) std::fclose(quittung);
}

namespace {

// The first `hoechstens` lines of the record file, each with its LF, or
// nothing when the file cannot be opened.
std::optional<std::string> dateiZeilen(int hoechstens) {
  std::ifstream datei(kFahrerakteDatei, std::ios::binary);
  if (!datei) return std::nullopt;
  std::string inhalt;
  std::string zeile;
  for (int n = 0; n < hoechstens && std::getline(datei, zeile); ++n) {
    inhalt += zeile;
    inhalt += '\n';
  }
  return inhalt;
}

}  // namespace

void Memory::FahrerakteSpeichern() {
  if (Datenmanager::getHaltestellen() <= 0) return;
  std::string text = fahrerakteText(fahrerakteAusStore());
  // While the counters stay unreadable every pass saves; a record that is
  // pending already is tried again at the start of each pass, and one the
  // file already holds is not written (and flushed to disk) again.
  if (ausstehend_ == text) return;
  if (dateiZeilen(kFahrerakteZeilen + 1) == text + '\n') {
    ausstehend_.reset();
    return;
  }
  // A newer record replaces a pending older one.
  ausstehend_ = std::move(text);
  AusstehendeSpeichern(kSpeicherFrist);
}

void Memory::FahrerakteNachholen() {
  if (ausstehend_) AusstehendeSpeichern(std::chrono::milliseconds(0));
}

// Writes the pending record, trying again for `frist`. A failed attempt
// leaves the previous file whole; there is nobody to tell.
void Memory::AusstehendeSpeichern(std::chrono::milliseconds frist) {
  const auto ende = std::chrono::steady_clock::now() + frist;
  while (!plattform::dateiErsetzen(kFahrerakteDatei, *ausstehend_)) {
    if (std::chrono::steady_clock::now() + kSpeicherPause > ende) return;
    std::this_thread::sleep_for(kSpeicherPause);
  }
  ausstehend_.reset();
}

void Memory::FahrerakteLaden() {
  if (ausstehend_) return AusstehendeLaden();
  const std::optional<std::string> inhalt = dateiZeilen(kFahrerakteZeilen);
  if (!inhalt) return;
  const std::uint64_t marke = prozessHandle != nullptr ? prozessHandle->startmarke() : 0;
  const bool schonGeschrieben = marke != 0 && *inhalt == wiederhergestellt_ &&
                                prozessId == wiederhergestelltId_ &&
                                marke == wiederhergestelltMarke_;
  // Already in this simulator: only the deletion is tried again, so that the
  // file goes once the directory lets it and no later start writes it over
  // newer counters.
  if (schonGeschrieben) {
    if (std::remove(kFahrerakteDatei) == 0) wiederhergestellt_.clear();
    return;
  }
  // The file goes only once every value it holds is in the simulator;
  // otherwise it stays and the next attached pass tries again.
  if (!FahrerakteSchreiben(fahrerakteLesen(*inhalt))) return;
  // It could not be deleted: the simulator has the record, and writing it
  // again on every pass would freeze the live counters at the saved values.
  if (std::remove(kFahrerakteDatei) != 0) AlsGeschriebenMerken(*inhalt, marke);
}

// A record still waiting for the disk is newer than any file there, so it
// goes into the simulator in the file's place, when the block is there as
// for a file; the older file must then never follow it.
void Memory::AusstehendeLaden() {
  if (!FahrerakteSchreiben(fahrerakteLesen(*ausstehend_))) return;
  ausstehend_.reset();
  if (std::remove(kFahrerakteDatei) == 0) return;
  if (const std::optional<std::string> alt = dateiZeilen(kFahrerakteZeilen))
    AlsGeschriebenMerken(*alt, prozessHandle != nullptr ? prozessHandle->startmarke() : 0);
}

void Memory::AlsGeschriebenMerken(const std::string& inhalt, std::uint64_t marke) {
  wiederhergestellt_ = inhalt;
  wiederhergestelltId_ = prozessId;
  wiederhergestelltMarke_ = marke;
}

bool Memory::FahrerakteSchreiben(const FahrerakteDatei& akte) {
  // Only a counter block that is there can take the record: its root must
  // read without error and must not be 0, and the block itself must read.
  // (A write could reach a page the simulator has closed to every access;
  // the next read would fail, save the record and start over each pass.)
  std::uint32_t wurzel = 0;
  std::int32_t probe = 0;
  if (!lesen(adresseVon(orte::kZaehlerWurzel), &wurzel, sizeof wurzel) || wurzel == 0 ||
      !lesen(wurzel + orte::zaehler::kHaltestellen, &probe, sizeof probe))
    return false;
  plattform::letztenFehlerSetzen(0);
  bool alle = true;
  for (int zeile = 0; zeile < kFahrerakteZeilen; ++zeile) {
    if (!akte.zeilen[zeile]) continue;
    const FahrerakteEintrag& e = *akte.zeilen[zeile];
    const FahrerakteFeld& feld = kFahrerakte[zeile];
    switch (feld.art) {
      case Zaehlerart::Int:
        alle &= writeMemoryInt1Offset(orte::kZaehlerWurzel, feld.versatz, e.ganz);
        break;
      case Zaehlerart::Float:
        alle &=
            writeMemoryFloat1Offset(orte::kZaehlerWurzel, feld.versatz, static_cast<float>(e.zahl));
        break;
      case Zaehlerart::Double:
        alle &= writeMemoryDouble1Offset(orte::kZaehlerWurzel, feld.versatz, e.zahl);
        break;
    }
  }
  // A root pointer that failed to read in between would have sent a value to
  // a stale place: that shows only in the error code.
  return alle && plattform::letzterFehler() == 0;
}
