// The Windows program's web front under Wine: omsi-server.exe serves the
// state and the event stream on port 4042 beside the Windows stand-in, and
// a command by POST reaches the simulator.
#include <gtest/gtest.h>

#include <httplib.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TempVerzeichnis.h"
#include "Warten.h"
#include "WinProzess.h"
#include "WinStandin.h"

using namespace std::chrono_literals;
using Json = nlohmann::json;

namespace {

Json zustand(httplib::Client& klient) {
  const auto antwort = klient.Get("/api/state");
  if (!antwort || antwort->status != 200) return Json();
  return Json::parse(antwort->body, nullptr, false);
}

// The first `anzahl` events of a stream (fewer when it ends or breaks).
std::vector<Json> ereignisse(httplib::Client& klient, std::size_t anzahl) {
  std::vector<Json> gelesen;
  std::string puffer;
  klient.Get("/api/events", [&](const char* daten, std::size_t laenge) {
    puffer.append(daten, laenge);
    for (std::size_t ende; (ende = puffer.find("\n\n")) != std::string::npos;) {
      const std::string block = puffer.substr(0, ende);
      puffer.erase(0, ende + 2);
      const std::size_t stelle = block.find("data: ");
      if (stelle != std::string::npos) gelesen.push_back(Json::parse(block.substr(stelle + 6)));
    }
    return gelesen.size() < anzahl;
  });
  return gelesen;
}

TEST(WindowsWeb, StateEventsAndCommandsBesideTheWindowsStandin) {
  TempVerzeichnis verzeichnis;
  WinStandin standin({.fahren = true});
  standin.setze("unfaelle", "2");
  WinProzess server(WinProzess::server(verzeichnis.pfad()));

  httplib::Client klient("127.0.0.1", 4042);
  klient.set_read_timeout(10, 0);
  Json z;
  ASSERT_TRUE(bis(
      [&] {
        z = zustand(klient);
        return z.is_object() && z["attached"] == true && z["record"]["accidents"] == 2;
      },
      20s))
      << z.dump();
  EXPECT_TRUE(z["session"].is_string());
  EXPECT_EQ(z["trip"]["line"].is_number_integer(), true);

  const std::vector<Json> strom = ereignisse(klient, 4);
  ASSERT_EQ(strom.size(), 4u);
  EXPECT_NE(strom.front()["position"]["x"], strom.back()["position"]["x"]) << "the bus moves";
  EXPECT_EQ(strom.back()["trip"]["line"], 62);

  const auto pause = klient.Post("/api/pause");
  ASSERT_TRUE(pause);
  EXPECT_EQ(pause->status, 200);
  EXPECT_EQ(pause->body, R"({"ok":true})");
  EXPECT_TRUE(bis([&] { return standin.liesInt("pause") == 1; }, 3s));

  httplib::Headers fremd = {{"Origin", "http://evil.example"}};
  const auto verboten = klient.Post("/api/resume", fremd, "", "text/plain");
  ASSERT_TRUE(verboten);
  EXPECT_EQ(verboten->status, 403);

  standin.toeten();
  EXPECT_TRUE(bis([&] { return zustand(klient)["attached"] == false; }, 5s));
}

}  // namespace
