#include "web/Zustand.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string_view>

#include "core/Datenmanager.h"
#include "core/Hinweise.h"
#include "files/Fahrerakte.h"
#include "platform/Zugriff.h"
#include "web/JsonText.h"

namespace {

// A float as the store holds it: widened to double, which keeps it exact.
double genau(float wert) { return static_cast<double>(wert); }

nlohmann::ordered_json akte(const FahrerakteWerte& werte) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  for (int zeile = 0; zeile < kFahrerakteZeilen; ++zeile) {
    const FahrerakteFeld& feld = kFahrerakte[zeile];
    const std::string schluessel(feld.schluessel);
    if (feld.art == Zaehlerart::Int)
      json[schluessel] = static_cast<std::int32_t>(werte[zeile]);
    else
      json[schluessel] = werte[zeile];
  }
  return json;
}

// Each value as the store holds it, or would once the polling loop stores
// `frisch`: an int, or a float, widened.
FahrerakteWerte akteLesen(const FahrerakteWerte* frisch) {
  FahrerakteWerte werte{};
  for (int zeile = 0; zeile < kFahrerakteZeilen; ++zeile) {
    const FahrerakteFeld& feld = kFahrerakte[zeile];
    if (feld.art == Zaehlerart::Int)
      werte[zeile] =
          frisch != nullptr ? static_cast<std::int32_t>((*frisch)[zeile]) : feld.getInt();
    else
      werte[zeile] =
          genau(frisch != nullptr ? static_cast<float>((*frisch)[zeile]) : feld.getFloat());
  }
  return werte;
}

// Bit for bit: -0.0 and 0.0 read differently, a NaN is the same as itself.
template <typename T>
bool gleicheBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// Milliseconds since the epoch, as the page's clock counts.
std::int64_t epochMs(std::chrono::system_clock::time_point zeit) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(zeit.time_since_epoch()).count();
}

}  // namespace

nlohmann::ordered_json anbindungLesen(const Anbindungsbefund& befund,
                                      std::chrono::system_clock::time_point seit) {
  nlohmann::ordered_json a;
  a["reason"] = grundCode(befund.grund);
  a["text"] = {{"en", grundText(befund, false)}, {"de", grundText(befund, true)}};
  a["short"] = {{"en", grundKurz(befund.grund, false)}, {"de", grundKurz(befund.grund, true)}};
  a["since"] = epochMs(seit);
  a["pid"] = befund.prozessId == 0 ? nlohmann::ordered_json(nullptr)
                                   : nlohmann::ordered_json(befund.prozessId);
  a["program"] = befund.programm.empty() ? nlohmann::ordered_json(nullptr)
                                         : nlohmann::ordered_json(befund.programm);
  if (befund.grund == Anbindungsgrund::PtraceScope) a["ptrace_scope"] = befund.ptraceScope;
  if (befund.grund == Anbindungsgrund::UnerwarteterSpeicher ||
      befund.grund == Anbindungsgrund::MenueOderLaden)
    a["stop_counter_read"] =
        befund.gelesen ? nlohmann::ordered_json(*befund.gelesen) : nlohmann::ordered_json(nullptr);
  const std::string abschnitt = grundAbschnitt(befund.grund);
  a["help"] = abschnitt.empty() ? nlohmann::ordered_json(nullptr)
                                : nlohmann::ordered_json("/docs/" + abschnitt);
  return a;
}

nlohmann::ordered_json hinweiseLesen() { return hinweiseLesen(hinweise()); }

nlohmann::ordered_json hinweiseLesen(const std::vector<Hinweis>& gezeigt) {
  nlohmann::ordered_json liste = nlohmann::ordered_json::array();
  for (const Hinweis& h : gezeigt) {
    nlohmann::ordered_json n;
    n["code"] = hinweisCode(h.art);
    n["text"] = {{"en", hinweisText(h, false)}, {"de", hinweisText(h, true)}};
    n["short"] = {{"en", hinweisKurz(h, false)}, {"de", hinweisKurz(h, true)}};
    n["since"] = epochMs(h.seit);
    n["subject"] = h.angaben.ort;
    n["cause"] = h.angaben.ursache;
    if (h.art == Hinweisart::BefehlsportBelegt || h.art == Hinweisart::WebportBelegt)
      n["holder"] =
          h.angaben.halterPid == 0
              ? nlohmann::ordered_json(nullptr)
              : nlohmann::ordered_json{{"pid", h.angaben.halterPid}, {"program", h.angaben.halter}};
    n["help"] = std::string("/docs/") + (plattform::aufWindows() ? "windows.md" : "linux.md") +
                "#" + hinweisAnker(h.art);
    liste.push_back(std::move(n));
  }
  return liste;
}

std::string sitzung(const Anbindung& anbindung) {
  return std::to_string(anbindung.prozessId) + "-" + std::to_string(anbindung.startmarke);
}

Zustandswerte::Zustandswerte(const Anbindung& anbindung, Zeitpunkt jetzt,
                             std::optional<Zeitpunkt> positionGelesen,
                             const FahrerakteWerte* frisch)
    : anbindung(anbindung),
      positionGelesen(positionGelesen),
      akteGelesen(frisch != nullptr ? std::optional<Zeitpunkt>(jetzt)
                  : anbindung.gelesen == Zeitpunkt{}
                      ? std::nullopt
                      : std::optional<Zeitpunkt>(anbindung.gelesen)) {
  using D = Datenmanager;
  if (positionGelesen) {
    stelle = {D::getX(), D::getY(), D::getZeile45(), D::getZeile47()};
    fahrt = {D::getKachel(), D::getLinie(), D::getUmlauf(), D::getTrip(), D::getFahrplanaktivInt()};
  }
  if (akteGelesen) akte = akteLesen(frisch);
  schalter = {D::isKollisionAus(), D::isFreiesSpiel()};
  hinweise = ::hinweise();
}

bool Zustandswerte::gleich(const Zustandswerte& andere) const {
  const Anbindung& a = anbindung;
  const Anbindung& b = andere.anbindung;
  return a.angebunden == b.angebunden && a.prozessId == b.prozessId &&
         a.startmarke == b.startmarke && a.befund.gleich(b.befund) &&
         a.befund.gelesen == b.befund.gelesen && a.seit == b.seit &&
         positionGelesen.has_value() == andere.positionGelesen.has_value() &&
         akteGelesen.has_value() == andere.akteGelesen.has_value() &&
         gleicheBits(stelle, andere.stelle) && fahrt == andere.fahrt &&
         gleicheBits(akte, andere.akte) && schalter == andere.schalter &&
         std::equal(hinweise.begin(), hinweise.end(), andere.hinweise.begin(),
                    andere.hinweise.end(), [](const Hinweis& x, const Hinweis& y) {
                      return x.art == y.art && x.angaben == y.angaben && x.seit == y.seit;
                    });
}

std::optional<std::int64_t> Zustandswerte::alterMs(Zeitpunkt jetzt) const {
  std::optional<Zeitpunkt> aeltestes = akteGelesen;
  if (positionGelesen && (!aeltestes || *positionGelesen < *aeltestes)) aeltestes = positionGelesen;
  if (!aeltestes) return std::nullopt;
  const auto alter = std::chrono::duration_cast<std::chrono::milliseconds>(jetzt - *aeltestes);
  return std::max<std::int64_t>(alter.count(), 0);
}

nlohmann::ordered_json zustandLesen(const Zustandswerte& w, std::optional<std::int64_t> alterMs) {
  using Json = nlohmann::ordered_json;
  Json zustand;
  zustand["attached"] = w.anbindung.angebunden;
  zustand["session"] = w.anbindung.angebunden ? Json(sitzung(w.anbindung)) : Json(nullptr);
  zustand["age_ms"] = alterMs ? Json(*alterMs) : Json(nullptr);
  zustand["attachment"] = anbindungLesen(w.anbindung.befund, w.anbindung.seit);
  zustand["notices"] = hinweiseLesen(w.hinweise);
  zustand["position"] = nullptr;
  zustand["trip"] = nullptr;
  if (w.positionGelesen) {
    zustand["position"] = {{"x", genau(w.stelle[0])},
                           {"y", genau(w.stelle[1])},
                           {"tile", w.fahrt[0]},
                           {"zeile45", genau(w.stelle[2])},
                           {"zeile47", genau(w.stelle[3])}};
    zustand["trip"] = {{"line", w.fahrt[1]},
                       {"block", w.fahrt[2]},
                       {"trip", w.fahrt[3]},
                       {"timetable", w.fahrt[4]}};
  }
  zustand["record"] = w.akteGelesen ? akte(w.akte) : Json(nullptr);
  zustand["switches"] = {{"collisions_off", w.schalter[0]}, {"free_play", w.schalter[1]}};
  return zustand;
}

nlohmann::ordered_json zustandLesen(
    const Anbindung& anbindung, std::chrono::steady_clock::time_point jetzt,
    std::optional<std::chrono::steady_clock::time_point> positionGelesen,
    const FahrerakteWerte* frisch) {
  const Zustandswerte werte(anbindung, jetzt, positionGelesen, frisch);
  return zustandLesen(werte, werte.alterMs(jetzt));
}

std::string Zustandstext::lesen(const Zustandswerte& werte, Zustandswerte::Zeitpunkt jetzt) {
  const std::optional<std::int64_t> alter = werte.alterMs(jetzt);
  char zahl[24] = "null";
  char* zahlEnde = zahl + 4;
  if (alter) zahlEnde = std::to_chars(zahl, zahl + sizeof zahl, *alter).ptr;
  const std::lock_guard<std::mutex> halten(sperre_);
  if (!werte_ || !werte_->gleich(werte)) {
    const std::string text = jsonText(zustandLesen(werte, std::nullopt));
    // The age's key comes third, after the attachment's flag and session.
    constexpr std::string_view kAlter = "\"age_ms\":";
    const std::size_t stelle = text.find(kAlter) + kAlter.size();
    vorAlter_.assign(text, 0, stelle);
    nachAlter_.assign(text, stelle + 4);  // after "null"
    werte_ = werte;
  }
  std::string text;
  text.reserve(vorAlter_.size() + static_cast<std::size_t>(zahlEnde - zahl) + nachAlter_.size());
  text.append(vorAlter_).append(zahl, zahlEnde).append(nachAlter_);
  return text;
}
