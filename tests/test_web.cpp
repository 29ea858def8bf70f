// The web front over real HTTP beside a running stand-in simulator: the
// state document, the attachment across a simulator restart, the commands
// and their guards, bad input, and event streams (several, full, stalled).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "Klient.h"
#include "WebHostTest.h"
#include "support/Standin.h"
#include "web/Diagnose.h"
#include "web/Verteiler.h"

using namespace std::chrono_literals;
using Json = nlohmann::json;
using Uhr = std::chrono::steady_clock;

namespace {

Standin fahrender() {
  Standin::Optionen o;
  o.fahren = true;
  return Standin(o);
}

using Web = WebHostTest;

TEST_F(Web, StateHasItsShapeAndTheStoresValuesExactly) {
  Standin s;
  const std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  const std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  const std::vector<std::pair<const char*, double>> werte = {{"haltestellenzuSpaet", kMax},
                                                             {"haltestellenzuFrueh", kMin},
                                                             {"gefahreneStrecke", 123456},
                                                             {"unfaelle", 3},
                                                             {"fahrerflucht", 1},
                                                             {"schwereUnfaelle", 2},
                                                             {"verletzteFussgaenger", 4},
                                                             {"ticketsVerkauft", 99},
                                                             {"einnahmen", 0.1},
                                                             {"fahrgastkomfort1", -7},
                                                             {"fahrgastkomfort2", 8},
                                                             {"fahrscheinverkaufBewertung1", 9},
                                                             {"fahrscheinverkaufBewertung2", 10},
                                                             {"fahrstil", 92.123456789},
                                                             {"x", 12.5},
                                                             {"y", -3.25},
                                                             {"kachel", 7},
                                                             {"zeile45", 0.1},
                                                             {"zeile47", 1},
                                                             {"linie", 5},
                                                             {"umlauf", 2},
                                                             {"trip", 14},
                                                             {"fahrplanaktivInt", 1},
                                                             {"haltestellen", 17}};
  for (const auto& [name, wert] : werte) s.setze(name, wert);
  ASSERT_TRUE(bis([&] { return zustand()["record"]["stops"] == 17; }));
  // Position and trip are refreshed from the simulator while a stream is open.
  Ereignisstrom strom(port);
  ASSERT_TRUE(bis([&] {
    auto e = strom.naechstes(1s);
    return e && (*e)["trip"]["trip"] == 14;
  }));

  const HttpAntwort antwort = http(port, "GET", "/api/state");
  const auto z = nlohmann::ordered_json::parse(antwort.koerper);
  std::vector<std::string> schluessel;
  for (const auto& [k, v] : z.items()) schluessel.push_back(k);
  EXPECT_EQ(schluessel,
            (std::vector<std::string>{"attached", "session", "age_ms", "attachment", "notices",
                                      "position", "trip", "record", "switches"}));
  EXPECT_EQ(z["notices"], nlohmann::ordered_json::array());
  std::vector<std::string> akte;
  for (const auto& [k, v] : z["record"].items()) akte.push_back(k);
  EXPECT_EQ(akte, (std::vector<std::string>{
                      "stops", "late", "early", "distance", "accidents", "hit_and_run",
                      "serious_accidents", "injured_pedestrians", "tickets", "takings", "comfort1",
                      "comfort2", "ticket_rating1", "ticket_rating2", "driving_style"}));
  const Json r = z["record"];
  for (const char* ganz : {"stops", "late", "early", "distance", "tickets", "comfort1"})
    EXPECT_TRUE(r[ganz].is_number_integer()) << ganz;
  EXPECT_EQ(r["stops"], 17);
  EXPECT_EQ(r["late"], kMax);
  EXPECT_EQ(r["early"], kMin);
  EXPECT_EQ(r["distance"], 123456);
  EXPECT_EQ(r["accidents"], 3);
  EXPECT_EQ(r["hit_and_run"], 1);
  EXPECT_EQ(r["serious_accidents"], 2);
  EXPECT_EQ(r["injured_pedestrians"], 4);
  EXPECT_EQ(r["tickets"], 99);
  EXPECT_EQ(r["comfort1"], -7);
  EXPECT_EQ(r["comfort2"], 8);
  EXPECT_EQ(r["ticket_rating1"], 9);
  EXPECT_EQ(r["ticket_rating2"], 10);
  // Floats as the store holds them: the float, widened without loss.
  EXPECT_EQ(r["takings"].get<double>(), static_cast<double>(0.1f));
  EXPECT_EQ(r["driving_style"].get<double>(),
            static_cast<double>(static_cast<float>(92.123456789)));
  const Json p = z["position"];
  EXPECT_EQ(p["x"].get<double>(), 12.5);
  EXPECT_EQ(p["y"].get<double>(), -3.25);
  EXPECT_EQ(p["tile"], 7);
  EXPECT_TRUE(p["tile"].is_number_integer());
  EXPECT_EQ(p["zeile45"].get<double>(), static_cast<double>(0.1f));
  EXPECT_EQ(p["zeile47"].get<double>(), 1.0);
  using Geordnet = nlohmann::ordered_json;
  EXPECT_EQ(z["trip"], Geordnet::parse(R"({"line":5,"block":2,"trip":14,"timetable":1})"));
  EXPECT_EQ(z["switches"], Geordnet::parse(R"({"collisions_off":false,"free_play":false})"));
  EXPECT_EQ(z["attached"], true);
  EXPECT_TRUE(z["session"].is_string());
  EXPECT_TRUE(z["age_ms"].is_number_integer());
  EXPECT_LT(z["age_ms"].get<int>(), 1000);
  const Json a = z["attachment"];
  EXPECT_EQ(a["reason"], "reading");
  EXPECT_EQ(a["pid"], s.pid());
  EXPECT_EQ(a["program"], "omsi-standin");
  const std::string pid = std::to_string(s.pid());
  EXPECT_EQ(a["text"]["en"], "Reading the game (omsi-standin, pid " + pid + ").");
  EXPECT_EQ(a["text"]["de"], "Liest das Spiel (omsi-standin, pid " + pid + ").");
  EXPECT_EQ(a["short"]["de"], "Liest das Spiel");
  const auto jetzt = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  EXPECT_TRUE(a["since"].is_number_integer());
  EXPECT_LE(a["since"].get<std::int64_t>(), jetzt);
  EXPECT_GT(a["since"].get<std::int64_t>(), jetzt - 60000);
  EXPECT_TRUE(a["help"].is_null());
}

// Before any simulator was read, the state shows no values as read: no
// position, trip or record, and no age; the values come once they are read.
TEST_F(Web, ValuesNeverReadAreNotShownAsRead) {
  const Json z = zustand();
  EXPECT_EQ(z["attached"], false);
  EXPECT_TRUE(z["age_ms"].is_null()) << z.dump();
  EXPECT_TRUE(z["position"].is_null()) << z.dump();
  EXPECT_TRUE(z["trip"].is_null()) << z.dump();
  EXPECT_TRUE(z["record"].is_null()) << z.dump();
  Ereignisstrom strom(port);
  const std::optional<Json> erstes = strom.naechstes(3s);
  ASSERT_TRUE(erstes);
  EXPECT_TRUE((*erstes)["position"].is_null()) << erstes->dump();
  Standin s;
  s.setze("x", 812.25);
  ASSERT_TRUE(bis([&] { return angebunden(); }));
  const Json danach = zustand();
  EXPECT_EQ(danach["position"]["x"].get<double>(), 812.25) << danach.dump();
  EXPECT_TRUE(danach["record"].is_object()) << danach.dump();
  EXPECT_LT(danach["age_ms"].get<int>(), 1000);
}

// A program that asks the state alone (a script, a stream deck) gets the
// position and trip as they are now, and an age that vouches for them.
TEST_F(Web, StateAloneReadsThePositionAndTripNow) {
  Standin s;
  ASSERT_TRUE(bis([&] { return angebunden(); }));
  const std::vector<std::pair<const char*, double>> werte = {
      {"x", 812.25}, {"y", -40.5}, {"kachel", 3}, {"linie", 62}, {"umlauf", 4}, {"trip", 7}};
  for (const auto& [name, wert] : werte) s.setze(name, wert);
  // What an earlier request read counts as now for a push period (100 ms).
  std::this_thread::sleep_for(150ms);
  const Json z = zustand();
  EXPECT_EQ(z["position"]["x"].get<double>(), 812.25);
  EXPECT_EQ(z["position"]["y"].get<double>(), -40.5);
  EXPECT_EQ(z["position"]["tile"], 3);
  EXPECT_EQ(z["trip"]["line"], 62);
  EXPECT_EQ(z["trip"]["block"], 4);
  EXPECT_EQ(z["trip"]["trip"], 7);
  EXPECT_LT(z["age_ms"].get<int>(), 1000);
  // Without a simulator nothing can be read: the values stay, their age
  // grows from the last time they were.
  s.toeten();
  ASSERT_TRUE(bis([&] { return !angebunden(); }, 3s));
  std::this_thread::sleep_for(1200ms);
  const Json ohne = zustand();
  EXPECT_EQ(ohne["position"]["x"].get<double>(), 812.25);
  EXPECT_GT(ohne["age_ms"].get<int>(), 1000);
  EXPECT_EQ(ohne["attachment"]["reason"], "no_window");
  EXPECT_EQ(ohne["attachment"]["help"], "/docs/linux.md#not-attached-no-window");
  EXPECT_TRUE(ohne["attachment"]["pid"].is_null());
}

TEST_F(Web, AttachedEndsWithinAPassAndTheSessionChangesWithTheSimulator) {
  auto erster = std::make_unique<Standin>();
  ASSERT_TRUE(bis([&] { return angebunden(); }));
  const Json vorher = zustand();
  const std::string sitzung = vorher["session"];
  erster->toeten();
  const auto getoetet = Uhr::now();
  ASSERT_TRUE(bis([&] { return !angebunden(); }, 3s));
  const auto dauer = std::chrono::duration_cast<std::chrono::milliseconds>(Uhr::now() - getoetet);
  // One pass: the 200 ms pause and the pass itself (slow under sanitizers).
  EXPECT_LT(dauer.count(), 1000);
  const Json ohne = zustand();
  EXPECT_TRUE(ohne["session"].is_null());
  // The values stay, as the store holds them, but are not live any more.
  EXPECT_EQ(ohne["record"], vorher["record"]);

  Standin zweiter;
  ASSERT_TRUE(bis([&] { return angebunden(); }));
  const Json neu = zustand();
  EXPECT_TRUE(neu["session"].is_string());
  EXPECT_NE(neu["session"], sitzung);
  EXPECT_LT(neu["age_ms"].get<int>(), 1000);
}

TEST_F(Web, CommandsActOnTheSimulatorAsTheRawOnesDo) {
  Standin s;
  ASSERT_TRUE(bis([&] { return angebunden(); }));
  auto befehl = [&](const char* pfad) {
    const HttpAntwort a = http(port, "POST", pfad);
    EXPECT_EQ(a.status, 200) << pfad;
    EXPECT_EQ(a.koerper, R"({"ok":true})") << pfad;
  };
  befehl("/api/pause");
  EXPECT_TRUE(bis([&] { return s.liesInt("pause") == 1; }, 2s));
  befehl("/api/resume");
  EXPECT_TRUE(bis([&] { return s.liesInt("pause") == 0; }, 2s));
  befehl("/api/collisions-off");
  EXPECT_TRUE(
      bis([&] { return s.liesInt("kollision1") == 0 && s.liesInt("kollision4") == 0; }, 2s));
  befehl("/api/free-play");
  EXPECT_TRUE(bis([&] { return s.liesInt("freiesSpiel") == 1; }, 2s));
  EXPECT_EQ(zustand()["switches"], Json::parse(R"({"collisions_off":true,"free_play":true})"));
  const std::string vorFokus = s.befehl("fokus");
  befehl("/api/focus");
  EXPECT_NE(s.befehl("fokus"), vorFokus);
}

// With no simulator a command says so: a request for the polling loop is
// kept for the first attached pass (202, queued), the window cannot come to
// the front (409); once a simulator is there, the kept one is carried out.
TEST_F(Web, CommandsWithoutASimulatorSayTheyAreQueuedOrFailed) {
  ASSERT_FALSE(angebunden());
  const HttpAntwort pause = http(port, "POST", "/api/pause");
  EXPECT_EQ(pause.status, 202);
  EXPECT_EQ(pause.json(), (Json{{"ok", true}, {"queued", true}}));
  const HttpAntwort fokus = http(port, "POST", "/api/focus");
  EXPECT_EQ(fokus.status, 409);
  EXPECT_EQ(fokus.json(), (Json{{"ok", false}, {"error", "no simulator window"}}));
  Standin s;
  EXPECT_TRUE(bis([&] { return s.liesInt("pause") == 1; }, 3s)) << "the kept pause was lost";
}

TEST_F(Web, CommandsFromOtherSitesOrForeignHostsAreRefusedWithoutEffect) {
  Standin s;
  ASSERT_TRUE(bis([&] { return angebunden(); }));
  const std::string eigen = "127.0.0.1:" + std::to_string(port);
  auto roh = [&](const std::string& kopf) {
    return httpRoh(port, "POST /api/pause HTTP/1.1\r\n" + kopf +
                             "Content-Length: 0\r\nConnection: close\r\n\r\n");
  };
  const std::string verboten[] = {
      "Host: " + eigen + "\r\nOrigin: http://evil.example\r\n",
      "Host: " + eigen + "\r\nOrigin: null\r\n",
      "Host: " + eigen + "\r\nOrigin: http://127.0.0.1:1\r\n",
      "Host: evil.example:" + std::to_string(port) + "\r\n",
      "Host: evil.example\r\nOrigin: http://evil.example\r\n",
      "",
  };
  for (const std::string& kopf : verboten) {
    const HttpAntwort a = roh(kopf);
    EXPECT_EQ(a.status, 403) << kopf;
    EXPECT_EQ(a.json()["ok"], false) << kopf;
  }
  std::this_thread::sleep_for(600ms);  // three passes: nothing was asked for
  EXPECT_EQ(s.liesInt("pause"), 0);
  EXPECT_EQ(roh("Host: " + eigen + "\r\nOrigin: http://" + eigen + "\r\n").status, 200);
  EXPECT_TRUE(bis([&] { return s.liesInt("pause") == 1; }, 2s));
}

// The page's own files: the icons byte for byte as pictures (no character
// set), text as UTF-8, and what the page on the PC needs to be reached
// from a phone: where the asker runs, and QR codes of this machine's
// addresses only.
TEST_F(Web, IconsAreServedAsTheyAreAndQrCodesOnlyForThisMachinesAddresses) {
  for (const char* name : {"symbol-192.png", "symbol-512.png"}) {
    const HttpAntwort a = http(port, "GET", std::string("/") + name);
    EXPECT_EQ(a.status, 200) << name;
    EXPECT_NE(a.kopf.find("Content-Type: image/png\r\n"), std::string::npos) << a.kopf;
    std::ifstream datei(std::string(OMSI_QUELLE) + "/web/seiten/" + name, std::ios::binary);
    const std::string inhalt((std::istreambuf_iterator<char>(datei)), {});
    EXPECT_EQ(a.koerper.size(), inhalt.size()) << name;
    EXPECT_TRUE(a.koerper == inhalt) << name;
  }
  EXPECT_NE(http(port, "GET", "/manifest.webmanifest")
                .kopf.find("Content-Type: application/manifest+json; charset=utf-8"),
            std::string::npos);
  EXPECT_NE(http(port, "GET", "/").kopf.find("Content-Type: text/html; charset=utf-8"),
            std::string::npos);

  const Json info = http(port, "GET", "/api/info").json();
  EXPECT_EQ(info["this_device"], true) << "asked through loopback";
  EXPECT_EQ(info["other_device_seen"], false);
  EXPECT_EQ(http(port, "GET", "/api/qr").status, 400);
  for (const char* fremd : {"127.0.0.1", "192.0.2.77", "", "127.0.0.1%00"})
    EXPECT_EQ(http(port, "GET", std::string("/api/qr?address=") + fremd).status, 404) << fremd;
  for (const auto& adresse : info["addresses"]) {
    const HttpAntwort a =
        http(port, "GET", "/api/qr?x=1&address=" + adresse.get<std::string>() + "&y");
    EXPECT_EQ(a.status, 200) << adresse;
    EXPECT_NE(a.kopf.find("Content-Type: image/svg+xml"), std::string::npos) << a.kopf;
    EXPECT_NE(a.koerper.find("<title>http://" + adresse.get<std::string>() + ":" +
                             std::to_string(port) + "/</title>"),
              std::string::npos)
        << a.koerper;
  }
  // A page or a stream opened from this machine is no other device's visit.
  Ereignisstrom strom(port);
  ASSERT_TRUE(strom.naechstes(5s));
  EXPECT_EQ(http(port, "GET", "/api/info").json()["other_device_seen"], false);
}

// The guides the page links to are served as they are committed, every
// one of them, so a link from the page or from one guide to another works
// without the internet.
TEST_F(Web, EveryGuideUnderDocsIsServedByteForByte) {
  std::vector<std::filesystem::path> anleitungen;
  for (const auto& eintrag :
       std::filesystem::directory_iterator(std::string(OMSI_QUELLE) + "/docs"))
    if (eintrag.path().extension() == ".md") anleitungen.push_back(eintrag.path());
  ASSERT_FALSE(anleitungen.empty());
  for (const auto& anleitung : anleitungen) {
    const std::string pfad = "/docs/" + anleitung.filename().string();
    const HttpAntwort a = http(port, "GET", pfad);
    EXPECT_EQ(a.status, 200) << pfad;
    EXPECT_NE(a.kopf.find("Content-Type: text/plain; charset=utf-8\r\n"), std::string::npos)
        << pfad << "\n"
        << a.kopf;
    std::ifstream datei(anleitung, std::ios::binary);
    const std::string inhalt((std::istreambuf_iterator<char>(datei)), {});
    EXPECT_TRUE(a.koerper == inhalt) << pfad << " differs from the committed file";
  }
  EXPECT_EQ(http(port, "GET", "/docs/no-such-guide.md").status, 404);
}

TEST_F(Web, BadInputGetsItsStatusAndASilentClientHoldsNobody) {
  EXPECT_EQ(httpRoh(port, "NONSENSE\r\n\r\n").status, 400);
  EXPECT_EQ(httpRoh(port, "GET\r\nConnection: close\r\n\r\n").status, 400);
  EXPECT_EQ(httpRoh(port, "GET /api/state HTTP/1.1\nConnection: close\n\n").status, 400);
  EXPECT_EQ(http(port, "GET", "/nowhere").status, 404);
  EXPECT_EQ(http(port, "GET", "/api/pause").status, 404);
  EXPECT_EQ(http(port, "POST", "/api/nothing").status, 404);
  const HttpAntwort langerKopf =
      http(port, "GET", "/api/state", "X-Long: " + std::string(20000, 'a') + "\r\n");
  EXPECT_GE(langerKopf.status, 400);
  EXPECT_LT(langerKopf.status, 500);
  EXPECT_GE(http(port, "GET", "/" + std::string(20000, 'a')).status, 400);
  const HttpAntwort langerKoerper =
      httpRoh(port,
              "POST /api/pause HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
              "Content-Length: 100000\r\n\r\n" +
                  std::string(100000, 'x'));
  EXPECT_EQ(langerKoerper.status, 413);
  // A command without Content-Length has no body and is served at once
  // (kept for a simulator: there is none).
  const auto vorher = Uhr::now();
  EXPECT_EQ(httpRoh(port,
                    "POST /api/resume HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                    "Connection: close\r\n\r\n")
                .status,
            202);
  EXPECT_LT(Uhr::now() - vorher, 1s);

  // Silent clients hold nobody up and are let go after a few seconds; one
  // that began a request is told that it took too long.
  std::vector<std::unique_ptr<Klient>> stumme;
  for (int i = 0; i < 8; ++i) {
    stumme.push_back(std::make_unique<Klient>(port));
    if (i % 2 == 0) stumme.back()->senden("GET /api/st");
  }
  const auto start = Uhr::now();
  EXPECT_EQ(http(port, "GET", "/api/state").status, 200);
  EXPECT_LT(Uhr::now() - start, 1s);
  for (std::size_t i = 0; i < stumme.size(); ++i) {
    if (i % 2 == 0) {
      EXPECT_EQ(stumme[i]->alles(7s).substr(0, 12), "HTTP/1.1 408") << i;
    }
    EXPECT_TRUE(stumme[i]->geschlossen(10s)) << i;
  }
}

TEST_F(Web, SeveralStreamsGetEveryChangeAndTheirNumberIsBounded) {
  Standin s = fahrender();
  std::vector<std::unique_ptr<Ereignisstrom>> stroeme;
  for (int i = 0; i < 8; ++i) stroeme.push_back(std::make_unique<Ereignisstrom>(port));
  for (auto& strom : stroeme) {
    std::vector<double> xs;
    const auto start = Uhr::now();
    while (xs.size() < 6 && Uhr::now() - start < 5s)
      if (auto e = strom->naechstes(1s); e && (*e)["attached"] == true)
        xs.push_back((*e)["position"]["x"].get<double>());
    ASSERT_EQ(xs.size(), 6u);
    EXPECT_NE(xs.front(), xs.back()) << "the bus moves";
    EXPECT_NE(strom->kopf().find("Content-Type: text/event-stream"), std::string::npos);
  }
  // At most ten events a second per stream.
  const auto start = Uhr::now();
  int anzahl = 0;
  while (Uhr::now() - start < 2s)
    if (stroeme[0]->naechstes(500ms)) ++anzahl;
  EXPECT_GE(anzahl, 10);
  EXPECT_LE(anzahl, 22);

  while (stroeme.size() < 32) stroeme.push_back(std::make_unique<Ereignisstrom>(port));
  for (auto& strom : stroeme) ASSERT_TRUE(strom->naechstes(5s));
  const HttpAntwort voll = http(port, "GET", "/api/events");
  EXPECT_EQ(voll.status, 503);
  EXPECT_NE(voll.kopf.find("Retry-After: 5"), std::string::npos) << voll.kopf;
  EXPECT_EQ(http(port, "GET", "/api/state").status, 200);
  // The place of a stream that ends is free again.
  stroeme.pop_back();
  EXPECT_TRUE(bis([&] {
    try {
      Ereignisstrom versuch(port);
      return versuch.naechstes(1s).has_value();
    } catch (const std::exception&) {
      return false;
    }
  }));
}

TEST_F(Web, AStreamThatStopsReadingIsDroppedAndStallsNobody) {
  Standin s = fahrender();
  Ereignisstrom stockend(port, true);
  ASSERT_TRUE(stockend.naechstes(5s));
  Ereignisstrom lesend(port);
  // The stalled one never reads again: its server-side queue (32 KiB)
  // fills within seconds, then a write waits out its time-out (5 s) and the
  // stream ends.
  auto letztes = Uhr::now();
  std::chrono::milliseconds groessteLuecke{0};
  int ereignisse = 0;
  const auto start = Uhr::now();
  while (Uhr::now() - start < 20s) {
    ASSERT_TRUE(lesend.naechstes(2s)) << "the reading stream stalled";
    const auto jetzt = Uhr::now();
    groessteLuecke = std::max(
        groessteLuecke, std::chrono::duration_cast<std::chrono::milliseconds>(jetzt - letztes));
    letztes = jetzt;
    ++ereignisse;
    if (ereignisse % 20 == 0) {
      const auto vorher = Uhr::now();
      EXPECT_EQ(http(port, "GET", "/api/state").status, 200);
      EXPECT_LT(Uhr::now() - vorher, 1s);
    }
  }
  EXPECT_LT(groessteLuecke, 1000ms);
  // By now the server has given the stalled stream up: it reads to the end.
  EXPECT_TRUE(stockend.endetBinnen(5s));
}

// The diagnosis names where the files live: with their full paths for this
// machine (the page's own PC), by their names alone for another device, so
// no user name in a path reaches the LAN.
TEST_F(Web, TheDiagnosisShowsFullPathsOnlyToThisMachine) {
  // The history holds the polling loop's first finding once its first pass
  // is done, which on a loaded machine may come after the front's start.
  Json d;
  ASSERT_TRUE(bis([&] {
    const HttpAntwort a = http(port, "GET", "/api/diagnose");
    if (a.status != 200) return false;
    d = a.json();
    return !d["attachment_history"].empty();
  })) << d;
  const std::string ordner = std::filesystem::current_path().string();
  EXPECT_EQ(d["this_device"], true);
  EXPECT_EQ(d["working_folder"], ordner);
  EXPECT_EQ(d["files"]["record"], ordner + "/savePlugin.cfg");
  EXPECT_EQ(d["files"]["checkpoint"], ordner + "/savePlugin.cfg.laufend");
  EXPECT_EQ(d["files"]["logbook"], ordner + "/fahrtenbuch.sqlite");
  EXPECT_EQ(d["ports"]["web"]["port"], port);
  EXPECT_EQ(d["ports"]["web"]["state"], "bound");
  EXPECT_TRUE(d["ports"]["web"]["holder"].is_null());
  EXPECT_EQ(d["ports"]["commands"]["state"], "not_tried");
  EXPECT_EQ(d["logbook"]["state"], "writing");
  EXPECT_TRUE(d["logbook"]["cause"].is_null());
  // The console's last lines, the attachment's among them.
  ASSERT_TRUE(d["console"].is_array());
  bool anbindung = false;
  for (const Json& z : d["console"])
    anbindung = anbindung || z["line"].get<std::string>().starts_with("simulator: ");
  EXPECT_TRUE(anbindung) << d["console"];
  EXPECT_TRUE(d["system"].get<std::string>().starts_with("Linux ")) << d["system"];
  EXPECT_TRUE(d["addresses"].is_array());
  EXPECT_EQ(d["attachment"]["reason"], "no_window");
  EXPECT_EQ(d["attachment_history"].back()["reason"], "no_window");

  Anfrage fern;
  fern.methode = "GET";
  fern.pfad = "/api/diagnose";
  fern.vonDiesemRechner = false;
  Verteiler verteiler(1, [] {});
  const Json anders = Json::parse(diagnoseAntwort(fern, verteiler).koerper);
  EXPECT_EQ(anders["this_device"], false);
  EXPECT_TRUE(anders["working_folder"].is_null());
  EXPECT_TRUE(anders["console"].is_null());
  EXPECT_EQ(anders["files"]["record"], "savePlugin.cfg");
  EXPECT_EQ(anders["files"]["logbook"], "fahrtenbuch.sqlite");
  EXPECT_EQ(anders.dump().find(ordner), std::string::npos) << anders.dump();
}

}  // namespace
