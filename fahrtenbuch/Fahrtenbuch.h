// The logbook: every session, trip and event of the drive, kept in an
// SQLite file in the working folder ("fahrtenbuch.sqlite", beside
// "savePlugin.cfg"). It observes the simulator layer (Fahrtbeobachter):
// the polling thread hands it a report per pass and never waits for the
// disk; a writer thread of its own makes the trips of them
// (fahrtenbuch/Buchfuehrung.h) and writes them, at most one transaction
// per pass: at once when a session begins or ends, a trip ends or an event
// happens; the trip being driven at most every 5 s (so a crash or a power
// cut loses at most that, and the pass under way).
//
// Faults hold up nothing else: a file that is no database or fails its
// check is kept aside as "fahrtenbuch.sqlite.defekt" (".defekt.2", ...)
// and a new one is started; a file locked by another program is tried
// again a second later; a full disk or a read-only folder pauses the
// logbook (tried again every 10 s) with everything kept in memory until it
// can be written; a file of a newer version is only read. Each of these
// says so in one console line.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "fahrtenbuch/Buchfuehrung.h"
#include "fahrtenbuch/Datenbank.h"
#include "fahrtenbuch/Schreiber.h"
#include "simulator/Fahrtbeobachter.h"

class Fahrtenbuch : public Fahrtbeobachter {
 public:
  static constexpr char kDatei[] = "fahrtenbuch.sqlite";

  struct Einstellungen {
    std::string datei = kDatei;  // relative to the working folder
    // The SQLite VFS to use (null: the system's): the seam where a test
    // puts faults.
    const char* vfs = nullptr;
    // The trip being driven is written at most this often.
    std::chrono::milliseconds abstand{5000};
    // A locked file is tried again after this, one that cannot be written
    // after that.
    std::chrono::milliseconds belegtPause{1000};
    std::chrono::milliseconds fehlerPause{10000};
    // Where a console line goes (default: standard output).
    std::function<void(const std::string&)> melden;
  };

  // What the logbook does now.
  enum class Lage {
    aus,       // no logbook in this program
    bereit,    // it writes (or will, once there is something)
    belegt,    // another program holds the file: tried again soon
    pausiert,  // the file cannot be written (full disk, read-only folder)
    nurLesen   // the file is of a newer version: shown, never written
  };
  struct Stand {
    Lage lage = Lage::aus;
    // Why it is not writing (belegt, pausiert, nurLesen): SQLite's word for
    // the failure, or the file's version.
    std::string ursache;
    std::optional<Fahrt> laufend;  // the trip being driven, as the writer knows it
  };

  // Starts the writer thread, which opens the file (or creates it once
  // there is something to write).
  explicit Fahrtenbuch(Einstellungen einstellungen);
  Fahrtenbuch() : Fahrtenbuch(Einstellungen{}) {}
  // beenden(0) if not done yet.
  ~Fahrtenbuch() override;
  Fahrtenbuch(const Fahrtenbuch&) = delete;
  Fahrtenbuch& operator=(const Fahrtenbuch&) = delete;

  // Fahrtbeobachter: take the report or the command and return at once.
  void durchgang(const Durchgangsbericht& bericht) override;
  void befehl(Steuerbefehl befehl, Herkunft herkunft,
              std::chrono::system_clock::time_point zeit) override;

  // Takes in what has come, writes what waits, and ends the writer thread;
  // gives up writing after `frist` (a locked or full disk must not hold up
  // the end). Once; the thread that created it.
  void beenden(std::chrono::milliseconds frist);

  // The state of the logbook that runs in this program (the last one
  // created and not yet ended), Lage::aus without one. Any thread.
  static Stand stand();

 private:
  struct Befehlsmeldung {
    Steuerbefehl befehl;
    Herkunft herkunft;
    Zeitpunkt zeit;
    std::int64_t anzahl;  // repeats that came right after it, counted in
  };
  using Meldung = std::variant<Durchgangsbericht, Befehlsmeldung>;
  using Uhr = std::chrono::steady_clock;

  // Why the writer thread woke: the end, and whether the trip being driven
  // is due (its newest values were taken in).
  struct Anlass {
    bool ende;
    bool takt;
  };

  void laufen();
  // Waits until there is something to do; takes what has come in.
  Anlass warten(std::deque<Meldung>& meldungen);
  Uhr::time_point naechsterTermin() const;
  void oeffnen();
  int oeffnenVersuchen(std::string& text);
  void schreiben(Anlass anlass);
  void beiseiteMelden(const std::vector<Beiseitegelegt>& beiseite);
  void hinweiseMelden();
  void stoerung(int code, const char* wobei);
  bool beiseitelegen(const std::string& grund);
  void zeile(const std::string& text) const;
  void veroeffentlichen() const;
  // Shows the notice of the state when it changed (core/Hinweise.h).
  void hinweisZeigen();

  const Einstellungen e_;
  Buchfuehrung buch_;

  // The intake, shared with the polling thread and the fronts.
  std::mutex eingang_;
  std::condition_variable geweckt_;
  std::deque<Meldung> schlange_;
  // The newest report that changed nothing that must be written at once:
  // taken when the trip being driven is due.
  std::optional<Durchgangsbericht> neuester_;
  std::optional<Durchgangsbericht> letzter_;
  bool ende_ = false;
  Uhr::time_point endeFrist_{};

  // The writer thread's own.
  Datenbank db_;
  Lage lage_ = Lage::bereit;
  std::string ursache_;  // see Stand::ursache
  Lage gezeigt_ = Lage::bereit;
  std::string gezeigteUrsache_;
  bool aufgeraeumt_ = false;   // what an earlier run left open has been closed
  Uhr::time_point versuch_{};  // the file is tried again from then on
  Uhr::time_point letzteAktualisierung_{};
  Uhr::time_point naechsterTakt_{};
  std::vector<Beiseitegelegt> beiseite_;
  std::string zuletztBeiseite_;  // said once while the same row fails again

  std::thread schreiber_;
};
