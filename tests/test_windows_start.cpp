// omsi-server.exe started the ways a player starts it (under Wine): with
// the game (--launch), with its icon in the notification area and the
// icon's menu, set to start with Windows (--autostart, read back with
// reg query); where an installed copy keeps its files; and what Explorer
// reads of its file (version, icon).
#include <gtest/gtest.h>

// windows.h first: the shell's headers need its declarations.
// clang-format off
#include <windows.h>
#include <shlobj.h>
// clang-format on

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "TempVerzeichnis.h"
#include "Warten.h"
#include "WinKlient.h"
#include "WinProzess.h"
#include "WinStandin.h"
#include "files/Fahrerakte.h"
#include "files/Sicherungspunkt.h"
#include "platform/Netz.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr char kRun[] = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kKlasse[] = L"OmsiServerInfobereich";
// Wine's reg.exe, as `wine reg query` runs it.
constexpr char kReg[] = "C:\\windows\\system32\\reg.exe";
// The menu's entries, in their order (WM_COMMAND ids).
enum Eintrag {
  kLiveSeite = 1,
  kFahrtenbuch = 2,
  kMitWindows = 3,
  kBeenden = 4,
  kSpiel = 5,
  kDiagnose = 6
};
const FahrerakteWerte kAkte = {7, 2, 1, 1234, 0, 0, 0, 0, 14, 25.5, 100, 0, 0, 100, 91.5};

std::string frage(const std::string& anfrage) { return frage4041(anfrage, 10s); }

std::string antwortText(const FahrerakteWerte& akte) {
  std::string text;
  for (int i = 0; i < kFahrerakteZeilen; ++i) {
    char zahl[64];
    if (kFahrerakte[i].art == Zaehlerart::Int)
      std::snprintf(zahl, sizeof zahl, "%d", static_cast<int>(akte[i]));
    else
      std::snprintf(zahl, sizeof zahl, "%f", akte[i]);
    text += (i > 0 ? "####" : "") + std::string(zahl);
  }
  return text;
}

// A program run to its end: its exit code and its output (stdout and
// stderr), or nothing when it did not end within 30 s.
struct Ergebnis {
  DWORD code;
  std::string ausgabe;
};
std::optional<Ergebnis> ausfuehren(const std::string& programm,
                                   std::vector<std::string> argumente) {
  WinProzess p({programm, std::move(argumente), "", ""});
  std::string ausgabe;
  const auto ende = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < ende) {
    while (auto z = p.zeile(50ms)) ausgabe += *z + "\n";
    if (auto code = p.ende(0ms)) {
      while (auto z = p.zeile(50ms)) ausgabe += *z + "\n";
      return Ergebnis{*code, ausgabe};
    }
  }
  return std::nullopt;
}

// The stand-in started by the server, reached through the server's own
// standard input and output, which it inherits.
class GestarteterStandin : public StandinZugriff {
 public:
  explicit GestarteterStandin(WinProzess& server) : server_(server) {}
  std::string befehl(const std::string& zeile) override {
    if (!server_.schreiben(zeile + "\n")) throw std::runtime_error("stdin closed: " + zeile);
    return naechste({"ok", "fehler"});
  }
  // The next line that starts with one of `anfaenge`; the server's own
  // console lines are passed over.
  std::string naechste(std::initializer_list<std::string_view> anfaenge) {
    const auto ende = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < ende) {
      const auto z = server_.zeile(100ms);
      if (!z) continue;
      for (std::string_view a : anfaenge)
        if (z->rfind(a, 0) == 0) return *z;
    }
    throw std::runtime_error("no reply from the launched stand-in");
  }

 private:
  WinProzess& server_;
};

// The window of the notification area's icon that `pid` made, or null.
HWND infobereichVon(DWORD pid) {
  for (HWND w = ::FindWindowW(kKlasse, nullptr); w != nullptr;
       w = ::FindWindowExW(nullptr, w, kKlasse, nullptr)) {
    DWORD eigner = 0;
    ::GetWindowThreadProcessId(w, &eigner);
    if (eigner == pid) return w;
  }
  return nullptr;
}

std::string titel(HWND fenster) {
  char text[256] = {};
  ::GetWindowTextA(fenster, text, sizeof text);
  return text;
}

class WindowsStart : public ::testing::Test {
 protected:
  void SetUp() override {
    netz = std::make_unique<plattform::Netzbibliothek>();
    ASSERT_EQ(netz->ergebnis(), 0);
    // The program in a folder of its own, as a player unpacks it: its own
    // folder is where its files go.
    fs::copy_file(OMSI_SERVER_WINDOWS_PFAD, programm());
  }
  fs::path programm() const { return verzeichnis.pfad() / "omsi-server.exe"; }
  fs::path datei(const char* name) const { return verzeichnis.pfad() / name; }

  TempVerzeichnis verzeichnis;
  std::unique_ptr<plattform::Netzbibliothek> netz;
};

TEST_F(WindowsStart, TheLaunchedGameIsServedItsRecordSavedAndItsExitCodeIsTheServers) {
  TempVerzeichnis anderswo;  // Steam starts in the game's folder
  WinProzess server({programm().string(),
                     {"--launch", "--", OMSI_STANDIN_WINDOWS_PFAD},
                     anderswo.pfad().string(),
                     ""});
  GestarteterStandin standin(server);
  ASSERT_EQ(standin.naechste({"bereit "}).substr(0, 7), "bereit ");
  HWND fenster = nullptr;
  ASSERT_TRUE(bis([&] { return (fenster = infobereichVon(server.pid())) != nullptr; }, 10s));
  standin.setzeAkte(kAkte);
  std::string gedient;
  ASSERT_TRUE(bis([&] { return (gedient = frage("fahrerakte")) == antwortText(kAkte); }, 15s))
      << gedient;
  EXPECT_TRUE(bis([&] { return titel(fenster) == "Omsi companion server: Reading the game"; }, 5s))
      << titel(fenster);

  ASSERT_EQ(standin.befehl("quit 4"), "ok");
  const auto code = server.ende(15s);
  ASSERT_TRUE(code) << "the server outlived the game";
  EXPECT_EQ(*code, 4u);
  EXPECT_EQ(dateiInhalt(datei("savePlugin.cfg")), fahrerakteText(kAkte));
  EXPECT_TRUE(fs::is_empty(anderswo.pfad()));
}

TEST_F(WindowsStart, ACommandThatCannotStartEndsWith127) {
  WinProzess server({programm().string(), {"--launch", "--", "C:\\nicht\\da\\Omsi.exe"}, "", ""});
  const auto code = server.ende(15s);
  ASSERT_TRUE(code);
  EXPECT_EQ(*code, 127u);
  EXPECT_EQ(std::distance(fs::directory_iterator(verzeichnis.pfad()), fs::directory_iterator()), 1);
}

// The menu's commands as a click on them sends them. The browser is a
// recorder registered as the handler of http addresses.
TEST_F(WindowsStart, TheTrayShowsTheAttachmentItsMenuOpensThePagesAndExitWritesTheRecord) {
  const fs::path protokoll = datei("adressen.txt");
  HKEY http = nullptr;
  ASSERT_EQ(::RegCreateKeyExA(HKEY_CLASSES_ROOT, "http\\shell\\open\\command", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &http, nullptr),
            ERROR_SUCCESS);
  char vorher[1024] = {};
  DWORD laenge = sizeof vorher;
  const bool hatteWert =
      ::RegQueryValueExA(http, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(vorher),
                         &laenge) == ERROR_SUCCESS;
  const std::string befehl = "\"" + windowsPfad(OMSI_ADRESSPROTOKOLL_PFAD) + "\" \"" +
                             windowsPfad(protokoll.string()) + "\" \"%1\"";
  ::RegSetValueExA(http, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(befehl.c_str()),
                   static_cast<DWORD>(befehl.size() + 1));
  struct Zurueck {
    HKEY h;
    bool hatte;
    const char* wert;
    ~Zurueck() {
      if (hatte)
        ::RegSetValueExA(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(wert),
                         static_cast<DWORD>(std::strlen(wert) + 1));
      ::RegCloseKey(h);
    }
  } zurueck{http, hatteWert, vorher};

  WinProzess server({programm().string(),
                     {},
                     verzeichnis.pfad().string(),
                     (verzeichnis.pfad() / "konsole.txt").string()});
  HWND fenster = nullptr;
  ASSERT_TRUE(bis([&] { return (fenster = infobereichVon(server.pid())) != nullptr; }, 10s))
      << "no window of the notification area";
  EXPECT_EQ(titel(fenster), "Omsi companion server: Game not running");
  auto zeigt = [&](const std::string& grund) {
    return bis([&] { return titel(fenster) == "Omsi companion server: " + grund; }, 10s);
  };
  {
    WinStandin::Optionen fremd;
    fremd.modul = "Anders.exe";
    WinStandin anderesProgramm(fremd);
    EXPECT_TRUE(zeigt("Window of another program")) << titel(fenster);
  }
  EXPECT_TRUE(zeigt("Game not running")) << titel(fenster);
  WinStandin standin;
  standin.setzeAkte(kAkte);
  EXPECT_TRUE(zeigt("Reading the game")) << titel(fenster);
  ASSERT_EQ(standin.befehl("zaehler unlesbar"), "ok");
  EXPECT_TRUE(zeigt("In a menu or loading")) << titel(fenster);
  ASSERT_EQ(standin.befehl("zaehler lesbar"), "ok");
  EXPECT_TRUE(zeigt("Reading the game")) << titel(fenster);

  ::PostMessageW(fenster, WM_COMMAND, kLiveSeite, 0);
  EXPECT_TRUE(bis([&] { return dateiInhalt(protokoll) == "http://127.0.0.1:4042/\n"; }, 15s))
      << dateiInhalt(protokoll);
  ::PostMessageW(fenster, WM_COMMAND, kFahrtenbuch, 0);
  EXPECT_TRUE(bis(
      [&] {
        return dateiInhalt(protokoll) == "http://127.0.0.1:4042/\nhttp://127.0.0.1:4042/logbook\n";
      },
      15s))
      << dateiInhalt(protokoll);
  // The menu's line of the reason opens the live page, which tells the fix.
  ::PostMessageW(fenster, WM_COMMAND, kSpiel, 0);
  EXPECT_TRUE(bis(
      [&] {
        return dateiInhalt(protokoll) ==
               "http://127.0.0.1:4042/\nhttp://127.0.0.1:4042/logbook\nhttp://127.0.0.1:4042/\n";
      },
      15s))
      << dateiInhalt(protokoll);
  ::PostMessageW(fenster, WM_COMMAND, kDiagnose, 0);
  EXPECT_TRUE(bis(
      [&] {
        return dateiInhalt(protokoll).ends_with(
            "http://127.0.0.1:4042/\nhttp://127.0.0.1:4042/diagnose\n");
      },
      15s))
      << dateiInhalt(protokoll);

  ::PostMessageW(fenster, WM_COMMAND, kMitWindows, 0);
  std::optional<Ergebnis> reg;
  EXPECT_TRUE(bis(
      [&] {
        reg = ausfuehren(kReg, {"query", kRun, "/v", "omsi-server"});
        return reg && reg->code == 0;
      },
      10s));
  ASSERT_TRUE(reg);
  EXPECT_NE(reg->ausgabe.find("\"" + windowsPfad(programm().string()) + "\" --own-folder"),
            std::string::npos)
      << reg->ausgabe;
  ::PostMessageW(fenster, WM_COMMAND, kMitWindows, 0);
  EXPECT_TRUE(bis(
      [&] {
        reg = ausfuehren(kReg, {"query", kRun, "/v", "omsi-server"});
        return reg && reg->code != 0;
      },
      10s))
      << "Start with Windows stays on";

  // A change of a moment ago, which no checkpoint of the 5 s rhythm holds
  // yet, is on the disk once Exit has ended the server.
  FahrerakteWerte neu = kAkte;
  ASSERT_TRUE(bis([&] { return fs::exists(datei("savePlugin.cfg.laufend")); }, 10s));
  neu[0] = 8;
  neu[3] = 1300;
  standin.setzeAkte(neu);
  ASSERT_TRUE(bis([&] { return frage("fahrerakte") == antwortText(neu); }, 3s));
  ::PostMessageW(fenster, WM_COMMAND, kBeenden, 0);
  const auto code = server.ende(10s);
  ASSERT_TRUE(code) << "Exit did not end the server";
  EXPECT_EQ(*code, 0u);
  const auto punkt = sicherungspunktLesen(dateiInhalt(datei("savePlugin.cfg.laufend")));
  ASSERT_TRUE(punkt.has_value());
  EXPECT_EQ(punkt->werte, neu);
  EXPECT_FALSE(fs::exists(datei("savePlugin.cfg"))) << "the simulator drives on";
  EXPECT_EQ(infobereichVon(server.pid()), nullptr);
}

TEST_F(WindowsStart, TheConsoleProgramShowsNoIcon) {
  WinProzess konsole({OMSI_SERVER_KONSOLE_WINDOWS_PFAD,
                      {},
                      verzeichnis.pfad().string(),
                      (verzeichnis.pfad() / "konsole.txt").string()});
  ASSERT_FALSE(frage("koordinaten").empty());
  EXPECT_EQ(infobereichVon(konsole.pid()), nullptr);
}

TEST_F(WindowsStart, AutostartOnStatusOffAsRegQuerySeesIt) {
  const std::string exe = programm().string();
  auto an = ausfuehren(exe, {"--autostart", "on"});
  ASSERT_TRUE(an);
  EXPECT_EQ(an->code, 0u) << an->ausgabe;
  auto reg = ausfuehren(kReg, {"query", kRun, "/v", "omsi-server"});
  ASSERT_TRUE(reg);
  EXPECT_EQ(reg->code, 0u);
  EXPECT_NE(reg->ausgabe.find("\"" + windowsPfad(exe) + "\" --own-folder"), std::string::npos)
      << reg->ausgabe;
  auto lage = ausfuehren(exe, {"--autostart", "status"});
  ASSERT_TRUE(lage);
  EXPECT_EQ(lage->ausgabe, "on: " + std::string(kRun) + ", omsi-server\n");
  auto aus = ausfuehren(exe, {"--autostart", "off"});
  ASSERT_TRUE(aus);
  EXPECT_EQ(aus->code, 0u);
  reg = ausfuehren(kReg, {"query", kRun, "/v", "omsi-server"});
  ASSERT_TRUE(reg);
  EXPECT_NE(reg->code, 0u) << reg->ausgabe;
  lage = ausfuehren(exe, {"--autostart", "status"});
  ASSERT_TRUE(lage);
  EXPECT_EQ(lage->ausgabe, "off\n");
}

// A copy the installer set up (the file "omsi-server.installed" beside it)
// cannot write beside itself in Program Files: started with Windows or from
// Explorer in its own folder it keeps its files in %LOCALAPPDATA%\omsi-server.
// A working folder given elsewhere stays its working folder, as for any copy.
TEST_F(WindowsStart, AnInstalledCopyKeepsItsFilesInTheUsersDataFolder) {
  std::ofstream(datei("omsi-server.installed")) << "set up by the installer\n";
  PWSTR lokal = nullptr;
  ASSERT_EQ(::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &lokal), S_OK);
  const fs::path daten = fs::path(lokal) / "omsi-server";
  ::CoTaskMemFree(lokal);
  TempVerzeichnis anderswo;
  WinStandin standin;
  standin.setzeAkte(kAkte);
  struct Fall {
    const char* name;
    std::vector<std::string> argumente;
    fs::path start;
    fs::path ziel;
  };
  const Fall faelle[] = {
      {"--own-folder (the Run value, the Start menu)", {"--own-folder"}, anderswo.pfad(), daten},
      {"opened in its own folder", {}, verzeichnis.pfad(), daten},
      {"started in another folder", {}, anderswo.pfad(), anderswo.pfad()},
  };
  for (const Fall& f : faelle) {
    for (const fs::path& ordner : {daten, verzeichnis.pfad(), anderswo.pfad()})
      fs::remove(ordner / "savePlugin.cfg.laufend");
    WinProzess server({programm().string(), f.argumente, f.start.string(), ""});
    EXPECT_TRUE(bis([&] { return fs::exists(f.ziel / "savePlugin.cfg.laufend"); }, 15s)) << f.name;
    server.toeten();
    for (const fs::path& ordner : {daten, verzeichnis.pfad(), anderswo.pfad()}) {
      if (ordner == f.ziel) continue;
      EXPECT_FALSE(fs::exists(ordner / "savePlugin.cfg.laufend")) << f.name << ": " << ordner;
    }
  }
  fs::remove_all(daten);
}

// What Explorer's "Details" show, and the icon it draws, for both programs.
TEST(WindowsDatei, BothProgramsCarryTheVersionAndTheIcon) {
  for (const char* pfad : {OMSI_SERVER_WINDOWS_PFAD, OMSI_SERVER_KONSOLE_WINDOWS_PFAD}) {
    const std::string datei = windowsPfad(pfad);
    DWORD griff = 0;
    const DWORD groesse = ::GetFileVersionInfoSizeA(datei.c_str(), &griff);
    ASSERT_GT(groesse, 0u) << datei << ": no version resource";
    std::vector<char> daten(groesse);
    ASSERT_TRUE(::GetFileVersionInfoA(datei.c_str(), 0, groesse, daten.data()));
    auto text = [&](const char* name) {
      char* wert = nullptr;
      UINT laenge = 0;
      const std::string schluessel = std::string("\\StringFileInfo\\040904b0\\") + name;
      return ::VerQueryValueA(daten.data(), schluessel.c_str(), reinterpret_cast<void**>(&wert),
                              &laenge) &&
                     wert != nullptr
                 ? std::string(wert)
                 : std::string("<none>");
    };
    EXPECT_EQ(text("ProductName"), "Omsi companion server");
    EXPECT_EQ(text("FileVersion"), OMSI_PROJEKTVERSION);
    EXPECT_EQ(text("ProductVersion").rfind(OMSI_PROJEKTVERSION " (", 0), 0u)
        << text("ProductVersion");
    EXPECT_NE(text("FileDescription").find("Omsi companion server"), std::string::npos);
    VS_FIXEDFILEINFO* fest = nullptr;
    UINT laenge = 0;
    ASSERT_TRUE(::VerQueryValueA(daten.data(), "\\", reinterpret_cast<void**>(&fest), &laenge));
    EXPECT_EQ(fest->dwFileVersionMS >> 16, static_cast<DWORD>(OMSI_PROJEKTVERSION_HAUPT));

    HMODULE modul = ::LoadLibraryExA(datei.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(modul, nullptr);
    HICON klein = static_cast<HICON>(
        ::LoadImageW(modul, MAKEINTRESOURCEW(1), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
    HICON gross = static_cast<HICON>(
        ::LoadImageW(modul, MAKEINTRESOURCEW(1), IMAGE_ICON, 256, 256, LR_DEFAULTCOLOR));
    EXPECT_NE(klein, nullptr) << datei << ": no 16 px icon";
    EXPECT_NE(gross, nullptr) << datei << ": no 256 px icon";
    if (klein) ::DestroyIcon(klein);
    if (gross) ::DestroyIcon(gross);
    ::FreeLibrary(modul);
  }
}

}  // namespace
