// The mark of a running copy, the same test on both systems: two marks of
// one name in this process stand for two copies of the program.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Systemcodes.h"
#include "platform/Instanzsperre.h"

namespace {

// A name of this test run's own, so that parallel runs do not meet.
std::string eigenerName(const std::string& wort) {
  return "omsi-test-" + wort + "-" + std::to_string(eigeneProzessId());
}

TEST(Instanzsperre, ASecondMarkOfTheNameSeesTheFirstUntilItIsGone) {
  const std::string name = eigenerName("sperre");
  std::optional<plattform::Instanzsperre> erste(std::in_place, name);
  EXPECT_FALSE(erste->andereKopieLaeuft());
  EXPECT_TRUE(plattform::Instanzsperre(name).andereKopieLaeuft());
  EXPECT_FALSE(plattform::Instanzsperre(eigenerName("andere")).andereKopieLaeuft());
  // Moved, the mark is still held.
  plattform::Instanzsperre bewegt = std::move(*erste);
  erste.reset();
  EXPECT_TRUE(plattform::Instanzsperre(name).andereKopieLaeuft());
  bewegt = plattform::Instanzsperre(eigenerName("dritte"));
  EXPECT_FALSE(plattform::Instanzsperre(name).andereKopieLaeuft());
}

// Such a name could mean something else to one of the systems (a path on
// Windows): it holds nothing, on every system alike, and the program runs.
TEST(Instanzsperre, ANameOutsideLettersDigitsAndDashHoldsNothing) {
  for (const std::string& name : {eigenerName("mit/strich"), eigenerName("mit\\strich"),
                                  eigenerName("mit leer"), eigenerName("ü"), std::string()}) {
    const plattform::Instanzsperre erste(name);
    EXPECT_FALSE(erste.andereKopieLaeuft()) << name;
    EXPECT_FALSE(plattform::Instanzsperre(name).andereKopieLaeuft()) << name;
  }
}

}  // namespace
