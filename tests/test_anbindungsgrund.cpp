// Why the program is or is not reading the simulator, each reason provoked
// with the stand-in or with processes whose access rules are the cause.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "TempVerzeichnis.h"
#include "core/Hinweise.h"
#include "platform/Zugriff.h"
#include "simulator/Anbindungsstatus.h"
#include "simulator/Memory.h"
#include "support/Standin.h"

using namespace std::chrono_literals;

namespace {

Anbindungsbefund nachVersuch() {
  Memory m = Memory::getInstance();
  m.SpeicherLesenVorbereiten();
  return m.befund();
}

// Runs `pruefen` in a child that has become user 65534 (no capabilities);
// its exit status is the result.
int alsAndererBenutzer(const std::function<int()>& pruefen) {
  const pid_t kind = ::fork();
  if (kind == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
    ::_exit(pruefen());
  }
  int status = 0;
  ::waitpid(kind, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

TEST(Anbindungsgrund, WithoutAWindowNoWindowIsTheReason) {
  const Anbindungsbefund b = nachVersuch();
  EXPECT_EQ(b.grund, Anbindungsgrund::KeinFenster);
  EXPECT_STREQ(grundCode(b.grund), "no_window");
  EXPECT_EQ(grundText(b, false),
            "No window \"Omsi 2\": the game is not running, or still starting.");
}

TEST(Anbindungsgrund, AWindowOfAnotherProgramNamesItsProgramAndPid) {
  Standin::Optionen o;
  o.modul = "Anders.exe";
  Standin s(o);
  const Anbindungsbefund b = nachVersuch();
  EXPECT_EQ(b.grund, Anbindungsgrund::FremdesFenster);
  EXPECT_EQ(b.prozessId, static_cast<std::uint32_t>(s.pid()));
  EXPECT_EQ(b.programm, "omsi-standin");
  EXPECT_NE(grundText(b, false).find("omsi-standin, pid " + std::to_string(s.pid())),
            std::string::npos)
      << grundText(b, false);
}

TEST(Anbindungsgrund, AttachedItReadsOrTellsOfAMenu) {
  Standin s;
  Memory m = Memory::getInstance();
  m.SpeicherLesenDurchgang();
  ASSERT_TRUE(m.angebunden());
  EXPECT_EQ(m.befund().grund, Anbindungsgrund::Liest);
  EXPECT_EQ(m.befund().prozessId, static_cast<std::uint32_t>(s.pid()));
  // No drive loaded: the counter block cannot be read.
  s.befehl("zaehler unlesbar");
  m.SpeicherLesenDurchgang();
  ASSERT_TRUE(m.angebunden());
  EXPECT_EQ(m.befund().grund, Anbindungsgrund::MenueOderLaden);
  EXPECT_FALSE(m.befund().gelesen.has_value());
  s.befehl("zaehler lesbar");
  m.SpeicherLesenDurchgang();
  EXPECT_EQ(m.befund().grund, Anbindungsgrund::Liest);
}

// A menu that lasts is told apart after the patience, with what was read;
// each change prints one line, a pass that changes nothing none.
TEST(Anbindungsgrund, UnreadableCountersForLongPointToAnotherVersionAndPrintOnce) {
  Standin s;
  s.befehl("zaehler unlesbar");
  Memory m = Memory::getInstance();
  Anbindungsstatus::geduldSetzen(300ms);
  testing::internal::CaptureStdout();
  for (int i = 0; i < 3; ++i) m.SpeicherLesenDurchgang();
  EXPECT_EQ(Anbindungsstatus::lesen().befund.grund, Anbindungsgrund::MenueOderLaden);
  std::this_thread::sleep_for(350ms);
  for (int i = 0; i < 3; ++i) m.SpeicherLesenDurchgang();
  const std::string ausgabe = testing::internal::GetCapturedStdout();
  Anbindungsstatus::geduldSetzen(std::chrono::minutes(1));
  const Anbindung a = Anbindungsstatus::lesen();
  EXPECT_EQ(a.befund.grund, Anbindungsgrund::UnerwarteterSpeicher);
  EXPECT_NE(grundText(a.befund, false).find("not readable"), std::string::npos);
  std::size_t zeilen = 0;
  for (char c : ausgabe) zeilen += c == '\n';
  EXPECT_EQ(zeilen, 2u) << ausgabe;
  EXPECT_NE(ausgabe.find("(menu_or_loading)"), std::string::npos) << ausgabe;
  EXPECT_NE(ausgabe.find("(unexpected_memory)"), std::string::npos) << ausgabe;
  const auto verlauf = Anbindungsstatus::verlauf();
  ASSERT_GE(verlauf.size(), 2u);
  EXPECT_EQ(verlauf.back().befund.grund, Anbindungsgrund::UnerwarteterSpeicher);
}

TEST(Anbindungsgrund, AGameOfAnotherUserIsNamedWithTheFix) {
  if (::geteuid() != 0) GTEST_SKIP() << "runs the reader as another user, which needs root";
  Standin s;
  const int ergebnis = alsAndererBenutzer([&s] {
    const Anbindungsbefund b = nachVersuch();
    if (b.grund != Anbindungsgrund::AndererBenutzer) return 1 + static_cast<int>(b.grund);
    if (b.prozessId != static_cast<std::uint32_t>(s.pid())) return 20;
    return grundText(b, false).find("same user") == std::string::npos ? 21 : 0;
  });
  EXPECT_EQ(ergebnis, 0);
}

// A process of the same user that changed its user id guards itself (it
// is not dumpable), so it is refused as Yama's stricter scopes refuse: the
// scope read decides which cause and fix are told.
TEST(Anbindungsgrund, YamasScopeNamesItsOwnFix) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to become another user";
  const pid_t ziel = ::fork();
  if (ziel == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
    ::pause();
    ::_exit(0);
  }
  std::this_thread::sleep_for(100ms);
  TempVerzeichnis ordner;
  std::filesystem::permissions(ordner.pfad(), std::filesystem::perms::owner_all |
                                                  std::filesystem::perms::others_read |
                                                  std::filesystem::perms::others_exec);
  const std::string datei = (ordner.pfad() / "ptrace_scope").string();
  struct Fall {
    const char* scope;
    plattform::Zugriffshindernis hindernis;
    const char* fix;
  };
  for (const Fall& fall : {Fall{"1", plattform::Zugriffshindernis::ptraceScope, "--launch"},
                           Fall{"2", plattform::Zugriffshindernis::ptraceScope, "setcap"},
                           Fall{"3", plattform::Zugriffshindernis::ptraceScope, "restart"},
                           Fall{"0", plattform::Zugriffshindernis::faehigkeitFehlt, "setcap"}}) {
    std::ofstream(datei) << fall.scope << "\n";
    const int ergebnis = alsAndererBenutzer([&] {
      plattform::ptraceScopeDateiSetzen(datei);
      const plattform::Zugriffsbefund z =
          plattform::zugriffPruefen(static_cast<std::uint32_t>(ziel));
      if (z.hindernis != fall.hindernis) return 1 + static_cast<int>(z.hindernis);
      if (z.hindernis == plattform::Zugriffshindernis::ptraceScope &&
          z.ptraceScope != std::stoi(fall.scope))
        return 30;
      const auto grund = z.hindernis == plattform::Zugriffshindernis::ptraceScope
                             ? Anbindungsgrund::PtraceScope
                             : Anbindungsgrund::Verweigert;
      const std::string text = grundText(
          Anbindungsbefund::mit(grund, static_cast<std::uint32_t>(ziel), "x", z.ptraceScope),
          false);
      return text.find(fall.fix) == std::string::npos ? 31 : 0;
    });
    EXPECT_EQ(ergebnis, 0) << "ptrace_scope " << fall.scope;
  }
  // Its own user's process that does not guard itself opens.
  EXPECT_EQ(plattform::zugriffPruefen(static_cast<std::uint32_t>(::getpid())).hindernis,
            plattform::Zugriffshindernis::keines);
  ::kill(ziel, SIGKILL);
  ::waitpid(ziel, nullptr, 0);
}

// Every reason but reading links a section of this system's guide that
// exists, and every notice one of both guides: a heading whose anchor (as
// GitHub makes it) is the link's.
TEST(Anbindungsgrund, EveryReasonAndNoticeLinksASectionOfTheGuide) {
  auto anker = [](const std::string& ueberschrift) {
    std::string a;
    for (char c : ueberschrift) {
      if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')
        a += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      else if (c == ' ')
        a += '-';
    }
    return a;
  };
  // "guide.md#anchor": whether the guide has that heading.
  auto da = [&](const std::string& abschnitt) {
    const std::size_t raute = abschnitt.find('#');
    if (raute == std::string::npos) return false;
    std::ifstream datei(std::string(OMSI_DOCS) + "/" + abschnitt.substr(0, raute));
    bool gefunden = false;
    for (std::string zeile; std::getline(datei, zeile);) {
      const std::size_t text = zeile.find_first_not_of('#');
      if (text > 0 && text != std::string::npos && zeile[text] == ' ' &&
          anker(zeile.substr(text + 1)) == abschnitt.substr(raute + 1))
        gefunden = true;
    }
    return gefunden;
  };
  for (int g = 0; g <= static_cast<int>(Anbindungsgrund::Liest); ++g) {
    const auto grund = static_cast<Anbindungsgrund>(g);
    const std::string abschnitt = grundAbschnitt(grund);
    if (grund == Anbindungsgrund::Liest)
      EXPECT_EQ(abschnitt, "");
    else
      EXPECT_TRUE(da(abschnitt)) << grundCode(grund) << ": no heading for " << abschnitt;
  }
  for (const Hinweisart art : alleHinweisarten())
    for (const char* anleitung : {"linux.md#", "windows.md#"})
      EXPECT_TRUE(da(anleitung + std::string(hinweisAnker(art))))
          << hinweisCode(art) << ": no heading in " << anleitung;
}

}  // namespace
