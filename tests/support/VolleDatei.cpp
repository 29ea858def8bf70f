#include "VolleDatei.h"

#include <chrono>
#include <random>
#include <stdexcept>

#include "fahrtenbuch/Datenbank.h"
#include "fahrtenbuch/Schema.h"
#include "fahrtenbuch/Schreiber.h"

namespace {

void schreiben(const std::string& datei, int anzahl, int linie, int halte) {
  int code = SQLITE_OK;
  Datenbank db =
      Datenbank::oeffnen(datei, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr, code);
  int version = 0;
  if (code == SQLITE_OK) code = db.ausfuehren("PRAGMA journal_mode = WAL");
  if (code == SQLITE_OK) code = schemaEinrichten(db, version);
  if (code != SQLITE_OK) throw std::runtime_error("cannot set up " + datei);
  std::mt19937 zufall(21);
  Aenderungen a;
  const Sitzungskennung sitzung{4711, 1, "voll"};
  a.sitzungen.push_back({sitzung, Zeitpunkt{}, Zeitpunkt{}, Sitzungsende::geschlossen});
  const Zeitpunkt anfang = std::chrono::system_clock::now() - std::chrono::minutes(14 * anzahl);
  FahrerakteWerte akte{};
  for (int i = 0; i < anzahl; ++i) {
    Fahrt f;
    f.sitzung = sitzung;
    f.beginn = anfang + std::chrono::minutes(14 * i);
    f.stand = f.beginn + std::chrono::minutes(12);
    f.ende = Fahrtende::gewechselt;
    f.anfangsstelle.linie = f.endstelle.linie =
        linie != 0 ? linie : 1 + static_cast<int>(zufall() % 10);
    f.anfangsstelle.trip = i;
    f.anfang = akte;
    akte[0] += 10 + zufall() % 10;
    akte[1] += zufall() % 3;
    akte[3] += 5000 + zufall() % 5000;
    akte[8] += 20 + zufall() % 20;
    akte[9] += 40.5;
    f.jetzt = akte;
    a.fahrten.push_back(f);
    for (int h = 0; h < halte; ++h) {
      Fahrtstelle ort;
      ort.kachel = h / 4;
      ort.x = static_cast<float>(40 + 60 * (h % 4) + static_cast<int>(zufall() % 12) - 6);
      ort.y = static_cast<float>(100 + static_cast<int>(zufall() % 12) - 6);
      a.halte.push_back({{sitzung, f.beginn},
                         f.beginn + std::chrono::seconds(30 * (h + 1)),
                         1,
                         zufall() % 3 == 0 ? 1 : 0,
                         0,
                         ort});
    }
  }
  code = aenderungenSchreiben(db, a);
  if (code == SQLITE_OK) code = db.ausfuehren("PRAGMA wal_checkpoint(TRUNCATE)");
  if (code != SQLITE_OK) throw std::runtime_error("cannot write the trips into " + datei);
}

}  // namespace

void volleDateiSchreiben(const std::string& datei, int anzahl) { schreiben(datei, anzahl, 0, 0); }

void eineLinieSchreiben(const std::string& datei, int anzahl, int halte) {
  schreiben(datei, anzahl, 7, halte);
}
