// The checkpoint's text form: what is written is read back, and anything
// that is not byte for byte a written checkpoint is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "files/Sicherungspunkt.h"

namespace {

constexpr char kBoot[] = "8d2e7c1a-5b1f-4c43-9a3e-2f0d6b7e9c10";

Sicherungspunkt beispiel() {
  return {{23183, 460468, kBoot}, {17, 3, 2, 4200, 1, 0, 1, 2, 55, 123.5, 4, 5, 6, 7, 0.5}};
}

// The record as "savePlugin.cfg" holds it.
constexpr char kAkte[] =
    "17\r\n3\r\n2\r\n4200\r\n1\r\n0\r\n1\r\n2\r\n55\r\n123.5\r\n4\r\n5\r\n6\r\n7\r\n0.5";

std::string text(const std::string& simulatorzeile, const std::string& akte = kAkte) {
  return "omsi-server checkpoint 1\r\n" + simulatorzeile + "\r\n" + akte + "\r\nend\r\n";
}

TEST(Sicherungspunkt, TheRecordIsTheSameTextAsSavePluginCfg) {
  EXPECT_EQ(sicherungspunktText(beispiel()), text(std::string("simulator 23183 460468 ") + kBoot));
  Sicherungspunkt windows = beispiel();
  windows.simulator.systemlauf.clear();  // an absolute start mark, no boot id
  windows.simulator.startmarke = 133512345678901234u;
  EXPECT_EQ(sicherungspunktText(windows), text("simulator 23183 133512345678901234 -"));
}

TEST(Sicherungspunkt, WhatIsWrittenIsReadBack) {
  const float einnahmen[] = {
      0, 12.5f, 999999.5f, 1234567, 0.0001f, -3.25f, std::numeric_limits<float>::max(), 1e-30f};
  for (const float e : einnahmen) {
    Sicherungspunkt punkt = beispiel();
    punkt.werte[9] = e;
    punkt.werte[14] = -e;
    punkt.werte[3] = -2147483648.0;
    punkt.werte[4] = 2147483647;
    punkt.simulator = {0xFFFFFFFEu, 18446744073709551615u, "x"};
    const std::string geschrieben = sicherungspunktText(punkt);
    const auto gelesen = sicherungspunktLesen(geschrieben);
    ASSERT_TRUE(gelesen.has_value()) << geschrieben;
    EXPECT_EQ(gelesen->simulator, punkt.simulator);
    // The record's text is what counts: it becomes "savePlugin.cfg".
    EXPECT_EQ(fahrerakteText(gelesen->werte), fahrerakteText(punkt.werte)) << e;
    EXPECT_EQ(sicherungspunktText(*gelesen), geschrieben);
  }
  // The system's own NaN as well: it is saved as "savePlugin.cfg" saves it.
  Sicherungspunkt nan = beispiel();
  nan.werte[14] = std::numeric_limits<double>::quiet_NaN();
  const auto gelesen = sicherungspunktLesen(sicherungspunktText(nan));
  ASSERT_TRUE(gelesen.has_value()) << sicherungspunktText(nan);
  EXPECT_TRUE(std::isnan(gelesen->werte[14]));
}

TEST(Sicherungspunkt, AnythingElseIsDamaged) {
  const std::string gut = sicherungspunktText(beispiel());
  const std::string sim = std::string("simulator 23183 460468 ") + kBoot;
  const std::string kaputt[] = {
      "",
      gut.substr(0, gut.size() - 1),                       // cut in the last line end
      gut.substr(0, gut.size() - 5),                       // without "end"
      gut.substr(0, gut.find("0.5")),                      // cut in the record
      gut + "end\r\n",                                     // one line too many
      gut + "x",                                           // bytes after the end
      std::string(1, '\0') + gut.substr(1),                // a byte flipped on the disk
      "omsi-server checkpoint 2" + gut.substr(24),         // another format
      text(sim, std::string(kAkte).replace(0, 2, "+17")),  // not as written
      text(sim, std::string(kAkte).replace(0, 2, "017")),
      text(sim, std::string(kAkte).replace(0, 2, "17.0")),
      text(sim, std::string(kAkte).replace(0, 2, " 17")),
      text(sim, std::string(kAkte).replace(0, 2, "2147483648")),
      text(sim, std::string(kAkte).replace(0, 2, "")),
      text(sim, std::string(kAkte).replace(std::string(kAkte).find("123.5"), 5, "123.50")),
      text(sim, std::string(kAkte).substr(0, std::string(kAkte).rfind("\r\n"))),  // 14 lines
      text(sim, std::string(kAkte) + "\r\n0"),                                    // 16 lines
      text("simulator 0 460468 -"),  // no process has id 0
      text("simulator 4294967295 460468 -"),
      text("simulator 4294967296 460468 -"),
      text("simulator 023183 460468 -"),
      text("simulator 23183 0460468 -"),
      text("simulator 23183 -460468 -"),
      text("simulator 23183 18446744073709551616 -"),
      text("simulator 23183 460468"),
      text("simulator 23183 460468 "),
      text("simulator 23183 460468 a b"),
      text("simulator 23183  460468 -"),
      text("simulator 23183 460468 " + std::string(65, 'a')),
      text("Simulator 23183 460468 -"),
      // LF alone, as an editor might save it.
      "omsi-server checkpoint 1\nsimulator 23183 460468 -\n17\n3\n2\n4200\n1\n0\n1\n2\n55\n"
      "123.5\n4\n5\n6\n7\n0.5\nend\n",
  };
  for (const std::string& t : kaputt) EXPECT_FALSE(sicherungspunktLesen(t).has_value()) << t;
  EXPECT_TRUE(sicherungspunktLesen(gut).has_value());
  EXPECT_TRUE(sicherungspunktLesen(text("simulator 23183 0 -")).has_value()) << "mark unknown";
}

}  // namespace
