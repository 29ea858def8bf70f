// The attachment names another program by its file name, which on Linux may
// be any bytes: the state document carries it with U+FFFD in place of bytes
// that are no UTF-8; nlohmann's own writer throws on them, for every
// answer and event that carries the state.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "simulator/Anbindungsgrund.h"
#include "web/JsonText.h"
#include "web/Zustand.h"

TEST(JsonText, AProgramNameThatIsNotUtf8IsCarriedWithItsBytesReplaced) {
  const auto befund =
      Anbindungsbefund::mit(Anbindungsgrund::FremdesFenster, 4711, std::string("J\xFCrgen-Spiel"));
  const nlohmann::ordered_json a = anbindungLesen(befund, std::chrono::system_clock::now());
  EXPECT_THROW((void)a.dump(), nlohmann::json::type_error);
  const std::string text = jsonText(a);
  EXPECT_NE(text.find("\"program\":\"J\xEF\xBF\xBDrgen-Spiel\""), std::string::npos) << text;
  EXPECT_EQ(nlohmann::json::parse(text)["pid"], 4711);
}
