#include "web/Routen.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Hinweise.h"
#include "platform/Netz.h"
#include "simulator/Steuerbefehle.h"
#include "web/Diagnose.h"
#include "web/Fahrtenbuchrouten.h"
#include "web/JsonText.h"
#include "web/QrBild.h"
#include "web/Seiten.h"
#include "web/Waechter.h"

namespace {

constexpr char kJson[] = "application/json";

Antwort json(const nlohmann::ordered_json& inhalt, int status = 200) {
  return jsonAntwort(jsonText(inhalt), status);
}

Antwort zustand(const Anfrage&, Verteiler& verteiler) { return jsonAntwort(verteiler.abfragen()); }

Antwort info(const Anfrage& anfrage, Verteiler&) {
  return json({{"name", plattform::rechnername()},
               {"addresses", plattform::lokaleAdressen()},
               {"port", anfrage.lokalerPort},
               {"this_device", anfrage.vonDiesemRechner},
               {"other_device_seen", anfrage.andererBesucht}});
}

// The value of `name` in a query string ("a=1&b=2"), as sent.
std::optional<std::string_view> parameter(std::string_view abfrage, std::string_view name) {
  while (!abfrage.empty()) {
    const std::size_t ende = std::min(abfrage.find('&'), abfrage.size());
    const std::string_view paar = abfrage.substr(0, ende);
    if (paar.size() > name.size() && paar.substr(0, name.size()) == name &&
        paar[name.size()] == '=')
      return paar.substr(name.size() + 1);
    abfrage.remove_prefix(std::min(ende + 1, abfrage.size()));
  }
  return std::nullopt;
}

// The page's address under one of this machine's own addresses, as a QR
// code a phone in the same network can scan. Nothing else is encoded: the
// server draws no codes for others.
Antwort qr(const Anfrage& anfrage, Verteiler&) {
  const std::optional<std::string_view> adresse = parameter(anfrage.abfrage, "address");
  if (!adresse) return fehlerAntwort(400, "address missing");
  const std::vector<std::string> eigene = plattform::lokaleAdressen();
  if (std::find(eigene.begin(), eigene.end(), *adresse) == eigene.end())
    return fehlerAntwort(404, "not an address of this machine");
  const std::string url =
      "http://" + std::string(*adresse) + ':' + std::to_string(anfrage.lokalerPort) + '/';
  Antwort antwort;
  antwort.typ = "image/svg+xml";
  antwort.koerper = qrSvg(url, url);
  antwort.kopf.emplace_back("Cache-Control", "no-store");
  antwort.kopf.emplace_back("X-Content-Type-Options", "nosniff");
  return antwort;
}

// Says what became of the command: done, kept until a simulator is
// attached, or not done and why.
template <Steuerbefehl befehl>
Antwort steuern(const Anfrage&, Verteiler&) {
  switch (steuerbefehlAusfuehren(befehl, Herkunft::Web)) {
    case Befehlsergebnis::Ausgefuehrt:
      return json({{"ok", true}});
    case Befehlsergebnis::Wartet:
      return json({{"ok", true}, {"queued", true}}, 202);
    case Befehlsergebnis::Gescheitert:
      break;
  }
  return fehlerAntwort(409, "no simulator window");
}

struct Route {
  bool post;
  // The path; one that ends in "/" takes a number after it (a trip's id),
  // a "#" in it stands for a whole number (a line's, maybe below zero).
  const char* pfad;
  Antwort (*bearbeiten)(const Anfrage&, Verteiler&);  // null: the event stream
  // Whether it may wait (on the window system, the disk): then it runs on a
  // worker thread. The others take microseconds and are answered at once.
  bool wartet;
};

constexpr auto kRouten = std::to_array<Route>({
    {false, "/api/state", &zustand, false},
    {false, "/api/diagnose", &diagnoseAntwort, false},
    {false, "/api/events", nullptr, false},
    {false, "/api/info", &info, false},
    {false, "/api/qr", &qr, false},
    {true, "/api/pause", &steuern<Steuerbefehl::Pausieren>, false},
    {true, "/api/resume", &steuern<Steuerbefehl::Fortsetzen>, false},
    {true, "/api/collisions-off", &steuern<Steuerbefehl::KollisionenAus>, false},
    {true, "/api/free-play", &steuern<Steuerbefehl::FreiesSpiel>, false},
    {true, "/api/focus", &steuern<Steuerbefehl::Fokussieren>, true},
    {false, "/api/logbook/trips", &fahrtenAntwort, true},
    {false, "/api/logbook/trips.csv", &fahrtenCsvAntwort, true},
    {false, "/api/logbook/trips/", &fahrtAntwort, true},
    {false, "/api/logbook/sessions", &sitzungenAntwort, true},
    {false, "/api/logbook/lines", &linienAntwort, true},
    {false, "/api/logbook/lines/#/stops", &linienHalteAntwort, true},
    {false, "/api/logbook/stops.csv", &halteCsvAntwort, true},
    {false, "/api/logbook/days", &tageAntwort, true},
    {false, "/api/logbook/current", &laufendeAntwort, false},
});

// Whether `pfad` is the route's: the same, or for a route ending in "/" that
// followed by a number of up to 18 digits.
bool passt(const Route& route, std::string_view pfad) {
  const std::string_view muster = route.pfad;
  if (const std::size_t platz = muster.find('#'); platz != std::string_view::npos) {
    const std::string_view vorn = muster.substr(0, platz), hinten = muster.substr(platz + 1);
    if (pfad.size() <= vorn.size() + hinten.size() || !pfad.starts_with(vorn) ||
        !pfad.ends_with(hinten))
      return false;
    std::string_view zahl = pfad.substr(vorn.size(), pfad.size() - vorn.size() - hinten.size());
    if (zahl.starts_with('-')) zahl.remove_prefix(1);
    if (zahl.empty() || zahl.size() > 10) return false;
    return std::all_of(zahl.begin(), zahl.end(), [](char c) { return c >= '0' && c <= '9'; });
  }
  if (muster.back() != '/') return pfad == muster;
  if (!pfad.starts_with(muster)) return false;
  const std::string_view nummer = pfad.substr(muster.size());
  if (nummer.empty() || nummer.size() > 18) return false;
  for (const char c : nummer)
    if (c < '0' || c > '9') return false;
  return true;
}

Antwort seite(const Seite& seite) {
  Antwort antwort;
  antwort.typ = seite.typ;
  antwort.koerper = seite.inhalt;
  // Nothing from elsewhere; the control page is never framed by another
  // site (a click there would drive the simulator).
  antwort.kopf.emplace_back("Content-Security-Policy",
                            "default-src 'self'; img-src 'self' data:; frame-ancestors " +
                                std::string(seite.pfad == "/overlay" ? "*" : "'none'"));
  antwort.kopf.emplace_back("X-Content-Type-Options", "nosniff");
  return antwort;
}

std::optional<std::string_view> ansicht(const std::optional<std::string>& wert) {
  if (!wert) return std::nullopt;
  return std::string_view(*wert);
}

// This machine's name for the Host guard, asked of the system at most once
// a few seconds instead of on every request.
std::string rechner() {
  static std::mutex sperre;
  static std::string name;
  static std::chrono::steady_clock::time_point gefragt;
  const auto jetzt = std::chrono::steady_clock::now();
  const std::lock_guard<std::mutex> halten(sperre);
  if (gefragt == std::chrono::steady_clock::time_point{} ||
      jetzt - gefragt > std::chrono::seconds(10)) {
    name = plattform::rechnername();
    gefragt = jetzt;
  }
  return name;
}

// The player is told of requests under a foreign name until none has come
// for this long.
constexpr auto kFremderNameHaelt = std::chrono::minutes(10);

// The name of a refused Host header for the notice: without its port, in
// printable ASCII (another byte as "?"), at most 64 characters.
std::string fremderName(const std::optional<std::string>& host) {
  if (!host) return "(none)";
  std::string_view name = *host;
  if (const std::size_t doppelpunkt = name.rfind(':');
      doppelpunkt != std::string_view::npos &&
      name.find(']', doppelpunkt) == std::string_view::npos)
    name = name.substr(0, doppelpunkt);
  std::string text;
  for (const char c : name.substr(0, 64)) text += c >= ' ' && c <= '~' ? c : '?';
  return text;
}

// A request under a name this server does not take as its own: the page
// shown under that name learns from the answer where it works, the
// address its QR code shows (loopback when there is no other). A page that
// rebinds a name of its own to this machine knows one of its addresses
// already.
Antwort abgewiesen(const Anfrage& anfrage) {
  hinweisSetzen(Hinweisart::FremderName, Hinweisangaben::mit(fremderName(anfrage.host)),
                kFremderNameHaelt);
  Antwort antwort = fehlerAntwort(403, "forbidden");
  const std::vector<std::string> adressen = plattform::lokaleAdressen();
  antwort.kopf.emplace_back("X-Working-Address",
                            "http://" + (adressen.empty() ? "127.0.0.1" : adressen.front()) + ':' +
                                std::to_string(anfrage.lokalerPort) + '/');
  return antwort;
}

bool lesend(const Anfrage& anfrage) {
  return anfrage.methode == "GET" || anfrage.methode == "HEAD";
}

Bearbeitung sofort(Antwort antwort) {
  Bearbeitung b;
  b.antwort = std::move(antwort);
  return b;
}

}  // namespace

Antwort jsonAntwort(std::string koerper, int status) {
  Antwort antwort;
  antwort.status = status;
  antwort.typ = kJson;
  antwort.koerper = std::move(koerper);
  antwort.kopf.emplace_back("Cache-Control", "no-store");
  return antwort;
}

Antwort fehlerAntwort(int status, std::string_view text) {
  return json({{"ok", false}, {"error", text}}, status);
}

Antwort stromVoll() {
  Antwort antwort = fehlerAntwort(503, "too many streams");
  antwort.kopf.emplace_back("Retry-After", "5");
  return antwort;
}

Antwort stromKopf() {
  Antwort antwort;
  antwort.typ = "text/event-stream";
  antwort.kopf.emplace_back("Cache-Control", "no-store");
  return antwort;
}

Antwort ausgelastet() {
  Antwort antwort = fehlerAntwort(503, "too many large answers at once");
  antwort.kopf.emplace_back("Retry-After", "5");
  return antwort;
}

std::string ereignisText(std::string_view json, bool erstes) {
  std::string text = erstes ? "retry: 2000\ndata: " : "data: ";
  text.append(json);
  text.append("\n\n");
  return text;
}

Bearbeitung bearbeiten(const Anfrage& anfrage, Verteiler& verteiler) {
  if (lesend(anfrage)) {
    for (std::size_t i = 0; i < kSeitenAnzahl; ++i) {
      if (kSeiten[i].pfad != anfrage.pfad) continue;
      Bearbeitung b = sofort(seite(kSeiten[i]));
      b.besuch = anfrage.pfad == "/" || anfrage.pfad == "/overlay";
      return b;
    }
  }
  const bool post = anfrage.methode == "POST";
  for (const Route& route : kRouten) {
    if (!passt(route, anfrage.pfad) || route.post != post || (!post && !lesend(anfrage))) continue;
    // A page of a foreign site rebound to this machine's address names its
    // own host: it reads nothing and commands nothing.
    const std::optional<std::string_view> origin = post ? ansicht(anfrage.origin) : std::nullopt;
    if (!befehlErlaubt(ansicht(anfrage.host), origin, rechner()))
      return sofort(abgewiesen(anfrage));
    // A page of another site the player visits may fire requests at this
    // address (an <img>, a fetch without CORS) to keep the front busy; the
    // browser says so.
    if (anfrage.abrufOrt == "cross-site") return sofort(fehlerAntwort(403, "cross-site request"));
    Bearbeitung b;
    // A HEAD of the stream gets the stream's headers, and no stream.
    if (route.bearbeiten == nullptr && anfrage.methode == "HEAD") return sofort(stromKopf());
    if (route.bearbeiten == nullptr) {
      b.art = Bearbeitung::Art::Strom;
      b.besuch = true;
      return b;
    }
    if (!route.wartet) return sofort(route.bearbeiten(anfrage, verteiler));
    b.art = Bearbeitung::Art::Arbeit;
    b.arbeit = [&verteiler, anfrage, bearbeiten = route.bearbeiten] {
      return bearbeiten(anfrage, verteiler);
    };
    return b;
  }
  return sofort(fehlerAntwort(404, "not found"));
}
