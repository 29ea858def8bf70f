// This program's own privilege on Linux: the debug privilege is the right to
// read other processes' memory, and no other name is known.
#include <gtest/gtest.h>

#include <unistd.h>

#include <utility>

#include "platform/Fehler.h"
#include "platform/Prozess.h"

namespace {

using namespace plattform;

TEST(Privileg, AnUnknownNameChangesNothing) {
  Zugriffstoken token = eigenesTokenOeffnen();
  ASSERT_TRUE(token.offen());
  for (const char* name : {"SeShutdownPrivilege", "sedebugprivilege", "", "SeDebugPrivilegeX"}) {
    letztenFehlerSetzen(4711);
    EXPECT_EQ(privilegSetzen(token, name, 1), 0) << name;
    EXPECT_EQ(letzterFehler(), 4711u) << name;
  }
  EXPECT_EQ(privilegSetzen(token, nullptr, 1), 0);
}

TEST(Privileg, RootHoldsTheDebugPrivilegeAndAMovedTokenIsEmpty) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root";
  Zugriffstoken token = eigenesTokenOeffnen();
  letztenFehlerSetzen(4711);
  EXPECT_EQ(privilegSetzen(token, "SeDebugPrivilege", 1), 1);
  EXPECT_EQ(privilegSetzen(token, "SeDebugPrivilege", 0), 1);
  EXPECT_EQ(letzterFehler(), 4711u);
  // A token whose handle moved on is empty.
  Zugriffstoken neu = std::move(token);
  EXPECT_TRUE(neu.offen());
  EXPECT_FALSE(token.offen());  // NOLINT(bugprone-use-after-move)
  letztenFehlerSetzen(0);
  EXPECT_EQ(privilegSetzen(token, "SeDebugPrivilege", 1), 0);
  EXPECT_EQ(letzterFehler(), kUngueltigerGriff);
}

}  // namespace
