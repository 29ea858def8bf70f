#include "fahrtenbuch/Fahrtenbuch.h"

#include <cstdio>
#include <filesystem>
#include <utility>

#include "core/Hinweise.h"
#include "core/Konsole.h"
#include "fahrtenbuch/Schema.h"
#include "fahrtenbuch/Schreiber.h"
#include "platform/Dateisystem.h"
#include "platform/Prozesskennung.h"

namespace {

using namespace std::chrono_literals;

// While a simulator is attached and nothing else is written, its session's
// "last seen" is brought up to date this often.
constexpr auto kLebenszeichen = 60s;
// At the end, a file that refuses is tried again this often until the
// time given runs out.
constexpr auto kSchlussPause = 100ms;
constexpr int kHoechstensBeiseite = 100;

std::mutex& standSperre() {
  static std::mutex m;
  return m;
}
Fahrtenbuch::Stand& gemeinsamerStand() {
  static Fahrtenbuch::Stand stand;
  return stand;
}

// Whether the report changes something that is written at once, or must
// reach the bookkeeping in its order (the trip, the session, a count that
// went back, an accident, a stop served: each stop is a row with its
// place): all others can wait for the next due write, and only the newest
// of them counts then.
bool wichtig(const std::optional<Durchgangsbericht>& alt, const Durchgangsbericht& neu) {
  if (!alt || neu.schluss || neu.wiederhergestellt) return true;
  if (alt->angebunden != neu.angebunden || alt->prozessId != neu.prozessId ||
      alt->startmarke != neu.startmarke)
    return true;
  if (alt->stelle.has_value() != neu.stelle.has_value() ||
      alt->akte.has_value() != neu.akte.has_value())
    return true;
  if (neu.stelle &&
      (alt->stelle->linie != neu.stelle->linie || alt->stelle->umlauf != neu.stelle->umlauf ||
       alt->stelle->trip != neu.stelle->trip))
    return true;
  static const int haltestellen = fahrerakteZeile("haltestellen");
  return neu.akte && (akteZurueck(*alt->akte, *neu.akte) || unfallDazu(*alt->akte, *neu.akte) ||
                      (*alt->akte)[haltestellen] != (*neu.akte)[haltestellen]);
}

std::string startSchluessel() {
  return std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count());
}

// Whether file `name` is there, by its directory entry alone: a file of the
// database must never be opened (and closed) past SQLite, since closing any
// descriptor of a file drops every lock this process holds on it (POSIX),
// SQLite's among them; another program could then take itself for the last
// one and delete the shared index under the connections of this one.
bool datei(const std::string& name) {
  std::error_code fehler;
  return std::filesystem::exists(name, fehler);
}

}  // namespace

Fahrtenbuch::Fahrtenbuch(Einstellungen einstellungen)
    : e_(std::move(einstellungen)), buch_(plattform::systemlauf(), startSchluessel()) {
  veroeffentlichen();
  schreiber_ = std::thread([this] { laufen(); });
}

Fahrtenbuch::~Fahrtenbuch() { beenden(0ms); }

void Fahrtenbuch::durchgang(const Durchgangsbericht& bericht) {
  bool wecken = false;
  {
    const std::lock_guard<std::mutex> halten(eingang_);
    if (wichtig(letzter_, bericht)) {
      // The pass before it goes first: the trip it ends ends with that
      // pass's values.
      if (neuester_) schlange_.emplace_back(std::move(*neuester_));
      neuester_.reset();
      schlange_.emplace_back(bericht);
      wecken = true;
    } else {
      neuester_ = bericht;
    }
    letzter_ = bericht;
  }
  if (wecken) geweckt_.notify_one();
}

void Fahrtenbuch::befehl(Steuerbefehl befehl, Herkunft herkunft,
                         std::chrono::system_clock::time_point zeit) {
  {
    const std::lock_guard<std::mutex> halten(eingang_);
    if (neuester_) schlange_.emplace_back(std::move(*neuester_));
    neuester_.reset();
    // A command repeated before the writer took the one before is counted
    // in it: a client that sends thousands holds up no memory here.
    auto* davor = schlange_.empty() ? nullptr : std::get_if<Befehlsmeldung>(&schlange_.back());
    if (davor && davor->befehl == befehl && davor->herkunft == herkunft && zeit >= davor->zeit &&
        zeit - davor->zeit < std::chrono::seconds(1))
      ++davor->anzahl;
    else
      schlange_.emplace_back(Befehlsmeldung{befehl, herkunft, zeit, 1});
  }
  geweckt_.notify_one();
}

void Fahrtenbuch::beenden(std::chrono::milliseconds frist) {
  {
    const std::lock_guard<std::mutex> halten(eingang_);
    if (!ende_) {
      ende_ = true;
      endeFrist_ = Uhr::now() + frist;
    }
  }
  geweckt_.notify_one();
  if (schreiber_.joinable()) schreiber_.join();
  const std::lock_guard<std::mutex> halten(standSperre());
  gemeinsamerStand() = Stand{};
}

Fahrtenbuch::Stand Fahrtenbuch::stand() {
  const std::lock_guard<std::mutex> halten(standSperre());
  return gemeinsamerStand();
}

void Fahrtenbuch::veroeffentlichen() const {
  const std::lock_guard<std::mutex> halten(standSperre());
  gemeinsamerStand() = Stand{lage_, lage_ == Lage::bereit ? "" : ursache_, buch_.laufende()};
}

void Fahrtenbuch::hinweisZeigen() {
  if (lage_ == gezeigt_ && (lage_ == Lage::bereit || ursache_ == gezeigteUrsache_)) return;
  constexpr std::pair<Lage, Hinweisart> kArten[] = {
      {Lage::pausiert, Hinweisart::FahrtenbuchPausiert},
      {Lage::belegt, Hinweisart::FahrtenbuchBelegt},
      {Lage::nurLesen, Hinweisart::FahrtenbuchNeuer},
  };
  for (const auto& [lage, art] : kArten) {
    if (lage == lage_)
      hinweisSetzen(art, Hinweisangaben::mit(e_.datei, ursache_));
    else if (lage == gezeigt_)
      hinweisAufheben(art);
  }
  gezeigt_ = lage_;
  gezeigteUrsache_ = ursache_;
}

void Fahrtenbuch::zeile(const std::string& text) const {
  if (e_.melden) return e_.melden(text);
  konsolenzeile(text);
}

Fahrtenbuch::Uhr::time_point Fahrtenbuch::naechsterTermin() const {
  auto termin = Uhr::time_point::max();
  if (buch_.sitzung()) termin = naechsterTakt_;
  const bool wartet = buch_.dringend() || buch_.laufendeGeaendert();
  if ((lage_ == Lage::belegt || lage_ == Lage::pausiert) && wartet)
    termin = std::min(termin, versuch_);
  return termin;
}

Fahrtenbuch::Anlass Fahrtenbuch::warten(std::deque<Meldung>& meldungen) {
  std::unique_lock<std::mutex> halten(eingang_);
  const auto termin = naechsterTermin();
  geweckt_.wait_until(halten, termin, [&] { return ende_ || !schlange_.empty(); });
  meldungen.swap(schlange_);
  const Anlass anlass{ende_, ende_ || Uhr::now() >= naechsterTakt_};
  // The trip being driven is due: its newest values come in.
  if (anlass.takt && neuester_) {
    meldungen.emplace_back(std::move(*neuester_));
    neuester_.reset();
  }
  return anlass;
}

void Fahrtenbuch::laufen() {
  // A file left by an earlier run is looked at now: a damaged one is kept
  // aside, trips left open are closed. A new one is created only once there
  // is something to write.
  if (datei(e_.datei)) oeffnen();
  veroeffentlichen();
  hinweisZeigen();
  std::deque<Meldung> meldungen;
  for (;;) {
    const Anlass anlass = warten(meldungen);
    for (const Meldung& m : meldungen) {
      if (const auto* b = std::get_if<Durchgangsbericht>(&m))
        buch_.aufnehmen(*b);
      else if (const auto* c = std::get_if<Befehlsmeldung>(&m))
        buch_.befehl(c->befehl, c->herkunft, c->zeit, c->anzahl);
    }
    meldungen.clear();
    hinweiseMelden();
    if (lage_ == Lage::nurLesen) buch_.verwerfen();
    schreiben(anlass);
    veroeffentlichen();
    hinweisZeigen();
    if (anlass.ende) break;
  }
  db_.schliessen();
  // Without a logbook nothing of it is to be done any more.
  lage_ = Lage::bereit;
  hinweisZeigen();
}

// Writes what is due: what waits to be written at once, and the trip being
// driven when its time has come (with the session's "last seen" at least
// every minute). At the end everything, tried until it is written or the
// time given has run out.
void Fahrtenbuch::schreiben(Anlass anlass) {
  const bool zumSchluss = anlass.ende;
  const auto jetzt = Uhr::now();
  if (anlass.takt) naechsterTakt_ = jetzt + e_.abstand;
  const bool mitLaufender = anlass.takt && buch_.laufendeGeaendert();
  const bool lebenszeichen = buch_.sitzung() && jetzt - letzteAktualisierung_ >= kLebenszeichen;
  if (!buch_.dringend() && !mitLaufender && !lebenszeichen) return;
  // A file found damaged is replaced at once and written in the same call.
  for (int runde = 0;; ++runde) {
    if (lage_ == Lage::nurLesen) return;
    if (zumSchluss || lage_ == Lage::bereit || Uhr::now() >= versuch_) {
      if (!db_.offen()) oeffnen();
      if (db_.offen()) {
        const int code =
            aenderungenSchreiben(db_, buch_.ausstehend(mitLaufender || zumSchluss), beiseite_);
        if (code == SQLITE_OK) beiseiteMelden(beiseite_);
        if (code == SQLITE_OK) {
          buch_.geschrieben(mitLaufender || zumSchluss);
          letzteAktualisierung_ = Uhr::now();
          if (lage_ != Lage::bereit) zeile("logbook: writing " + e_.datei + " again");
          lage_ = Lage::bereit;
          return;
        }
        if (fehlerArt(code) == Datenbankfehler::dauerhaft) {
          // The transaction itself, not a row of it, fails the same way each
          // time: what it held is set aside rather than tried for ever.
          zeile(std::string("logbook: what waited cannot be written (") + sqlite3_errstr(code) +
                "); it is set aside");
          buch_.verwerfen();
          return;
        }
        stoerung(code, "write");
        if (fehlerArt(code) == Datenbankfehler::beschaedigt && runde == 0) continue;
      }
    }
    if (!zumSchluss) return;
    {
      const std::lock_guard<std::mutex> halten(eingang_);
      if (Uhr::now() + kSchlussPause > endeFrist_) return;
    }
    std::this_thread::sleep_for(kSchlussPause);
  }
}

// A row the file refuses for good is said once (the trip being driven may
// be refused again at every write, until its values change).
void Fahrtenbuch::beiseiteMelden(const std::vector<Beiseitegelegt>& beiseite) {
  for (const Beiseitegelegt& b : beiseite) {
    if (b.was == zuletztBeiseite_) continue;
    zuletztBeiseite_ = b.was;
    zeile("logbook: " + b.was + " cannot be written (" + sqlite3_errstr(b.code) +
          "); it is set aside and the rest is written");
  }
}

void Fahrtenbuch::hinweiseMelden() {
  for (const std::string& h : buch_.hinweiseNehmen()) zeile("logbook: " + h);
}

// Opens the file, or creates it; a damaged one is kept aside and a new one
// started. Any other failure leaves it closed, to be tried again.
void Fahrtenbuch::oeffnen() {
  for (int runde = 0; runde < 2; ++runde) {
    std::string text;
    const int code = oeffnenVersuchen(text);
    if (code == SQLITE_OK) return;
    db_.schliessen();
    if (fehlerArt(code) != Datenbankfehler::beschaedigt) return stoerung(code, "open");
    if (!beiseitelegen(text)) return;
  }
}

// Opens, checks and brings the file to this version: SQLite's code, and
// its text on failure. A file of a newer version is left closed (nurLesen).
int Fahrtenbuch::oeffnenVersuchen(std::string& text) {
  int code = SQLITE_OK;
  db_ = Datenbank::oeffnen(e_.datei, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, e_.vfs, code);
  auto gescheitert = [&](int c) {
    text = db_.offen() ? db_.fehlertext() : sqlite3_errstr(c);
    return c;
  };
  if (code != SQLITE_OK) return gescheitert(code);
  // Only this thread writes, and it never waits for a lock: a locked file
  // is tried again later.
  db_.ausfuehren("PRAGMA busy_timeout = 0");
  if (sqlite3_db_readonly(db_.roh(), "main") == 1) return gescheitert(SQLITE_READONLY);
  int version = 0;
  code = schemaVersion(db_, version);
  if (code != SQLITE_OK) return gescheitert(code);
  {
    // In a block of its own: the statement's read ends with it.
    Anweisung pruefung(db_, "PRAGMA quick_check(1)");
    code = pruefung.code() == SQLITE_OK ? pruefung.schritt() : pruefung.code();
    if (code != SQLITE_ROW) return gescheitert(code);
    if (pruefung.text(0) != "ok") {
      text = "it fails its check: " + std::string(pruefung.text(0));
      return SQLITE_CORRUPT;
    }
  }
  if (version > kSchemaVersion) {
    db_.schliessen();
    lage_ = Lage::nurLesen;
    ursache_ = "schema " + std::to_string(version);
    buch_.verwerfen();
    zeile("logbook: " + e_.datei + " was written by a newer version (schema " +
          std::to_string(version) + "); it is shown but not written");
    return SQLITE_OK;
  }
  // Each commit is on the disk before the next pass may count on it: a
  // power cut loses no trip that was written.
  code = db_.ausfuehren(
      "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; "
      "PRAGMA journal_size_limit = 1048576");
  if (code == SQLITE_OK) code = schemaEinrichten(db_, version);
  if (code == SQLITE_OK && version > kSchemaVersion) return oeffnenVersuchen(text);
  if (code == SQLITE_OK && !aufgeraeumt_) code = nachAbbruchAufraeumen(db_);
  if (code != SQLITE_OK) return gescheitert(code);
  aufgeraeumt_ = true;
  return SQLITE_OK;
}

// The console names the failure by its code: the connection's own text
// is gone once the transaction has been rolled back.
void Fahrtenbuch::stoerung(int code, const char* wobei) {
  const std::string text = sqlite3_errstr(code);
  switch (fehlerArt(code)) {
    case Datenbankfehler::keiner:
      return;
    case Datenbankfehler::beschaedigt:
      db_.schliessen();
      beiseitelegen(text);
      return;
    case Datenbankfehler::belegt:
      if (lage_ != Lage::belegt)
        zeile("logbook: " + e_.datei + " is locked by another program; tried again every second");
      lage_ = Lage::belegt;
      ursache_ = text;
      versuch_ = Uhr::now() + e_.belegtPause;
      return;
    case Datenbankfehler::dauerhaft:
    case Datenbankfehler::schreibfehler:
      if (lage_ != Lage::pausiert)
        zeile("logbook: paused, " + e_.datei + " cannot be written (" + wobei + ": " + text +
              "); what is driven meanwhile is kept and written once it can be");
      lage_ = Lage::pausiert;
      ursache_ = std::string(wobei) + ": " + text;
      versuch_ = Uhr::now() + e_.fehlerPause;
      // Opened afresh next time: a connection whose writes failed may hold
      // a state the disk does not.
      db_.schliessen();
      return;
  }
}

// A file that is no database or fails its check is never written over:
// it is renamed, with its write-ahead log (which must not meet the new
// file); true when it is out of the way. Else the logbook pauses.
bool Fahrtenbuch::beiseitelegen(const std::string& grund) {
  plattform::Dateisystem& dateien = plattform::Dateisystem::standard();
  const std::string stamm = e_.datei + ".defekt";
  for (int n = 1; n <= kHoechstensBeiseite; ++n) {
    const std::string name = n == 1 ? stamm : stamm + "." + std::to_string(n);
    if (datei(name) || datei(name + "-wal")) continue;
    if (!dateien.umbenennen(e_.datei.c_str(), name.c_str())) break;
    const std::string wal = e_.datei + "-wal";
    if (datei(wal) && !dateien.umbenennen(wal.c_str(), (name + "-wal").c_str()))
      dateien.loeschen(wal.c_str());
    dateien.loeschen((e_.datei + "-shm").c_str());
    zeile("logbook: " + e_.datei + " is damaged (" + grund + "); kept aside as " + name +
          ", a new one is started");
    lage_ = Lage::bereit;
    return true;
  }
  if (lage_ != Lage::pausiert)
    zeile("logbook: " + e_.datei + " is damaged (" + grund + ") and cannot be kept aside; paused");
  lage_ = Lage::pausiert;
  ursache_ = "damaged (" + grund + "), cannot be kept aside";
  versuch_ = Uhr::now() + e_.fehlerPause;
  return false;
}
