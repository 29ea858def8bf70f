// The logbook's tables as JSON text: dotted names as nested objects, every
// value as JSON has it, texts escaped, bytes that are no UTF-8 replaced,
// numbers that are not finite as null; read back by nlohmann/json.
#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "web/Tabellenjson.h"

namespace {

using Json = nlohmann::json;

TEST(TableJson, DottedNamesNestAndEveryValueReadsBack) {
  Tabelle t;
  t.namen = {"id",
             "start_position.x",
             "start_position.tile",
             "end_position.x",
             "a.b.c",
             "a.b.d",
             "a.e",
             "text",
             "nichts"};
  t.zeilen.push_back({std::int64_t{-9007199254740993}, 0.10000000149011612, std::int64_t{3}, 1e-45,
                      std::int64_t{1}, std::string("x"), 2.5, std::string("say \"hi\"\\\n\t\x01"),
                      Wert{}});
  t.zeilen.push_back({std::int64_t{2}, std::numeric_limits<double>::quiet_NaN(), std::int64_t{0},
                      -std::numeric_limits<double>::infinity(), Wert{}, Wert{}, Wert{},
                      std::string("J\xFCrgen \xC3\xBC \xE2\x82\xAC \xF0\x9F\x9A\x8C \xED\xA0\x80"),
                      std::string()});
  std::string text;
  tabelleJsonAnhaengen(text, t);
  const Json j = Json::parse(text);
  const Json erwartet = Json::parse(R"([
    {"id": -9007199254740993, "start_position": {"x": 0.10000000149011612, "tile": 3},
     "end_position": {"x": 1e-45}, "a": {"b": {"c": 1, "d": "x"}, "e": 2.5},
     "text": "say \"hi\"\\\n\t\u0001", "nichts": null},
    {"id": 2, "start_position": {"x": null, "tile": 0}, "end_position": {"x": null},
     "a": {"b": {"c": null, "d": null}, "e": null},
     "text": "J\ufffdrgen \u00fc \u20ac \ud83d\ude8c \ufffd\ufffd\ufffd", "nichts": ""}
  ])");
  EXPECT_EQ(j, erwartet) << text;
  EXPECT_EQ(j[0]["id"].get<std::int64_t>(), -9007199254740993) << "integers stay exact";
  std::string leer;
  tabelleJsonAnhaengen(leer, Tabelle{{"a.b"}, {}});
  EXPECT_EQ(leer, "[]");
}

}  // namespace
