#include "web/Fahrtenbuchrouten.h"

#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "fahrtenbuch/Abfragen.h"
#include "fahrtenbuch/Fahrtenbuch.h"
#include "platform/Zuteiler.h"
#include "web/Abfrageparameter.h"
#include "web/JsonText.h"
#include "web/Routen.h"
#include "web/Tabellenjson.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr std::int64_t kSeiteVorgabe = 100;
constexpr std::int64_t kSeiteHoechstens = 1000;

std::optional<std::int64_t> ganzzahl(const std::string& text) {
  std::int64_t wert = 0;
  const auto [ende, fehler] = std::from_chars(text.data(), text.data() + text.size(), wert);
  if (fehler != std::errc() || ende != text.data() + text.size() || text.empty())
    return std::nullopt;
  return wert;
}

// A request's parameters, read; `fehler` says which one did not read.
struct Parameter {
  Filter filter;
  std::int64_t anzahl = kSeiteVorgabe;
  std::int64_t ab = 0;
  std::string fehler;
};

// The whole number `name` of the query, within [unten, oben]; nothing when
// it is not given or does not read (`fehler` then says so, unless it
// already says something).
std::optional<std::int64_t> zahlParameter(const Anfrage& anfrage, const char* name,
                                          std::int64_t unten, std::int64_t oben,
                                          std::string& fehler) {
  const std::optional<std::string> text = abfrageParameter(anfrage.abfrage, name);
  if (!text || text->empty()) return std::nullopt;
  const std::optional<std::int64_t> wert = ganzzahl(*text);
  if (wert && *wert >= unten && *wert <= oben) return wert;
  if (fehler.empty()) fehler = std::string(name) + ": not a whole number in range";
  return std::nullopt;
}

Parameter lesen(const Anfrage& anfrage, Leser& leser) {
  Parameter p;
  for (const char* name : {"from", "to"}) {
    const std::optional<std::string> text = abfrageParameter(anfrage.abfrage, name);
    if (!text || text->empty()) continue;
    const bool ende = name[0] == 't';
    std::optional<std::string> zeit = leser.zeitLesen(*text, ende);
    if (!zeit) {
      p.fehler = std::string(name) + ": not a date or an ISO 8601 time";
      return p;
    }
    (ende ? p.filter.bis : p.filter.von) = std::move(zeit);
  }
  p.filter.linie = zahlParameter(anfrage, "line", INT32_MIN, INT32_MAX, p.fehler);
  if (const auto n = zahlParameter(anfrage, "limit", 1, kSeiteHoechstens, p.fehler)) p.anzahl = *n;
  if (const auto n = zahlParameter(anfrage, "offset", 0, INT64_MAX, p.fehler)) p.ab = *n;
  return p;
}

Antwort ausJson(const Json& inhalt) { return jsonAntwort(jsonText(inhalt)); }

Antwort nichtLesbar(int code) {
  return fehlerAntwort(503, std::string("logbook unavailable: ") + sqlite3_errstr(code));
}

// This thread's reader of the logbook (kept from request to request), and
// the parameters read; an answer when either fails.
std::optional<Antwort> vorbereiten(const Anfrage& anfrage, Leser*& leser, Parameter& p) {
  int code = SQLITE_OK;
  leser = &Leser::fuerDiesenThread(Fahrtenbuch::kDatei, code);
  if (code != SQLITE_OK) return nichtLesbar(code);
  p = lesen(anfrage, *leser);
  if (!p.fehler.empty()) return fehlerAntwort(400, p.fehler);
  return std::nullopt;
}

// An answer read from the file. What building it freed is given back to
// the system once it is built (the answer itself is the web front's to
// free): the allocator would keep it otherwise.
template <typename Bauen>
Antwort gelesen(Bauen bauen) {
  Antwort antwort = bauen();
  plattform::zuteilerFreigeben();
  return antwort;
}

Json akteJson(const std::optional<FahrerakteWerte>& akte) {
  if (!akte) return nullptr;
  Json werte = Json::object();
  for (int zeile = 0; zeile < kFahrerakteZeilen; ++zeile) {
    const std::string name(kFahrerakte[zeile].schluessel);
    if (kFahrerakte[zeile].art == Zaehlerart::Int)
      werte[name] = static_cast<std::int64_t>((*akte)[zeile]);
    else
      werte[name] = (*akte)[zeile];
  }
  return werte;
}

Json stelleJson(const Fahrtstelle& s) {
  return {{"x", static_cast<double>(s.x)}, {"y", static_cast<double>(s.y)}, {"tile", s.kachel}};
}

// The trip being driven, named as a trip of the file is.
Json laufendeJson(const Fahrt& f) {
  Json j;
  j["session"] = std::to_string(f.sitzung.prozessId) + "-" + std::to_string(f.sitzung.startmarke);
  j["started"] = utcText(f.beginn);
  j["updated"] = utcText(f.stand);
  j["line"] = f.anfangsstelle.linie;
  j["block"] = f.anfangsstelle.umlauf;
  j["trip"] = f.anfangsstelle.trip;
  j["timetable"] = f.anfangsstelle.fahrplan;
  j["start_position"] = stelleJson(f.anfangsstelle);
  j["end_position"] = stelleJson(f.endstelle);
  Json mehr = nullptr;
  if (f.anfang && f.jetzt) {
    mehr = Json::object();
    const FahrerakteWerte zuwachs = f.zuwachs();
    const Json alle = akteJson(zuwachs);
    for (int zeile = 0; zeile < kFahrerakteZeilen; ++zeile)
      if (kFahrerakte[zeile].weise == Zaehlweise::Laufend) {
        const std::string name(kFahrerakte[zeile].schluessel);
        mehr[name] = alle[name];
      }
  }
  j["differences"] = mehr;
  j["start_record"] = akteJson(f.anfang);
  j["end_record"] = akteJson(f.jetzt);
  return j;
}

const char* lageText(Fahrtenbuch::Lage lage) {
  switch (lage) {
    case Fahrtenbuch::Lage::aus:
      return "off";
    case Fahrtenbuch::Lage::bereit:
      return "writing";
    case Fahrtenbuch::Lage::belegt:
      return "locked";
    case Fahrtenbuch::Lage::pausiert:
      return "paused";
    case Fahrtenbuch::Lage::nurLesen:
      break;
  }
  return "read_only";
}

// A route whose answer is one table, under `name`, that `lesen` reads.
template <typename Lesen>
Antwort tabellenAntwort(const Anfrage& anfrage, const char* name, Lesen lesen) {
  return gelesen([&] {
    Leser* leser = nullptr;
    Parameter p;
    if (auto fehler = vorbereiten(anfrage, leser, p)) return *fehler;
    Tabelle t;
    const int code = lesen(*leser, p, t);
    if (code != SQLITE_OK) return nichtLesbar(code);
    std::string text = "{";
    jsonTextAnhaengen(text, name);
    text += ':';
    tabelleJsonAnhaengen(text, t);
    text += '}';
    return jsonAntwort(std::move(text));
  });
}

Antwort fahrtenLesen(const Anfrage& anfrage) {
  Leser* leser = nullptr;
  Parameter p;
  if (auto fehler = vorbereiten(anfrage, leser, p)) return *fehler;
  std::int64_t gesamt = 0;
  Tabelle t;
  const int code = leser->fahrten(p.filter, p.anzahl, p.ab, gesamt, t);
  if (code != SQLITE_OK) return nichtLesbar(code);
  std::string text = "{\"total\":" + std::to_string(gesamt) +
                     ",\"offset\":" + std::to_string(p.ab) +
                     ",\"limit\":" + std::to_string(p.anzahl) + ",\"trips\":";
  tabelleJsonAnhaengen(text, t);
  text += '}';
  return jsonAntwort(std::move(text));
}

// A CSV file of the logbook as a download, written by `schreiben` of the
// worker's reader straight into the answer.
Antwort csvDatei(const Anfrage& anfrage, int (Leser::*schreiben)(const Filter&, std::string&),
                 const char* dateiname) {
  Leser* leser = nullptr;
  Parameter p;
  if (auto fehler = vorbereiten(anfrage, leser, p)) return *fehler;
  Antwort a;
  const int code = (leser->*schreiben)(p.filter, a.koerper);
  if (code != SQLITE_OK) return nichtLesbar(code);
  a.typ = "text/csv; charset=utf-8; header=present";
  a.kopf.emplace_back("Content-Disposition",
                      std::string("attachment; filename=\"") + dateiname + "\"");
  a.kopf.emplace_back("Cache-Control", "no-store");
  return a;
}

Antwort csvLesen(const Anfrage& anfrage) { return csvDatei(anfrage, &Leser::csv, "logbook.csv"); }

Antwort fahrtLesen(const Anfrage& anfrage) {
  Leser* leser = nullptr;
  Parameter p;
  if (auto fehler = vorbereiten(anfrage, leser, p)) return *fehler;
  const std::string nummer = anfrage.pfad.substr(anfrage.pfad.rfind('/') + 1);
  const std::optional<std::int64_t> id = ganzzahl(nummer);
  if (!id) return fehlerAntwort(404, "not found");
  Tabelle fahrt, ereignisse, halte, spur;
  int code = leser->fahrt(*id, fahrt, ereignisse);
  if (code == SQLITE_OK) code = leser->halte(*id, halte);
  if (code == SQLITE_OK) code = leser->spur(*id, spur);
  if (code != SQLITE_OK) return nichtLesbar(code);
  if (fahrt.zeilen.empty()) return fehlerAntwort(404, "no such trip");
  std::string text = "{\"trip\":";
  zeileJsonAnhaengen(text, fahrt.namen, fahrt.zeilen[0]);
  text += ",\"events\":";
  tabelleJsonAnhaengen(text, ereignisse);
  text += ",\"stops\":";
  tabelleJsonAnhaengen(text, halte);
  text += ",\"track\":";
  tabelleJsonAnhaengen(text, spur);
  text += '}';
  return jsonAntwort(std::move(text));
}

Antwort linienHalteLesen(const Anfrage& anfrage) {
  Leser* leser = nullptr;
  Parameter p;
  if (auto fehler = vorbereiten(anfrage, leser, p)) return *fehler;
  // /api/logbook/lines/{line}/stops
  const std::string_view pfad = anfrage.pfad;
  const std::string_view rest = pfad.substr(std::string_view("/api/logbook/lines/").size());
  const std::optional<std::int64_t> linie = ganzzahl(std::string(rest.substr(0, rest.find('/'))));
  if (!linie) return fehlerAntwort(404, "not found");
  std::int64_t fahrten = 0;
  Tabelle t;
  const int code = leser->linienHalte(*linie, fahrten, t);
  if (code != SQLITE_OK) return nichtLesbar(code);
  Json j;
  j["line"] = *linie;
  j["trips"] = fahrten;
  j["minimum_trips"] = kHalteMindestfahrten;
  j["radius_m"] = kHalteRadius;
  j["enough_trips"] = fahrten >= kHalteMindestfahrten;
  std::string text = jsonText(j);
  text.pop_back();
  text += ",\"stops\":";
  tabelleJsonAnhaengen(text, t);
  text += '}';
  return jsonAntwort(std::move(text));
}

Antwort halteCsvLesen(const Anfrage& anfrage) {
  return csvDatei(anfrage, &Leser::halteCsv, "logbook-stops.csv");
}

}  // namespace

Antwort fahrtenAntwort(const Anfrage& anfrage, Verteiler&) {
  return gelesen([&] { return fahrtenLesen(anfrage); });
}

Antwort fahrtenCsvAntwort(const Anfrage& anfrage, Verteiler&) {
  return gelesen([&] { return csvLesen(anfrage); });
}

Antwort fahrtAntwort(const Anfrage& anfrage, Verteiler&) {
  return gelesen([&] { return fahrtLesen(anfrage); });
}

Antwort linienHalteAntwort(const Anfrage& anfrage, Verteiler&) {
  return gelesen([&] { return linienHalteLesen(anfrage); });
}

Antwort halteCsvAntwort(const Anfrage& anfrage, Verteiler&) {
  return gelesen([&] { return halteCsvLesen(anfrage); });
}

Antwort sitzungenAntwort(const Anfrage& anfrage, Verteiler&) {
  return tabellenAntwort(anfrage, "sessions", [](Leser& leser, const Parameter& p, Tabelle& t) {
    return leser.sitzungen(p.anzahl, p.ab, t);
  });
}

Antwort linienAntwort(const Anfrage& anfrage, Verteiler&) {
  return tabellenAntwort(anfrage, "lines", [](Leser& leser, const Parameter& p, Tabelle& t) {
    return leser.linien(p.filter, t);
  });
}

Antwort tageAntwort(const Anfrage& anfrage, Verteiler&) {
  return tabellenAntwort(anfrage, "days", [](Leser& leser, const Parameter& p, Tabelle& t) {
    return leser.tage(p.filter, t);
  });
}

Antwort laufendeAntwort(const Anfrage&, Verteiler&) {
  const Fahrtenbuch::Stand stand = Fahrtenbuch::stand();
  Json j;
  j["state"] = lageText(stand.lage);
  j["trip"] = stand.laufend ? laufendeJson(*stand.laufend) : Json(nullptr);
  return ausJson(j);
}

const char* fahrtenbuchLageText(Fahrtenbuch::Lage lage) { return lageText(lage); }
