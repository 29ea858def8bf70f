// The guard of the web front's commands, as a pure function over the Host
// and Origin headers: cases that pass and cases that must be refused.
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "web/Waechter.h"

namespace {

constexpr std::string_view kRechner = "Fahrer-PC";

struct Fall {
  std::optional<std::string_view> host;
  std::optional<std::string_view> origin;
};

TEST(WebWaechter, AllowsProgramsAndThePagesOwnOrigin) {
  const Fall erlaubt[] = {
      {"127.0.0.1:4042", std::nullopt},
      {"192.168.1.5:4042", std::nullopt},
      {"192.168.1.5", std::nullopt},
      {"localhost:4042", std::nullopt},
      {"LOCALHOST:4042", std::nullopt},
      {"fahrer-pc:4042", std::nullopt},
      {"Fahrer-PC", std::nullopt},
      {"[::1]:4042", std::nullopt},
      {"[2001:db8::7]", std::nullopt},
      {"192.168.1.5:4042", "http://192.168.1.5:4042"},
      {"localhost:4042", "http://localhost:4042"},
      {"fahrer-pc:4042", "http://Fahrer-PC:4042"},
      {"[::1]:4042", "http://[::1]:4042"},
      {"10.0.0.2", "http://10.0.0.2"},
      // Names of the local network's router and of mDNS.
      {"fahrer-pc.local:4042", std::nullopt},
      {"Fahrer-PC.fritz.box:4042", "http://fahrer-pc.fritz.box:4042"},
      {"fahrer-pc.FRITZ.BOX", std::nullopt},
      {"fahrer-pc.lan:4042", std::nullopt},
      {"fahrer-pc.home", std::nullopt},
      {"fahrer-pc.home.arpa:4042", std::nullopt},
      {"fahrer-pc.internal:4042", std::nullopt},
      {"fahrer-pc.localdomain:4042", std::nullopt},
  };
  for (const Fall& fall : erlaubt)
    EXPECT_TRUE(befehlErlaubt(fall.host, fall.origin, kRechner))
        << fall.host.value_or("(none)") << " / " << fall.origin.value_or("(none)");
}

TEST(WebWaechter, RefusesOtherSitesAndRebindingNames) {
  const Fall verboten[] = {
      // Another site's page in the player's browser.
      {"127.0.0.1:4042", "http://evil.example"},
      {"127.0.0.1:4042", "null"},
      {"127.0.0.1:4042", ""},
      {"127.0.0.1:4042", "http://127.0.0.1:8080"},
      {"127.0.0.1:4042", "https://127.0.0.1:4042"},
      {"127.0.0.1:4042", "http://127.0.0.1:4042.evil.example"},
      {"localhost:4042", "http://127.0.0.1:4042"},
      // A name of an attacker that resolves to this machine.
      {"evil.example:4042", std::nullopt},
      {"evil.example:4042", "http://evil.example:4042"},
      {"127.0.0.1.evil.example:4042", std::nullopt},
      {"localhost.evil.example", std::nullopt},
      {"fahrer-pc.evil.example:4042", std::nullopt},
      // Local suffixes, but not this machine's name first.
      {"other-pc.local:4042", std::nullopt},
      {"x.fahrer-pc.local:4042", std::nullopt},
      {"fahrer-pc.local.evil.example", std::nullopt},
      {"fahrer-pcx.local", std::nullopt},
      {"fahrer-pc.box:4042", std::nullopt},
      {"fahrer-pc.arpa", std::nullopt},
      {"fahrer-pc.local:4042", "http://evil.example"},
      // No or broken Host.
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {":4042", std::nullopt},
      {"127.0.0.1:port", std::nullopt},
      {"256.1.1.1:4042", std::nullopt},
      {"1.2.3:4042", std::nullopt},
      {"1.2.3.4.5", std::nullopt},
      {"[zz::1]:4042", std::nullopt},
      {"[]:4042", std::nullopt},
  };
  for (const Fall& fall : verboten)
    EXPECT_FALSE(befehlErlaubt(fall.host, fall.origin, kRechner))
        << fall.host.value_or("(none)") << " / " << fall.origin.value_or("(none)");
}

TEST(WebWaechter, AnUnknownMachineNameMatchesNothing) {
  EXPECT_FALSE(befehlErlaubt("fahrer-pc:4042", std::nullopt, ""));
  EXPECT_FALSE(befehlErlaubt(":4042", std::nullopt, ""));
  EXPECT_TRUE(befehlErlaubt("localhost:4042", std::nullopt, ""));
  EXPECT_FALSE(befehlErlaubt(".local:4042", std::nullopt, ""));
}

TEST(WebWaechter, AMachineNameWithItsDomainCountsByItsFirstLabel) {
  EXPECT_TRUE(befehlErlaubt("fahrer-pc.fritz.box", std::nullopt, "fahrer-pc.example.org"));
  EXPECT_TRUE(befehlErlaubt("fahrer-pc.example.org", std::nullopt, "fahrer-pc.example.org"));
  EXPECT_FALSE(befehlErlaubt("fahrer-pc.example.com", std::nullopt, "fahrer-pc.example.org"));
}

}  // namespace
