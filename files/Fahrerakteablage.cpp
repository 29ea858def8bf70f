#include "files/Fahrerakteablage.h"

#include <thread>

#include "files/Beiseite.h"

namespace {

// A save that fails is tried again for this long before the record is kept
// as pending: a reader, a virus scan, the search indexer or a cloud client
// holds the file for a moment, and a full disk may just have been cleared.
constexpr auto kSpeicherFrist = std::chrono::seconds(2);
constexpr auto kSpeicherPause = std::chrono::milliseconds(100);
// Far more than fifteen lines of numbers: a file this long was not written
// by this program, and only its first lines count.
constexpr std::size_t kHoechstensLesen = 1 << 16;

// The first `hoechstens` lines of the record file, each with its LF, or
// nothing when the file cannot be opened.
std::optional<std::string> dateiZeilen(plattform::Dateisystem& dateien, int hoechstens) {
  const std::optional<std::string> inhalt =
      dateien.lesen(Fahrerakteablage::kDatei, kHoechstensLesen);
  if (!inhalt) return std::nullopt;
  std::string zeilen;
  std::size_t anfang = 0;
  for (int n = 0; n < hoechstens && anfang < inhalt->size(); ++n) {
    std::size_t lf = inhalt->find('\n', anfang);
    if (lf == std::string::npos) lf = inhalt->size();
    zeilen.append(*inhalt, anfang, lf - anfang);
    zeilen += '\n';
    anfang = lf + 1;
  }
  return zeilen;
}

bool gleicherEmpfaenger(AkteEmpfaenger a, AkteEmpfaenger b) {
  return a.startmarke != 0 && a.id == b.id && a.startmarke == b.startmarke;
}

}  // namespace

void Fahrerakteablage::speichern(plattform::Dateisystem& dateien, const FahrerakteWerte& werte) {
  if (werte[0] <= 0) return;
  std::string text = fahrerakteText(werte);
  // While the counters stay unreadable every pass saves; a record that is
  // pending already is tried again at the start of each pass, and one the
  // file already holds is not written (and flushed to disk) again.
  if (ausstehend_ == text) return;
  if (zeilen(dateien, kFahrerakteZeilen + 1) == text + '\n') {
    ausstehend_.reset();
    return;
  }
  ausstehend_ = std::move(text);
  ausstehendeSpeichern(dateien, kSpeicherFrist);
}

void Fahrerakteablage::nachholen(plattform::Dateisystem& dateien) {
  if (ausstehend_) ausstehendeSpeichern(dateien, std::chrono::milliseconds(0));
}

// A failed attempt leaves the previous file whole; there is nobody to tell.
void Fahrerakteablage::ausstehendeSpeichern(plattform::Dateisystem& dateien,
                                            std::chrono::milliseconds frist) {
  const auto ende = std::chrono::steady_clock::now() + frist;
  while (!ersetzen(dateien, *ausstehend_)) {
    if (std::chrono::steady_clock::now() + kSpeicherPause > ende) return;
    std::this_thread::sleep_for(kSpeicherPause);
  }
  ausstehend_.reset();
}

std::string Fahrerakteablage::laden(plattform::Dateisystem& dateien, AkteEmpfaenger empfaenger,
                                    const Schreiber& schreiben) {
  if (ausstehend_) return ausstehendeLaden(dateien, empfaenger, schreiben);
  const std::optional<std::string> inhalt = zeilen(dateien, kFahrerakteZeilen);
  if (!inhalt) return {};
  const FahrerakteDatei akte = fahrerakteLesen(*inhalt);
  std::string meldung;
  // Already in this process: only the deletion is tried again, so that the
  // file goes once the directory lets it and no later start writes it over
  // newer counters. What it said about skipped lines it said the first time.
  if (*inhalt == wiederhergestellt_ && gleicherEmpfaenger(empfaenger, wiederhergestelltIn_)) {
    if (wegraeumen(dateien, akte, meldung)) wiederhergestellt_.clear();
    return {};
  }
  // The file goes only once every value it holds is in the simulator;
  // otherwise it stays and the next attached pass tries again.
  if (!schreiben(akte)) return {};
  // It could not be deleted: the simulator has the record, and writing it
  // again on every pass would freeze the live counters at the saved values.
  if (!wegraeumen(dateien, akte, meldung)) alsGeschriebenMerken(*inhalt, empfaenger);
  return meldung;
}

// A record still waiting for the disk is newer than any file there, so it
// goes into the simulator in the file's place, when the block is there as
// for a file; the older file must then never follow it.
std::string Fahrerakteablage::ausstehendeLaden(plattform::Dateisystem& dateien,
                                               AkteEmpfaenger empfaenger,
                                               const Schreiber& schreiben) {
  const FahrerakteDatei akte = fahrerakteLesen(*ausstehend_);
  if (!schreiben(akte)) return {};
  std::string meldung;
  if (akte.etwasUebersprungen()) {
    const std::optional<std::string> name = beiseiteSchreiben(dateien, *ausstehend_, kBeiseite);
    meldung = uebersprungenMeldung(akte, name ? &*name : nullptr);
    uebersprungen_ = Uebersprungen{uebersprungeneZeilen(akte), name.value_or("")};
  }
  ausstehend_.reset();
  if (loeschen(dateien)) return meldung;
  if (const std::optional<std::string> alt = zeilen(dateien, kFahrerakteZeilen))
    alsGeschriebenMerken(*alt, empfaenger);
  return meldung;
}

bool Fahrerakteablage::wegraeumen(plattform::Dateisystem& dateien, const FahrerakteDatei& akte,
                                  std::string& meldung) {
  if (!akte.etwasUebersprungen()) return loeschen(dateien);
  const std::optional<std::string> name = beiseitelegen(dateien, kDatei, kBeiseite);
  meldung = uebersprungenMeldung(akte, name ? &*name : nullptr);
  uebersprungen_ = Uebersprungen{uebersprungeneZeilen(akte), name.value_or("")};
  if (!name) return false;
  dateiLiegt_ = false;
  return true;
}

void Fahrerakteablage::alsGeschriebenMerken(const std::string& inhalt, AkteEmpfaenger empfaenger) {
  wiederhergestellt_ = inhalt;
  wiederhergestelltIn_ = empfaenger;
}

bool Fahrerakteablage::wiederherstellungOffen(AkteEmpfaenger empfaenger) const {
  if (ausstehend_) return true;
  // A file that could not be deleted after it went into this very process
  // is not to come again.
  return dateiLiegt_ &&
         !(!wiederhergestellt_.empty() && gleicherEmpfaenger(empfaenger, wiederhergestelltIn_));
}

bool Fahrerakteablage::dateiPruefen(plattform::Dateisystem& dateien) {
  dateiLiegt_ = dateien.lesen(kDatei, 0).has_value();
  return dateiLiegt_;
}

bool Fahrerakteablage::uebernehmen(plattform::Dateisystem& dateien, const FahrerakteWerte& werte) {
  return werte[0] <= 0 || ersetzen(dateien, fahrerakteText(werte));
}

std::optional<std::string> Fahrerakteablage::zeilen(plattform::Dateisystem& dateien,
                                                    int hoechstens) {
  std::optional<std::string> inhalt = dateiZeilen(dateien, hoechstens);
  dateiLiegt_ = inhalt.has_value();
  return inhalt;
}

bool Fahrerakteablage::ersetzen(plattform::Dateisystem& dateien, const std::string& text) {
  if (!dateien.ersetzen(kDatei, text)) return false;
  dateiLiegt_ = true;
  return true;
}

bool Fahrerakteablage::loeschen(plattform::Dateisystem& dateien) {
  if (!dateien.loeschen(kDatei)) return false;
  dateiLiegt_ = false;
  return true;
}
