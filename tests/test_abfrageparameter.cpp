// The query's parameters as browsers send them.
#include <gtest/gtest.h>

#include "web/Abfrageparameter.h"

namespace {

TEST(QueryParameter, ReadsAsBrowsersEncode) {
  struct Fall {
    const char* abfrage;
    const char* name;
    std::optional<std::string> erwartet;
  };
  const Fall faelle[] = {
      {"from=2024-05-01&to=2024-05-31&line=62", "line", "62"},
      {"from=2024-05-01&to=2024-05-31&line=62", "from", "2024-05-01"},
      {"from=2024-05-01T14%3A00%2B02%3A00", "from", "2024-05-01T14:00+02:00"},
      {"a=b+c", "a", "b c"},
      {"line=1&line=2", "line", "1"},
      {"line", "line", ""},
      {"line=", "line", ""},
      {"x=1", "line", std::nullopt},
      {"", "line", std::nullopt},
      {"li%6Ee=5", "line", "5"},
      {"line=%4", "line", std::nullopt},
      {"line=%zz", "line", std::nullopt},
      {"&&line=7&", "line", "7"},
  };
  for (const Fall& f : faelle)
    EXPECT_EQ(abfrageParameter(f.abfrage, f.name), f.erwartet) << f.abfrage << " " << f.name;
}

}  // namespace
