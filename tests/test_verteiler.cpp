// The event streams' source against a running stand-in, with no polling
// thread: the counters reach an open stream without waiting for the polling
// loop's next pass, read by the loop's rules, and never go into the store.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>

#include "TempVerzeichnis.h"
#include "core/Datenmanager.h"
#include "simulator/Anbindungsstatus.h"
#include "simulator/Memory.h"
#include "support/Standin.h"
#include "web/Verteiler.h"

using namespace std::chrono_literals;
using Json = nlohmann::json;

namespace {

class VerteilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    standin.setze("haltestellen", 3);
    standin.setze("gefahreneStrecke", 100);
    // One polling pass, which publishes the attachment the streams follow.
    schleife.SpeicherLesenDurchgang();
    ASSERT_TRUE(schleife.angebunden());
    ASSERT_TRUE(Anbindungsstatus::lesen().angebunden);
    ASSERT_EQ(Datenmanager::getHaltestellen(), 3);
  }
  // Waits up to `frist` for an event whose record satisfies `passt`, told
  // of each new one as the streams are.
  template <typename Bedingung>
  bool ereignisMit(Bedingung passt, std::chrono::milliseconds frist) {
    const auto ende = std::chrono::steady_clock::now() + frist;
    std::unique_lock<std::mutex> halten(sperre);
    while (std::chrono::steady_clock::now() < ende) {
      const auto e = verteiler.letztes();
      if (e->nummer <= gesehen) {
        neu.wait_until(halten, ende);
        continue;
      }
      gesehen = e->nummer;
      if (passt(Json::parse(e->json)["record"])) return true;
    }
    return false;
  }

  TempVerzeichnis verzeichnis;
  Standin standin;
  Memory schleife = Memory::getInstance();
  std::mutex sperre;
  std::condition_variable neu;
  Verteiler verteiler{4, [this] {
                        const std::lock_guard<std::mutex> halten(sperre);
                        neu.notify_all();
                      }};
  std::uint64_t gesehen = 0;
};

TEST_F(VerteilerTest, ACounterChangeReachesAStreamBeforeThePollingLoopStoresIt) {
  const auto platz = verteiler.anmelden();
  ASSERT_NE(platz, nullptr);
  ASSERT_TRUE(ereignisMit([](const Json& akte) { return akte["stops"] == 3; }, 5s));
  standin.setze("gefahreneStrecke", 250);
  standin.setze("haltestellen", 4);
  EXPECT_TRUE(ereignisMit(
      [](const Json& akte) { return akte["stops"] == 4 && akte["distance"] == 250; }, 5s));
  EXPECT_EQ(Datenmanager::getHaltestellen(), 3) << "the stream wrote into the store";
}

// What the polling loop would not store, the stream does not show either:
// a stop count beyond any drive, or no counter block set up.
TEST_F(VerteilerTest, ARecordTheLoopWouldRefuseIsNotShown) {
  const auto platz = verteiler.anmelden();
  ASSERT_TRUE(ereignisMit([](const Json& akte) { return akte["stops"] == 3; }, 5s));
  for (const int probe : {1000001, 0}) {
    SCOPED_TRACE(probe);
    standin.setze("haltestellen", probe);
    standin.setze("gefahreneStrecke", 300 + probe % 7);
    EXPECT_FALSE(ereignisMit([](const Json& akte) { return akte["stops"] != 3; }, 600ms));
  }
}

}  // namespace
