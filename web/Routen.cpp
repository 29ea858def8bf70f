#include "web/Routen.h"

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/Netz.h"
#include "simulator/Steuerbefehle.h"
#include "web/Seiten.h"
#include "web/Waechter.h"

namespace {

constexpr char kJson[] = "application/json";

std::optional<std::string_view> kopfzeile(const httplib::Request& anfrage, const char* name) {
  if (!anfrage.has_header(name)) return std::nullopt;
  const auto stelle = anfrage.headers.find(name);
  return std::string_view(stelle->second);
}

void jsonAntwort(httplib::Response& antwort, const nlohmann::ordered_json& json) {
  antwort.set_header("Cache-Control", "no-store");
  antwort.set_content(json.dump(), kJson);
}

void zustand(Verteiler& verteiler, const httplib::Request&, httplib::Response& antwort) {
  antwort.set_header("Cache-Control", "no-store");
  antwort.set_content(verteiler.jetzt(), kJson);
}

void info(Verteiler&, const httplib::Request& anfrage, httplib::Response& antwort) {
  jsonAntwort(antwort, {{"name", plattform::rechnername()},
                        {"addresses", plattform::lokaleAdressen()},
                        {"port", anfrage.local_port}});
}

// One stream: the state at once, then every event, and a comment line when
// nothing happened for a while. A client that stops reading makes a write
// fail after the write time-out, and the stream ends.
void ereignisse(Verteiler& verteiler, const httplib::Request&, httplib::Response& antwort) {
  std::shared_ptr<Verteiler::Platz> platz = verteiler.anmelden();
  if (platz == nullptr) {
    antwort.status = 503;
    antwort.set_header("Retry-After", "5");
    return jsonAntwort(antwort, {{"ok", false}, {"error", "too many streams"}});
  }
  antwort.set_header("Cache-Control", "no-store");
  auto gesehen = std::make_shared<std::uint64_t>(verteiler.letzteNummer());
  antwort.set_chunked_content_provider(
      "text/event-stream",
      [&verteiler, gesehen, erstes = true](std::size_t, httplib::DataSink& senke) mutable {
        std::string text;
        if (erstes) {
          // The first values come from the stream's source once it has
          // refreshed them (it may have been asleep), else from the store.
          erstes = false;
          auto ereignis = verteiler.naechstes(*gesehen, 2 * Verteiler::kPeriode);
          if (ereignis) *gesehen = ereignis->nummer;
          text = "retry: 2000\ndata: " + (ereignis ? ereignis->json : verteiler.jetzt()) + "\n\n";
        } else if (auto ereignis = verteiler.naechstes(*gesehen, kStromLebenszeichen)) {
          *gesehen = ereignis->nummer;
          text = "data: " + ereignis->json + "\n\n";
        } else {
          text = ": still here\n\n";
        }
        return senke.write(text.data(), text.size());
      },
      [platz](bool) mutable { platz.reset(); });
}

template <Steuerbefehl befehl>
void steuern(Verteiler&, const httplib::Request&, httplib::Response& antwort) {
  steuerbefehlAusfuehren(befehl);
  jsonAntwort(antwort, {{"ok", true}});
}

struct Route {
  bool post;
  const char* pfad;
  void (*bearbeiten)(Verteiler&, const httplib::Request&, httplib::Response&);
};

constexpr std::array<Route, 8> kRouten = {{
    {false, "/api/state", &zustand},
    {false, "/api/events", &ereignisse},
    {false, "/api/info", &info},
    {true, "/api/pause", &steuern<Steuerbefehl::Pausieren>},
    {true, "/api/resume", &steuern<Steuerbefehl::Fortsetzen>},
    {true, "/api/collisions-off", &steuern<Steuerbefehl::KollisionenAus>},
    {true, "/api/free-play", &steuern<Steuerbefehl::FreiesSpiel>},
    {true, "/api/focus", &steuern<Steuerbefehl::Fokussieren>},
}};

// The library's patterns are regular expressions: a path stands for itself.
std::string genau(std::string_view pfad) {
  std::string muster;
  for (char c : pfad) {
    if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos) muster += '\\';
    muster += c;
  }
  return muster;
}

void seiteEintragen(httplib::Server& server, const Seite& seite) {
  server.Get(genau(seite.pfad), [&seite](const httplib::Request&, httplib::Response& antwort) {
    // Nothing from elsewhere; the control page is never framed by another
    // site (a click there would drive the simulator).
    antwort.set_header("Content-Security-Policy",
                       "default-src 'self'; img-src 'self' data:; frame-ancestors " +
                           std::string(seite.pfad == "/overlay" ? "*" : "'none'"));
    antwort.set_header("X-Content-Type-Options", "nosniff");
    antwort.set_content(seite.inhalt.data(), seite.inhalt.size(), std::string(seite.typ));
  });
}

// A command may carry a body, which is read and ignored, so that the next
// request on the connection starts where it should. Without Content-Length
// and Transfer-Encoding a request has none (the library would wait for the
// connection's end instead). False when it could not be read or is too long.
bool koerperVerwerfen(const httplib::Request& anfrage, const httplib::ContentReader& leser) {
  if (!anfrage.has_header("Content-Length") && !anfrage.has_header("Transfer-Encoding"))
    return true;
  return leser([](const char*, std::size_t) { return true; });
}

void fehler(httplib::Response& antwort, int status, const char* text) {
  antwort.status = status;
  jsonAntwort(antwort, {{"ok", false}, {"error", text}});
}

// Every POST: the body, then the guard, then the route.
void befehlAnnehmen(Verteiler& verteiler, const httplib::Request& anfrage,
                    httplib::Response& antwort, const httplib::ContentReader& leser) {
  if (!koerperVerwerfen(anfrage, leser)) {
    antwort.set_header("Connection", "close");
    return fehler(antwort, antwort.status >= 400 ? antwort.status : 400, "bad body");
  }
  if (!befehlErlaubt(kopfzeile(anfrage, "Host"), kopfzeile(anfrage, "Origin"),
                     plattform::rechnername()))
    return fehler(antwort, 403, "forbidden");
  for (const Route& route : kRouten)
    if (route.post && anfrage.path == route.pfad)
      return route.bearbeiten(verteiler, anfrage, antwort);
  fehler(antwort, 404, "not found");
}

void fehlerseite(const httplib::Request&, httplib::Response& antwort) {
  if (!antwort.body.empty()) return;
  jsonAntwort(antwort, {{"ok", false},
                        {"error", antwort.status == 404   ? "not found"
                                  : antwort.status == 413 ? "too large"
                                                          : "bad request"}});
}

}  // namespace

void routenEintragen(httplib::Server& server, Verteiler& verteiler) {
  for (const Route& route : kRouten) {
    if (route.post) continue;
    server.Get(genau(route.pfad),
               [&verteiler, route](const httplib::Request& anfrage, httplib::Response& antwort) {
                 route.bearbeiten(verteiler, anfrage, antwort);
               });
  }
  for (std::size_t i = 0; i < kSeitenAnzahl; ++i) seiteEintragen(server, kSeiten[i]);
  server.Post(".*", [&verteiler](const httplib::Request& anfrage, httplib::Response& antwort,
                                 const httplib::ContentReader& leser) {
    befehlAnnehmen(verteiler, anfrage, antwort, leser);
  });
  server.set_error_handler(&fehlerseite);
}
