#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "FremdesLocale.h"
#include "core/Zahlentext.h"

namespace {

class Zahlentext : public ::testing::Test {
 protected:
  void TearDown() override { std::setlocale(LC_ALL, "C"); }
};

std::string druck(const char* format, double wert) {
  char puffer[512];
  std::snprintf(puffer, sizeof puffer, format, wert);
  return puffer;
}

TEST_F(Zahlentext, FixedAndGeneralFormsMatchTheClassicPrintfForms) {
  const double werte[] = {0.0,       12.5,
                          -3.25,     1.0,
                          100.0,     12345.67,
                          123456.7,  999999.5,
                          1234567.0, 0.0001,
                          0.00001,   0.1f,
                          -0.0,      3.4028234663852886e38,
                          1e-40,     std::numeric_limits<double>::infinity(),
                          0.0000005, 2.5e-7};
  for (double wert : werte) {
    EXPECT_EQ(festText(wert), druck("%f", wert)) << wert;
    EXPECT_EQ(allgemeinText(wert), druck("%g", wert)) << wert;
  }
  EXPECT_EQ(festText(12.5), "12.500000");
  EXPECT_EQ(festText(-3.25), "-3.250000");
  EXPECT_EQ(allgemeinText(999999.5), "1e+06");
  EXPECT_EQ(allgemeinText(1234567), "1.23457e+06");
  EXPECT_EQ(allgemeinText(0.00001), "1e-05");
}

TEST_F(Zahlentext, IntegersAsPercentD) {
  const std::int32_t werte[] = {0,
                                -1,
                                7,
                                1000000,
                                std::numeric_limits<std::int32_t>::min(),
                                std::numeric_limits<std::int32_t>::max()};
  for (std::int32_t wert : werte) EXPECT_EQ(ganzText(wert), std::to_string(wert));
}

TEST_F(Zahlentext, TextsStayClassicInAGermanProcessLocale) {
  ASSERT_NE(fremdesLocaleSetzen(), nullptr)
      << "German locale missing: ./test lists it in /etc/locale.gen and runs locale-gen";
  ASSERT_EQ(druck("%f", 12.5), "12,500000");  // the locale really is a different one
  EXPECT_EQ(festText(12.5), "12.500000");
  EXPECT_EQ(allgemeinText(12.5), "12.5");
  EXPECT_EQ(ganzText(1234567), "1234567");
}

}  // namespace
