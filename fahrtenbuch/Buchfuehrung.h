// The logbook's bookkeeping, without any file: from the polling loop's
// reports and the control commands it makes the sessions (one per
// simulator process attached to), the trips (one per stretch with the same
// line, block and trip) and the events (accidents, commands), and keeps
// what has still to be written. Pure and single-threaded: the logbook's
// writer thread owns it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fahrtenbuch/Zeit.h"
#include "files/Fahrerakte.h"
#include "simulator/Fahrtbeobachter.h"

// A simulator process, as the checkpoint names one: its id, its start mark
// and the run of the system the mark counts in.
struct Sitzungskennung {
  std::uint32_t prozessId = 0;
  std::uint64_t startmarke = 0;
  std::string systemlauf;

  bool operator==(const Sitzungskennung&) const = default;
};

// How a session ended; its text in the database in sitzungsendeText().
enum class Sitzungsende {
  geschlossen,   // the server saw the simulator go
  verschwunden,  // it went while no server watched
  serverEnde     // the server ended in order while it ran
};
// How a trip ended; its text in fahrtendeText().
enum class Fahrtende {
  gewechselt,   // line, block or trip changed
  neueFahrt,    // the record went back: the simulator began a new drive
  sitzungEnde,  // the simulator went
  serverEnde,   // the server ended in order
  unerwartet    // the server ended without a word (killed, a power cut)
};
const char* sitzungsendeText(Sitzungsende ende);
const char* fahrtendeText(Fahrtende ende);

struct Sitzung {
  Sitzungskennung kennung;
  Zeitpunkt erstesMal;
  Zeitpunkt letztesMal;
  std::optional<Sitzungsende> ende;  // nothing while it runs
};

struct Fahrt {
  Sitzungskennung sitzung;
  Zeitpunkt beginn;
  Zeitpunkt stand;                // when its end values were read
  std::optional<Fahrtende> ende;  // nothing while it is driven
  Fahrtstelle anfangsstelle;      // line, block, trip and timetable are its own
  Fahrtstelle endstelle;
  // The record at its start (the first one read in it) and now.
  std::optional<FahrerakteWerte> anfang;
  std::optional<FahrerakteWerte> jetzt;

  // Whether a running count has grown since its start: only such a trip
  // is kept.
  bool gefahren() const;
  // How much each line grew (zero for the ratings and without a record).
  FahrerakteWerte zuwachs() const;
};

enum class Ereignisart {
  unfall,
  fahrerflucht,
  schwererUnfall,
  verletzterFussgaenger,
  pause,
  fortsetzen,
  kollisionenAus,
  freiesSpiel,
  fokus
};
const char* ereignisartText(Ereignisart art);
const char* herkunftText(Herkunft herkunft);

struct Ereignis {
  std::string schluessel;  // unique: written once however often it is tried
  Zeitpunkt zeit;
  Ereignisart art;
  std::optional<Herkunft> herkunft;        // commands
  std::optional<Sitzungskennung> sitzung;  // the simulator attached then
  std::optional<Zeitpunkt> fahrtBeginn;    // the trip driven then
  // Accidents: the counter now; commands: how often it was given in the
  // second from `zeit` on (repeats are counted in one row).
  std::optional<std::int64_t> stand;
  std::optional<std::int64_t> zuwachs;  // accidents: by how much it grew
  std::optional<Fahrtstelle> ort;
};

// A trip by its key: its session and its start.
struct Fahrtschluessel {
  Sitzungskennung sitzung;
  Zeitpunkt beginn;

  bool operator==(const Fahrtschluessel&) const = default;
};

// A pass in which the stop counter grew: `bedient` stops served at once
// (usually one), `spaet` and `frueh` of them late and early as those
// counters grew in the same pass; which of several was late is not known.
struct Halt {
  Fahrtschluessel fahrt;
  Zeitpunkt zeit;
  std::int64_t bedient = 0;
  std::int64_t spaet = 0;
  std::int64_t frueh = 0;
  std::optional<Fahrtstelle> ort;
};

// A point of a trip's track.
struct Spurpunkt {
  Fahrtschluessel fahrt;
  Zeitpunkt zeit;
  float x = 0;
  float y = 0;
  std::int32_t kachel = 0;
};

// What is to be written in one transaction.
struct Aenderungen {
  std::vector<Sitzung> sitzungen;  // every session the trips and events name
  std::vector<Fahrt> fahrten;
  std::vector<Ereignis> ereignisse;
  // Only of trips in `fahrten`.
  std::vector<Halt> halte;
  std::vector<Spurpunkt> spur;
};

// Some running count of `neu` is below `alt`'s: a new drive began (its
// counters start at zero), or another record took the place of the drive's.
bool akteZurueck(const FahrerakteWerte& alt, const FahrerakteWerte& neu);
// Some accident counter of `neu` is above `alt`'s.
bool unfallDazu(const FahrerakteWerte& alt, const FahrerakteWerte& neu);

class Buchfuehrung {
 public:
  // `systemlauf`: the run of the system (plattform::systemlauf()).
  // `schluesselAnfang`: makes the events' keys of this run unique (e.g. the
  // time the server started).
  Buchfuehrung(std::string systemlauf, std::string schluesselAnfang);

  // At most this many events and this many ended trips wait to be written
  // (while the file cannot take them): beyond it, a command or an accident
  // is counted in the newest waiting row of its kind, and the oldest trip
  // waiting is dropped, each said in a note.
  static constexpr std::size_t kHoechstensWartend = 1000;

  // One polling pass. A value that is no finite number (NaN, an infinity)
  // is taken as the last finite value of its line in the session (0 before
  // there was one), said in a note once per session and line.
  void aufnehmen(const Durchgangsbericht& bericht);
  // A control command carried out `anzahl` times from `zeit` on. Repeats of
  // a command from the same source within a second of its row's first one
  // (in the same session and trip) are counted in that row: at most one
  // row per command and source and second.
  void befehl(Steuerbefehl befehl, Herkunft herkunft, Zeitpunkt zeit, std::int64_t anzahl = 1);
  // What the bookkeeping has to say since the last call (a console line
  // each, without the "logbook: ").
  std::vector<std::string> hinweiseNehmen();

  // Something waits that is written at once: a session that began or
  // ended, a trip that ended, an event.
  bool dringend() const;
  // The trip being driven has been driven and has values not written yet.
  bool laufendeGeaendert() const;
  // Everything waiting, with the trip being driven when `mitLaufender`
  // (and it has been driven).
  Aenderungen ausstehend(bool mitLaufender) const;
  // What ausstehend(mitLaufender) handed out is on the disk.
  void geschrieben(bool mitLaufender);
  // Drops everything waiting (the file can never take it).
  void verwerfen();

  // The trip being driven, if any.
  const std::optional<Fahrt>& laufende() const { return laufend_; }
  // The session running, if any.
  const std::optional<Sitzung>& sitzung() const { return sitzung_; }

 private:
  void sitzungBeginnen(Sitzungskennung kennung, Zeitpunkt zeit);
  void sitzungBeenden(Zeitpunkt zeit, Sitzungsende wie);
  void fahrtBeginnen(Zeitpunkt zeit, const Fahrtstelle& stelle);
  void fahrtBeenden(Fahrtende wie);
  void akteAufnehmen(Zeitpunkt zeit, const FahrerakteWerte& akte);
  void spurAufnehmen(Zeitpunkt zeit, const Fahrtstelle& stelle);
  void ereignis(Ereignis e);
  // Whether a row of trip `f` goes with ausstehend(mitLaufender).
  bool mitGeschrieben(const Fahrtschluessel& f, bool mitLaufender) const;
  void ereignisseMerken(Ereignis e);
  // The waiting event `e` is merged into; nothing when it gets a row of its own.
  Ereignis* zusammenfassen(const Ereignis& e, std::int64_t anzahl);
  void endlichMachen(FahrerakteWerte& akte);
  void endlichMachen(Fahrtstelle& stelle);
  void endlich(float& wert, float vorher, const char* name, int bit);
  void endlich(double& wert, double vorher, const char* name, int bit);
  void fahrtenBegrenzen();

  std::string systemlauf_;
  std::string schluesselAnfang_;
  std::uint64_t naechsterSchluessel_ = 0;

  std::optional<Sitzung> sitzung_;
  bool sitzungNeu_ = false;  // its row is not written yet
  std::optional<Fahrt> laufend_;
  bool laufendGeaendert_ = false;
  // The last record and position of the session, for the accidents and
  // the place of an event.
  std::optional<FahrerakteWerte> letzteAkte_;
  std::optional<Fahrtstelle> letzteStelle_;
  Zeitpunkt letzteZeit_{};

  std::vector<Sitzung> beendeteSitzungen_;
  std::vector<Fahrt> beendeteFahrten_;
  std::vector<Ereignis> ereignisse_;
  // The stops and track points not written yet, of the trip being driven
  // and of those ended.
  std::vector<Halt> halte_;
  std::vector<Spurpunkt> spur_;
  // The trip's last track point, and the position of the pass before.
  std::optional<Spurpunkt> letzterPunkt_;
  std::optional<Fahrtstelle> vorigeStelle_;

  // The newest row of each command and source (written or not), which
  // repeats within its second are counted in; by Ereignisart and Herkunft.
  std::map<std::pair<int, int>, Ereignis> befehlszeilen_;
  // Where the newest waiting event of each kind (and source) is in ereignisse_.
  std::map<std::pair<int, int>, std::size_t> wartend_;
  // The lines (bits: the record's lines, then x and y) whose value was no
  // finite number in this session, said once.
  std::uint32_t unendlichGesagt_ = 0;
  bool ereignisseVoll_ = false;
  std::size_t fahrtenFallengelassen_ = 0;
  Zeitpunkt zusammengefasstGesagt_{};
  std::vector<std::string> hinweise_;
};

// The track takes a point at most this often while the bus moves.
inline constexpr std::chrono::seconds kSpurAbstand{5};
