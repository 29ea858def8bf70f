// This program's own token and its privileges on Windows (under Wine).
#include <gtest/gtest.h>

#include <utility>

#include "platform/Fehler.h"
#include "platform/Prozess.h"

namespace {

TEST(PrivilegWindows, AnUnknownNameOrAnEmptyTokenSetsNothing) {
  const plattform::Zugriffstoken token = plattform::eigenesTokenOeffnen();
  ASSERT_TRUE(token.offen());
  EXPECT_EQ(plattform::privilegSetzen(token, "SeKeinSolchesPrivileg", 1), 0);
  EXPECT_EQ(plattform::privilegSetzen(token, nullptr, 1), 0);
  plattform::Zugriffstoken leer = plattform::eigenesTokenOeffnen();
  const plattform::Zugriffstoken genommen = std::move(leer);
  ASSERT_FALSE(leer.offen());
  EXPECT_EQ(plattform::privilegSetzen(leer, "SeDebugPrivilege", 1), 0);
  EXPECT_EQ(plattform::letzterFehler(), plattform::kUngueltigerGriff);
}

TEST(PrivilegWindows, APrivilegeNotHeldGives1300) {
  const plattform::Zugriffstoken token = plattform::eigenesTokenOeffnen();
  ASSERT_TRUE(token.offen());
  // No ordinary program, not even an administrator's, holds this one.
  plattform::letztenFehlerSetzen(0);
  EXPECT_EQ(plattform::privilegSetzen(token, "SeCreateTokenPrivilege", 1), 0);
  EXPECT_EQ(plattform::letzterFehler(), plattform::kNichtAlleZugewiesen);
}

TEST(PrivilegWindows, TheDebugPrivilegeOnAndOff) {
  const plattform::Zugriffstoken token = plattform::eigenesTokenOeffnen();
  ASSERT_TRUE(token.offen());
  plattform::letztenFehlerSetzen(0);
  // Held by administrators (and under Wine); anyone else gets 0 and 1300.
  const int an = plattform::privilegSetzen(token, "SeDebugPrivilege", 1);
  if (an == 0) {
    EXPECT_EQ(plattform::letzterFehler(), plattform::kNichtAlleZugewiesen);
  } else {
    EXPECT_EQ(an, 1);
  }
  EXPECT_EQ(plattform::privilegSetzen(token, "SeDebugPrivilege", 0), an);
  EXPECT_EQ(plattform::privilegSetzen(token, "SeDebugPrivilege", 1), an);
}

}  // namespace
