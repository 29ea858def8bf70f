// The wake-up: a wait that runs out, wakes before a wait, and a wake from
// another thread that ends a long wait.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/Wecker.h"

namespace {

using namespace std::chrono_literals;
using Uhr = std::chrono::steady_clock;

TEST(Wecker, AWaitWithNoWakeRunsOutNoEarlierThanItsLimit) {
  const plattform::Wecker wecker;
  const auto start = Uhr::now();
  EXPECT_FALSE(wecker.warten(50ms));
  EXPECT_GE(Uhr::now() - start, 50ms);
  EXPECT_FALSE(wecker.warten(-1s)) << "a limit in the past only looks";
}

TEST(Wecker, WakesBeforeAWaitCountAsOneAndAreNotLost) {
  const plattform::Wecker wecker;
  wecker.wecken();
  wecker.wecken();
  EXPECT_TRUE(wecker.warten(0ns));
  EXPECT_FALSE(wecker.warten(0ns)) << "the wake was not taken";
}

TEST(Wecker, AWakeFromAnotherThreadEndsALongWait) {
  const plattform::Wecker wecker;
  std::thread weckend([&] {
    std::this_thread::sleep_for(20ms);
    wecker.wecken();
  });
  const auto start = Uhr::now();
  const bool geweckt = wecker.warten(20s);
  weckend.join();
  EXPECT_TRUE(geweckt);
  EXPECT_LT(Uhr::now() - start, 10s);
}

}  // namespace
