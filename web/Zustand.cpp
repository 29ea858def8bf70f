#include "web/Zustand.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/Datenmanager.h"
#include "core/Hinweise.h"
#include "files/Fahrerakte.h"
#include "platform/Zugriff.h"

namespace {

// A float as the store holds it: widened to double, which keeps it exact.
double genau(float wert) { return static_cast<double>(wert); }

// Each value as the store holds it, or would once the polling loop stores
// `frisch`: an int, or a float widened.
nlohmann::ordered_json akte(const FahrerakteWerte* frisch) {
  nlohmann::ordered_json werte = nlohmann::ordered_json::object();
  for (int zeile = 0; zeile < kFahrerakteZeilen; ++zeile) {
    const FahrerakteFeld& feld = kFahrerakte[zeile];
    const std::string schluessel(feld.schluessel);
    if (feld.art == Zaehlerart::Int)
      werte[schluessel] =
          frisch != nullptr ? static_cast<std::int32_t>((*frisch)[zeile]) : feld.getInt();
    else
      werte[schluessel] =
          genau(frisch != nullptr ? static_cast<float>((*frisch)[zeile]) : feld.getFloat());
  }
  return werte;
}

nlohmann::ordered_json position() {
  using D = Datenmanager;
  return {{"x", genau(D::getX())},
          {"y", genau(D::getY())},
          {"tile", D::getKachel()},
          {"zeile45", genau(D::getZeile45())},
          {"zeile47", genau(D::getZeile47())}};
}

nlohmann::ordered_json fahrt() {
  using D = Datenmanager;
  return {{"line", D::getLinie()},
          {"block", D::getUmlauf()},
          {"trip", D::getTrip()},
          {"timetable", D::getFahrplanaktivInt()}};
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

nlohmann::ordered_json hinweiseLesen() {
  nlohmann::ordered_json liste = nlohmann::ordered_json::array();
  for (const Hinweis& h : hinweise()) {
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

nlohmann::ordered_json zustandLesen(
    const Anbindung& anbindung, std::chrono::steady_clock::time_point jetzt,
    std::optional<std::chrono::steady_clock::time_point> positionGelesen,
    const FahrerakteWerte* frisch) {
  using Zeitpunkt = std::chrono::steady_clock::time_point;
  const std::optional<Zeitpunkt> akteGelesen = frisch != nullptr ? std::optional<Zeitpunkt>(jetzt)
                                               : anbindung.gelesen == Zeitpunkt{}
                                                   ? std::nullopt
                                                   : std::optional<Zeitpunkt>(anbindung.gelesen);
  std::optional<Zeitpunkt> aeltestes = akteGelesen;
  if (positionGelesen && (!aeltestes || *positionGelesen < *aeltestes)) aeltestes = positionGelesen;
  nlohmann::ordered_json zustand;
  zustand["attached"] = anbindung.angebunden;
  zustand["session"] = anbindung.angebunden ? nlohmann::ordered_json(sitzung(anbindung))
                                            : nlohmann::ordered_json(nullptr);
  zustand["age_ms"] = nullptr;
  if (aeltestes) {
    const auto alter = std::chrono::duration_cast<std::chrono::milliseconds>(jetzt - *aeltestes);
    zustand["age_ms"] = alter.count() < 0 ? 0 : alter.count();
  }
  zustand["attachment"] = anbindungLesen(anbindung.befund, anbindung.seit);
  zustand["notices"] = hinweiseLesen();
  zustand["position"] = positionGelesen ? position() : nlohmann::ordered_json(nullptr);
  zustand["trip"] = positionGelesen ? fahrt() : nlohmann::ordered_json(nullptr);
  zustand["record"] = akteGelesen ? akte(frisch) : nlohmann::ordered_json(nullptr);
  zustand["switches"] = {{"collisions_off", Datenmanager::isKollisionAus()},
                         {"free_play", Datenmanager::isFreiesSpiel()}};
  return zustand;
}
