// The Windows program's web front under Wine: omsi-server.exe serves the
// state and the event stream on port 4042 beside the Windows stand-in, and
// a command by POST reaches the simulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TempVerzeichnis.h"
#include "Warten.h"
#include "WinProzess.h"
#include "WinStandin.h"

using namespace std::chrono_literals;
using Json = nlohmann::json;
namespace net = boost::asio;
namespace http = boost::beast::http;
using tcp = net::ip::tcp;

namespace {

struct Antwort {
  int status = 0;  // 0: no answer
  std::string koerper;
};

tcp::socket verbinden(net::io_context& ein, boost::system::error_code& fehler) {
  tcp::socket socket(ein);
  socket.connect({net::ip::make_address("127.0.0.1"), 4042}, fehler);
  return socket;
}

// One request on a connection of its own, as a browser on this machine
// sends it, with the extra header lines `kopf`.
Antwort anfrage(http::verb methode, const char* pfad,
                const std::vector<std::pair<std::string, std::string>>& kopf = {}) {
  net::io_context ein;
  boost::system::error_code fehler;
  tcp::socket socket = verbinden(ein, fehler);
  if (fehler) return {};
  http::request<http::string_body> a(methode, pfad, 11);
  a.set(http::field::host, "127.0.0.1:4042");
  for (const auto& [name, wert] : kopf) a.set(name, wert);
  a.prepare_payload();
  http::write(socket, a, fehler);
  boost::beast::flat_buffer puffer;
  http::response<http::string_body> b;
  if (!fehler) http::read(socket, puffer, b, fehler);
  if (fehler) return {};
  return {static_cast<int>(b.result_int()), b.body()};
}

Json zustand() {
  const Antwort a = anfrage(http::verb::get, "/api/state");
  if (a.status != 200) return Json();
  return Json::parse(a.koerper, nullptr, false);
}

// The first `anzahl` events of a stream (fewer when it ends or breaks).
std::vector<Json> ereignisse(std::size_t anzahl) {
  std::vector<Json> gelesen;
  net::io_context ein;
  boost::system::error_code fehler;
  tcp::socket socket = verbinden(ein, fehler);
  if (fehler) return gelesen;
  const std::string bitte = "GET /api/events HTTP/1.1\r\nHost: 127.0.0.1:4042\r\n\r\n";
  net::write(socket, net::buffer(bitte), fehler);
  std::string puffer;
  char block[4096];
  while (!fehler && gelesen.size() < anzahl) {
    puffer.append(block, socket.read_some(net::buffer(block), fehler));
    for (std::size_t ende; (ende = puffer.find("\n\n")) != std::string::npos;) {
      const std::string teil = puffer.substr(0, ende);
      puffer.erase(0, ende + 2);
      const std::size_t stelle = teil.find("data: ");
      if (stelle != std::string::npos) gelesen.push_back(Json::parse(teil.substr(stelle + 6)));
    }
  }
  return gelesen;
}

TEST(WindowsWeb, StateEventsAndCommandsBesideTheWindowsStandin) {
  TempVerzeichnis verzeichnis;
  WinStandin standin({.fahren = true});
  standin.setze("unfaelle", "2");
  WinProzess server(WinProzess::server(verzeichnis.pfad()));

  Json z;
  ASSERT_TRUE(bis(
      [&] {
        z = zustand();
        return z.is_object() && z["attached"] == true && z["record"]["accidents"] == 2;
      },
      20s))
      << z.dump();
  EXPECT_TRUE(z["session"].is_string());
  EXPECT_EQ(z["trip"]["line"].is_number_integer(), true);

  const std::vector<Json> strom = ereignisse(4);
  ASSERT_EQ(strom.size(), 4u);
  EXPECT_NE(strom.front()["position"]["x"], strom.back()["position"]["x"]) << "the bus moves";
  EXPECT_EQ(strom.back()["trip"]["line"], 62);

  const Antwort pause = anfrage(http::verb::post, "/api/pause");
  EXPECT_EQ(pause.status, 200);
  EXPECT_EQ(pause.koerper, R"({"ok":true})");
  EXPECT_TRUE(bis([&] { return standin.liesInt("pause") == 1; }, 3s));

  EXPECT_EQ(anfrage(http::verb::post, "/api/resume", {{"Origin", "http://evil.example"}}).status,
            403);
  EXPECT_EQ(anfrage(http::verb::get, "/api/state", {{"Host", "evil.example:4042"}}).status, 403);

  // The page's icon as the bytes of a PNG of 192 by 192 pixels, and QR
  // codes only for this machine's own addresses, drawn by the generator
  // compiled into the program.
  const Antwort symbol = anfrage(http::verb::get, "/symbol-192.png");
  EXPECT_EQ(symbol.status, 200);
  EXPECT_EQ(symbol.koerper.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(symbol.koerper.substr(16, 8), std::string("\0\0\0\xc0\0\0\0\xc0", 8));
  EXPECT_EQ(anfrage(http::verb::get, "/api/qr?address=127.0.0.1").status, 404);
  const Json info = Json::parse(anfrage(http::verb::get, "/api/info").koerper, nullptr, false);
  ASSERT_TRUE(info.is_object());
  EXPECT_EQ(info["this_device"], true);
  for (const Json& adresse : info["addresses"]) {
    const Antwort qr =
        anfrage(http::verb::get, ("/api/qr?address=" + adresse.get<std::string>()).c_str());
    EXPECT_EQ(qr.status, 200) << adresse;
    EXPECT_EQ(qr.koerper.rfind("<svg", 0), 0u) << qr.koerper;
  }

  standin.toeten();
  EXPECT_TRUE(bis([&] { return zustand()["attached"] == false; }, 5s));
}

// The Windows program's logbook (SQLite compiled into the .exe): trips cut
// where the trip and the line change, served as JSON and CSV, in the file
// beside the program's other files.
TEST(WindowsWeb, TheLogbookIsWrittenAndServedBesideTheWindowsStandin) {
  TempVerzeichnis verzeichnis;
  WinStandin standin({.fahren = true});
  WinProzess server(WinProzess::server(verzeichnis.pfad()));
  ASSERT_TRUE(bis(
      [&] {
        const Json z = zustand();
        return z.is_object() && z["attached"] == true;
      },
      20s));
  std::this_thread::sleep_for(2s);
  standin.setze("trip", "8");
  std::this_thread::sleep_for(2s);
  standin.setze("linie", "5");
  Json t;
  ASSERT_TRUE(bis(
      [&] {
        t = Json::parse(anfrage(http::verb::get, "/api/logbook/trips").koerper, nullptr, false);
        return t.is_object() && t["total"] == 2;
      },
      20s))
      << t.dump();
  const Json& neuere = t["trips"][0];
  const Json& erste = t["trips"][1];
  EXPECT_EQ(erste["trip"], 7);
  EXPECT_EQ(neuere["trip"], 8);
  EXPECT_EQ(neuere["line"], 62);
  EXPECT_EQ(neuere["end_reason"], "changed");
  EXPECT_EQ(neuere["started"], erste["ended"]);
  EXPECT_GT(neuere["differences"]["distance"].get<int>(), 0);
  const Json jetzt =
      Json::parse(anfrage(http::verb::get, "/api/logbook/current").koerper, nullptr, false);
  EXPECT_EQ(jetzt["state"], "writing");
  EXPECT_EQ(jetzt["trip"]["line"], 5);
  const Antwort csv = anfrage(http::verb::get, "/api/logbook/trips.csv");
  EXPECT_EQ(csv.status, 200);
  EXPECT_EQ(csv.koerper.rfind("id,session,", 0), 0u);
  EXPECT_EQ(std::count(csv.koerper.begin(), csv.koerper.end(), '\n'), 3);
  EXPECT_EQ(anfrage(http::verb::get, "/logbook").status, 200);
  EXPECT_TRUE(std::filesystem::exists(verzeichnis.pfad() / "fahrtenbuch.sqlite"));
}

}  // namespace
