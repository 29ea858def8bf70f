// The fixture of the web front's tests: the polling thread and the web
// front on a port of their own (omsi-web-host, OMSI_WEB_HOST), working in a
// temporary directory, and the state read over real HTTP.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Kindprozess.h"
#include "TempVerzeichnis.h"
#include "Warten.h"
#include "WebKlient.h"

class WebHostTest : public ::testing::Test {
 protected:
  using Json = nlohmann::json;

  // `mehr`: further arguments of the host; `ausgabeLesen`: its console lines
  // are read by the test (host.zeile).
  explicit WebHostTest(const std::vector<std::string>& mehr = {}, bool ausgabeLesen = false)
      : host(argumente(mehr), "", ausgabeLesen) {}

  void SetUp() override {
    ASSERT_TRUE(bis([&] { return zustandOderNichts().has_value(); })) << "web front did not start";
  }

  std::optional<Json> zustandOderNichts() {
    try {
      const HttpAntwort a = http(port, "GET", "/api/state");
      if (a.status == 200) return a.json();
    } catch (const std::exception&) {
    }
    return std::nullopt;
  }
  Json zustand() {
    const HttpAntwort a = http(port, "GET", "/api/state");
    EXPECT_EQ(a.status, 200);
    EXPECT_NE(a.kopf.find("Content-Type: application/json"), std::string::npos) << a.kopf;
    return a.json();
  }
  bool angebunden() { return zustand()["attached"] == true; }

  // The host's console lines but those of the attachment's reason
  // ("simulator: ..."), which its polling loop prints whenever it changes.
  std::optional<std::string> frontzeile(std::chrono::milliseconds frist) {
    std::optional<std::string> zeile = host.zeile(frist);
    while (zeile && zeile->starts_with("simulator: ")) zeile = host.zeile(frist);
    return zeile;
  }
  std::vector<std::string> frontzeilenBis(std::chrono::milliseconds frist) {
    std::vector<std::string> zeilen = host.zeilenBis(frist);
    std::erase_if(zeilen, [](const std::string& z) { return z.starts_with("simulator: "); });
    return zeilen;
  }

  TempVerzeichnis verzeichnis;
  int port = freierPort();
  Kindprozess host;

 private:
  std::vector<std::string> argumente(const std::vector<std::string>& mehr) {
    std::vector<std::string> alle = {OMSI_WEB_HOST, std::to_string(port)};
    alle.insert(alle.end(), mehr.begin(), mehr.end());
    return alle;
  }
};
