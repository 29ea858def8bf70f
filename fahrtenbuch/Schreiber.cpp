#include "fahrtenbuch/Schreiber.h"

#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "fahrtenbuch/Schema.h"
#include "platform/Prozesskennung.h"

namespace {

using Wert = std::variant<std::monostate, std::int64_t, double, std::string>;

void binden(Anweisung& a, int nummer, const Wert& wert) {
  if (const auto* g = std::get_if<std::int64_t>(&wert))
    a.binden(nummer, *g);
  else if (const auto* z = std::get_if<double>(&wert))
    a.binden(nummer, *z);
  else if (const auto* t = std::get_if<std::string>(&wert))
    a.binden(nummer, std::string_view(*t));
  else
    a.bindenNichts(nummer);
}

Wert akteWert(int zeile, double wert) {
  if (kFahrerakte[zeile].art == Zaehlerart::Int) return static_cast<std::int64_t>(wert);
  return wert;
}

// A trip's values in the order of fahrtSpaltennamen().
std::vector<Wert> fahrtWerte(const Fahrt& f, std::int64_t sitzung) {
  std::vector<Wert> w = {sitzung,
                         utcText(f.beginn),
                         f.ende ? Wert(utcText(f.stand)) : Wert(),
                         utcText(f.stand),
                         f.ende ? Wert(std::string(fahrtendeText(*f.ende))) : Wert(),
                         std::int64_t{f.anfangsstelle.linie},
                         std::int64_t{f.anfangsstelle.umlauf},
                         std::int64_t{f.anfangsstelle.trip},
                         std::int64_t{f.anfangsstelle.fahrplan},
                         double{f.anfangsstelle.x},
                         double{f.anfangsstelle.y},
                         std::int64_t{f.anfangsstelle.kachel},
                         double{f.endstelle.x},
                         double{f.endstelle.y},
                         std::int64_t{f.endstelle.kachel}};
  for (const FahrerakteWerte* akte : {&*f.anfang, &*f.jetzt})
    for (int zeile = 0; zeile < kFahrerakteZeilen; ++zeile)
      w.push_back(akteWert(zeile, (*akte)[zeile]));
  const FahrerakteWerte mehr = f.zuwachs();
  for (int zeile = 0; zeile < kFahrerakteZeilen; ++zeile)
    if (kFahrerakte[zeile].weise == Zaehlweise::Laufend) w.push_back(akteWert(zeile, mehr[zeile]));
  return w;
}

std::string fahrtSql() {
  const std::vector<std::string>& namen = fahrtSpaltennamen();
  std::string spalten, platz, setzen;
  for (std::size_t i = 0; i < namen.size(); ++i) {
    const char* trenner = i > 0 ? ", " : "";
    spalten.append(trenner).append(namen[i]);
    platz.append(trenner).append("?").append(std::to_string(i + 1));
    // The key stays; every other column takes the newer value.
    if (i < 2) continue;
    setzen.append(i > 2 ? ", " : "").append(namen[i]).append(" = excluded.").append(namen[i]);
  }
  return "INSERT INTO trips (" + spalten + ") VALUES (" + platz +
         ") ON CONFLICT (session_id, started) DO UPDATE SET " + setzen;
}

struct Schluessel {
  std::uint32_t id;
  std::uint64_t marke;
  std::string lauf;
  bool operator<(const Schluessel& b) const {
    return std::tie(id, marke, lauf) < std::tie(b.id, b.marke, b.lauf);
  }
};

Schluessel schluessel(const Sitzungskennung& k) {
  return {k.prozessId, k.startmarke, k.systemlauf};
}

// What a row is, for the console line that says it was set aside.
std::string sitzungText(const Sitzung& s) {
  return "the session of process " + std::to_string(s.kennung.prozessId) + " first seen " +
         utcText(s.erstesMal);
}
std::string fahrtText(const Fahrt& f) {
  return "the trip started " + utcText(f.beginn) + " (line " +
         std::to_string(f.anfangsstelle.linie) + ", block " +
         std::to_string(f.anfangsstelle.umlauf) + ", trip " + std::to_string(f.anfangsstelle.trip) +
         ")";
}
std::string ereignisText(const Ereignis& e) {
  return std::string("the event ") + ereignisartText(e.art) + " at " + utcText(e.zeit);
}

// A session's key as the statements' ?1, ?2 and ?3.
void kennungBinden(Anweisung& a, const Sitzungskennung& k) {
  a.leeren();
  a.binden(1, std::int64_t{k.prozessId});
  a.binden(2, static_cast<std::int64_t>(k.startmarke));
  a.binden(3, std::string_view(k.systemlauf));
}

// A session's row id: the row there is, or a new one with all of the
// session. `neu` says which. Reads before any write where the session is
// known, so that the trips' statement is the transaction's first write: a
// statement after another write keeps a journal of its own, whose memory,
// freed after every commit, the allocator gave back to the system and took
// again each time (half the logbook's CPU while driving).
int sitzungenFinden(Datenbank& db, const std::vector<Sitzung>& sitzungen,
                    std::map<Schluessel, std::int64_t>& ids, std::vector<bool>& neu,
                    std::vector<Beiseitegelegt>& beiseite) {
  Anweisung& suchen = db.vorbereitet(
      "SELECT id FROM sessions WHERE pid = ?1 AND start_mark = ?2 AND system_run = ?3");
  if (suchen.code() != SQLITE_OK) return suchen.code();
  Anweisung& anlegen = db.vorbereitet(
      "INSERT INTO sessions (pid, start_mark, system_run, first_seen, last_seen, ended) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6) RETURNING id");
  if (anlegen.code() != SQLITE_OK) return anlegen.code();
  neu.clear();
  for (const Sitzung& s : sitzungen) {
    kennungBinden(suchen, s.kennung);
    int code = suchen.schritt();
    neu.push_back(code == SQLITE_DONE);
    if (code == SQLITE_ROW) {
      ids[schluessel(s.kennung)] = suchen.ganz(0);
      suchen.zuruecksetzen();
      continue;
    }
    if (code != SQLITE_DONE) return code;
    kennungBinden(anlegen, s.kennung);
    anlegen.binden(4, std::string_view(utcText(s.erstesMal)));
    anlegen.binden(5, std::string_view(utcText(s.letztesMal)));
    if (s.ende)
      anlegen.binden(6, std::string_view(sitzungsendeText(*s.ende)));
    else
      anlegen.bindenNichts(6);
    code = anlegen.schritt();
    if (code == SQLITE_ROW) {
      ids[schluessel(s.kennung)] = anlegen.ganz(0);
      code = anlegen.schritt();
    }
    if (fehlerArt(code) == Datenbankfehler::dauerhaft) {
      // Its trips and events, not finding it, are set aside with it.
      beiseite.push_back({sitzungText(s), code});
      anlegen.zuruecksetzen();
      continue;
    }
    if (code != SQLITE_DONE) return code;
  }
  suchen.zuruecksetzen();
  return SQLITE_OK;
}

// The sessions that were there already: seen until now, and how they ended.
int sitzungenNachtragen(Datenbank& db, const std::vector<Sitzung>& sitzungen,
                        const std::vector<bool>& neu, std::vector<Beiseitegelegt>& beiseite) {
  Anweisung& a = db.vorbereitet(
      "UPDATE sessions SET last_seen = max(last_seen, ?4), ended = ?5 "
      "WHERE pid = ?1 AND start_mark = ?2 AND system_run = ?3");
  if (a.code() != SQLITE_OK) return a.code();
  for (std::size_t i = 0; i < sitzungen.size(); ++i) {
    if (neu[i]) continue;
    const Sitzung& s = sitzungen[i];
    kennungBinden(a, s.kennung);
    a.binden(4, std::string_view(utcText(s.letztesMal)));
    if (s.ende)
      a.binden(5, std::string_view(sitzungsendeText(*s.ende)));
    else
      a.bindenNichts(5);
    const int code = a.schritt();
    a.zuruecksetzen();
    if (fehlerArt(code) == Datenbankfehler::dauerhaft) {
      beiseite.push_back({sitzungText(s), code});
      continue;
    }
    if (code != SQLITE_DONE) return code;
  }
  return SQLITE_OK;
}

int fahrtenSchreiben(Datenbank& db, const std::vector<Fahrt>& fahrten,
                     const std::map<Schluessel, std::int64_t>& ids,
                     std::vector<Beiseitegelegt>& beiseite) {
  static const std::string sql = fahrtSql();
  Anweisung& a = db.vorbereitet(sql);
  if (a.code() != SQLITE_OK) return a.code();
  for (const Fahrt& f : fahrten) {
    const auto id = ids.find(schluessel(f.sitzung));
    int code = SQLITE_MISUSE;
    if (id != ids.end() && f.anfang && f.jetzt) {
      const std::vector<Wert> werte = fahrtWerte(f, id->second);
      for (std::size_t i = 0; i < werte.size(); ++i) binden(a, static_cast<int>(i + 1), werte[i]);
      code = a.schritt();
      a.zuruecksetzen();
    }
    if (fehlerArt(code) == Datenbankfehler::dauerhaft) {
      beiseite.push_back({fahrtText(f), code});
      continue;
    }
    if (code != SQLITE_DONE) return code;
  }
  return SQLITE_OK;
}

int ereignisseSchreiben(Datenbank& db, const std::vector<Ereignis>& ereignisse,
                        const std::map<Schluessel, std::int64_t>& ids,
                        std::vector<Beiseitegelegt>& beiseite) {
  Anweisung& a = db.vorbereitet(
      "INSERT INTO events (key, session_id, trip_started, time, kind, source, count, "
      "increase, x, y, tile) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11) "
      "ON CONFLICT (key) DO UPDATE SET count = excluded.count, increase = excluded.increase");
  if (a.code() != SQLITE_OK) return a.code();
  for (const Ereignis& e : ereignisse) {
    std::vector<Wert> w(11);
    w[0] = e.schluessel;
    if (e.sitzung) {
      const auto id = ids.find(schluessel(*e.sitzung));
      if (id == ids.end()) {
        beiseite.push_back({ereignisText(e), SQLITE_MISUSE});
        continue;
      }
      w[1] = id->second;
    }
    if (e.fahrtBeginn) w[2] = utcText(*e.fahrtBeginn);
    w[3] = utcText(e.zeit);
    w[4] = std::string(ereignisartText(e.art));
    if (e.herkunft) w[5] = std::string(herkunftText(*e.herkunft));
    if (e.stand) w[6] = *e.stand;
    if (e.zuwachs) w[7] = *e.zuwachs;
    if (e.ort) {
      w[8] = double{e.ort->x};
      w[9] = double{e.ort->y};
      w[10] = std::int64_t{e.ort->kachel};
    }
    for (std::size_t i = 0; i < w.size(); ++i) binden(a, static_cast<int>(i + 1), w[i]);
    const int code = a.schritt();
    a.zuruecksetzen();
    if (fehlerArt(code) == Datenbankfehler::dauerhaft) {
      beiseite.push_back({ereignisText(e), code});
      continue;
    }
    if (code != SQLITE_DONE) return code;
  }
  return SQLITE_OK;
}

std::int64_t millisekunden(Zeitpunkt zeit) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(zeit.time_since_epoch()).count();
}

// The row id of a trip written in this transaction.
int fahrtId(Datenbank& db, const Fahrtschluessel& f, const std::map<Schluessel, std::int64_t>& ids,
            std::int64_t& id) {
  id = -1;
  const auto sitzung = ids.find(schluessel(f.sitzung));
  if (sitzung == ids.end()) return SQLITE_OK;
  Anweisung& a = db.vorbereitet("SELECT id FROM trips WHERE session_id = ?1 AND started = ?2");
  if (a.code() != SQLITE_OK) return a.code();
  a.leeren();
  a.binden(1, sitzung->second);
  a.binden(2, std::string_view(utcText(f.beginn)));
  const int code = a.schritt();
  // A trip set aside (or never written) takes its rows with it.
  id = code == SQLITE_ROW ? a.ganz(0) : -1;
  a.zuruecksetzen();
  return code == SQLITE_ROW || code == SQLITE_DONE ? SQLITE_OK : code;
}

// Stops and track points by their trip and time: a row already there is
// left alone.
int halteSchreiben(Datenbank& db, const std::vector<Halt>& halte,
                   const std::map<Schluessel, std::int64_t>& ids) {
  Anweisung& a = db.vorbereitet(
      "INSERT INTO stops (trip_id, time, served, late, early, x, y, tile) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT DO NOTHING");
  if (a.code() != SQLITE_OK) return a.code();
  for (const Halt& h : halte) {
    std::int64_t fahrt = 0;
    int code = fahrtId(db, h.fahrt, ids, fahrt);
    if (code != SQLITE_OK) return code;
    if (fahrt < 0) continue;
    std::vector<Wert> w = {
        fahrt, millisekunden(h.zeit), h.bedient, h.spaet, h.frueh, Wert(), Wert(), Wert()};
    if (h.ort && std::isfinite(h.ort->x) && std::isfinite(h.ort->y)) {
      w[5] = double{h.ort->x};
      w[6] = double{h.ort->y};
      w[7] = std::int64_t{h.ort->kachel};
    }
    for (std::size_t i = 0; i < w.size(); ++i) binden(a, static_cast<int>(i + 1), w[i]);
    code = a.schritt();
    if (code != SQLITE_DONE) return code;
    a.zuruecksetzen();
  }
  return SQLITE_OK;
}

int spurSchreiben(Datenbank& db, const std::vector<Spurpunkt>& spur,
                  const std::map<Schluessel, std::int64_t>& ids) {
  Anweisung& a = db.vorbereitet(
      "INSERT INTO track (trip_id, time, x, y, tile) VALUES (?1, ?2, ?3, ?4, ?5) "
      "ON CONFLICT DO NOTHING");
  if (a.code() != SQLITE_OK) return a.code();
  for (const Spurpunkt& p : spur) {
    std::int64_t fahrt = 0;
    int code = fahrtId(db, p.fahrt, ids, fahrt);
    if (code != SQLITE_OK) return code;
    if (fahrt < 0) continue;
    a.binden(1, fahrt);
    a.binden(2, millisekunden(p.zeit));
    a.binden(3, double{p.x});
    a.binden(4, double{p.y});
    a.binden(5, std::int64_t{p.kachel});
    code = a.schritt();
    if (code != SQLITE_DONE) return code;
    a.zuruecksetzen();
  }
  return SQLITE_OK;
}

}  // namespace

int aenderungenSchreiben(Datenbank& db, const Aenderungen& a) {
  std::vector<Beiseitegelegt> beiseite;
  return aenderungenSchreiben(db, a, beiseite);
}

int aenderungenSchreiben(Datenbank& db, const Aenderungen& a,
                         std::vector<Beiseitegelegt>& beiseite) {
  beiseite.clear();
  int code = db.ausfuehren("BEGIN IMMEDIATE");
  if (code != SQLITE_OK) return code;
  std::map<Schluessel, std::int64_t> ids;
  std::vector<bool> neu;
  // A statement that breaks a constraint undoes only its own row: the
  // transaction goes on without it.
  code = sitzungenFinden(db, a.sitzungen, ids, neu, beiseite);
  if (code == SQLITE_OK) code = fahrtenSchreiben(db, a.fahrten, ids, beiseite);
  if (code == SQLITE_OK) code = ereignisseSchreiben(db, a.ereignisse, ids, beiseite);
  if (code == SQLITE_OK) code = halteSchreiben(db, a.halte, ids);
  if (code == SQLITE_OK) code = spurSchreiben(db, a.spur, ids);
  if (code == SQLITE_OK) code = sitzungenNachtragen(db, a.sitzungen, neu, beiseite);
  if (code == SQLITE_OK) code = db.ausfuehren("COMMIT");
  // A failed COMMIT may leave the transaction open (a lock not granted):
  // it is rolled back, so the next attempt starts afresh.
  if (code != SQLITE_OK) db.ausfuehren("ROLLBACK");
  return code;
}

int nachAbbruchAufraeumen(Datenbank& db) {
  int code = db.ausfuehren("BEGIN IMMEDIATE");
  if (code != SQLITE_OK) return code;
  code = db.ausfuehren(
      "UPDATE trips SET ended = updated, end_reason = 'unexpected' WHERE ended IS NULL");
  std::vector<std::pair<std::int64_t, plattform::Prozesskennung>> offen;
  if (code == SQLITE_OK) {
    Anweisung a(db, "SELECT id, pid, start_mark, system_run FROM sessions WHERE ended IS NULL");
    code = a.code();
    while (code == SQLITE_OK) {
      const int schritt = a.schritt();
      if (schritt != SQLITE_ROW) {
        code = schritt == SQLITE_DONE ? SQLITE_OK : schritt;
        break;
      }
      offen.push_back({a.ganz(0),
                       {static_cast<std::uint32_t>(a.ganz(1)),
                        static_cast<std::uint64_t>(a.ganz(2)), std::string(a.text(3))}});
    }
  }
  if (code == SQLITE_OK) {
    Anweisung a(db, "UPDATE sessions SET ended = 'gone' WHERE id = ?1");
    code = a.code();
    for (const auto& [id, kennung] : offen) {
      // One that may still run is left open: the server may attach to it
      // again, and it goes on.
      if (code != SQLITE_OK || plattform::prozessLage(kennung) != plattform::Prozesslage::beendet)
        continue;
      a.binden(1, id);
      const int schritt = a.schritt();
      if (schritt != SQLITE_DONE) code = schritt;
      a.zuruecksetzen();
    }
  }
  if (code == SQLITE_OK) code = db.ausfuehren("COMMIT");
  if (code != SQLITE_OK) db.ausfuehren("ROLLBACK");
  return code;
}
