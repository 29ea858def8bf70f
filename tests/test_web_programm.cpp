// The whole program on its real ports: the web front on 4042 beside the raw
// protocol on 4041, an exclusive bind, a taken port waited for, and a
// thousand connections that hold up neither port.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Kindprozess.h"
#include "Klient.h"
#include "Programm.h"
#include "Sanitizer.h"
#include "TempVerzeichnis.h"
#include "VolleDatei.h"
#include "WebKlient.h"
#include "fahrtenbuch/Datenbank.h"
#include "fahrtenbuch/Schema.h"
#include "support/Standin.h"

using namespace std::chrono_literals;
using Json = nlohmann::json;

namespace {

constexpr int kWebPort = 4042;

// A listening socket on 4042, taken as another program would, with both
// reuse options.
int portBelegen(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int an = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &an, sizeof an);
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &an, sizeof an);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int status(const char* pfad) {
  try {
    return http(kWebPort, "GET", pfad).status;
  } catch (const std::exception&) {
    return 0;
  }
}

TEST(WebProgram, WaitsForATakenPortThenServesItAloneBesideTheRawPort) {
  TempVerzeichnis verzeichnis;
  Standin s;
  for (const char* name : {"y", "kachel", "zeile45", "zeile47"}) s.setze(name, 0);
  s.setze("x", 12.5);
  int besetzt = portBelegen(kWebPort);
  ASSERT_GE(besetzt, 0) << "port 4042 is in use on this machine";
  Programm programm(verzeichnis.pfad());
  std::optional<std::string> zeile = programm.prozess().zeile(5s);
  // Why the simulator is read may come first: the loop attaches meanwhile.
  while (zeile && zeile->starts_with("simulator: ")) zeile = programm.prozess().zeile(5s);
  EXPECT_EQ(zeile, "web front: bind failed with error: 98");
  // The notice names the port, the error and who holds it: this test.
  zeile = programm.prozess().zeile(5s);
  while (zeile && zeile->starts_with("simulator: ")) zeile = programm.prozess().zeile(5s);
  ASSERT_TRUE(zeile);
  EXPECT_TRUE(
      zeile->starts_with("notice: Port 4042 could not be bound (bind: Address already in "
                         "use (98)). It is held by " +
                         std::filesystem::read_symlink("/proc/self/exe").filename().string() +
                         " (pid " + std::to_string(::getpid()) + ")"))
      << *zeile;
  EXPECT_TRUE(zeile->ends_with("(web_port_unavailable)")) << *zeile;
  // The raw port does not wait for the web front.
  Klient roh(kPort);
  EXPECT_EQ(roh.frage("koordinaten", 39, 5s), "12.500000#0.000000#0#0.000000#0.000000");
  // Printed once while the failure stays the same; served once it is free.
  for (const std::string& zeile : programm.prozess().zeilenBis(4s)) {
    EXPECT_EQ(zeile.find("web front"), std::string::npos) << zeile;
    EXPECT_EQ(zeile.find("notice"), std::string::npos) << zeile;
  }
  ::close(besetzt);
  EXPECT_TRUE(bis([] { return status("/api/state") == 200; }, 5s));
  const Json ports = http(kWebPort, "GET", "/api/diagnose").json()["ports"];
  EXPECT_EQ(ports["web"]["state"], "bound");
  EXPECT_EQ(ports["commands"]["state"], "bound");
  EXPECT_TRUE(http(kWebPort, "GET", "/api/state").json()["notices"].empty());
  EXPECT_EQ(status("/"), 200);
  EXPECT_EQ(status("/overlay"), 200);
  // Nobody can bind the port beside it, not even with SO_REUSEPORT.
  besetzt = portBelegen(kWebPort);
  EXPECT_LT(besetzt, 0);
  if (besetzt >= 0) ::close(besetzt);
}

// A connection of its own to 127.0.0.1:`port`, closed when it goes.
struct Verbindung {
  explicit Verbindung(int port) : fd(tcpVerbinden(port)) {}
  ~Verbindung() { ::close(fd); }
  Verbindung(const Verbindung&) = delete;
  Verbindung& operator=(const Verbindung&) = delete;
  void senden(const std::string& text) const { ::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }
  int fd;
};

TEST(WebProgram, AThousandIdleOrSlowConnectionsHoldUpNoOtherClientAndNeitherPort) {
  // The test's own connections need descriptors too.
  rlimit grenze{};
  ::getrlimit(RLIMIT_NOFILE, &grenze);
  grenze.rlim_cur = std::min<rlim_t>(grenze.rlim_max, 8192);
  ::setrlimit(RLIMIT_NOFILE, &grenze);
  ASSERT_GE(grenze.rlim_cur, 2048u) << "too few descriptors for the test";

  TempVerzeichnis verzeichnis;
  Standin s;
  for (const char* name : {"y", "kachel", "zeile45", "zeile47"}) s.setze(name, 0);
  s.setze("x", 12.5);
  Programm programm(verzeichnis.pfad());
  ASSERT_TRUE(bis([] { return status("/api/state") == 200; }, 5s));

  // A third say nothing, a third have begun a request and stopped, a third
  // are kept alive after a whole one; twenty more are streams.
  std::vector<std::unique_ptr<Verbindung>> verbindungen;
  const std::string ganz = "GET /api/state HTTP/1.1\r\nHost: 127.0.0.1:4042\r\n\r\n";
  for (int i = 0; i < 1000; ++i) {
    verbindungen.push_back(std::make_unique<Verbindung>(kWebPort));
    if (i % 3 == 1) verbindungen.back()->senden("GET /api/state HTTP/1.1\r\nHo");
    if (i % 3 == 2) verbindungen.back()->senden(ganz);
  }
  std::vector<std::unique_ptr<Ereignisstrom>> stroeme;
  for (int i = 0; i < 20; ++i) stroeme.push_back(std::make_unique<Ereignisstrom>(kWebPort));

  using Uhr = std::chrono::steady_clock;
  const auto start = Uhr::now();
  EXPECT_EQ(status("/api/state"), 200);
  // Held up, it would wait for the idle ones' five seconds; under ASan on a
  // loaded machine it took 1.7 s, and once 4.5 s.
  EXPECT_LT(Uhr::now() - start, 5s) << "the state waited";
  const auto danach = Uhr::now();
  Ereignisstrom strom(kWebPort);
  EXPECT_TRUE(strom.naechstes(2s)) << "a new stream waited";
  EXPECT_EQ(http(kWebPort, "POST", "/api/pause").status, 200);
  EXPECT_TRUE(bis([&] { return s.liesInt("pause") == 1; }, 2s));
  Klient roh(kPort);
  EXPECT_EQ(roh.frage("koordinaten", 39, 2s), "12.500000#0.000000#0#0.000000#0.000000");
  EXPECT_LT(Uhr::now() - danach, 5s) << "the rest within the idle connections' five seconds";
  for (auto& strom : stroeme) EXPECT_TRUE(strom->naechstes(2s));
}

// The program's private writable memory in KiB (VmData), which
// RLIMIT_DATA bounds; -1 when it cannot be read.
long datenKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string zeile;
  while (std::getline(status, zeile))
    if (zeile.starts_with("VmData:")) return std::stol(zeile.substr(7));
  return -1;
}

// A request whose handler throws (here the logbook's CSV, which outgrows
// the memory the system grants the program for a moment) is answered 500
// with the error as JSON and one console line, and the front, the raw port
// and the same request once there is memory again go on. No simulator: the
// logbook's writer, which has nothing to write then, needs no memory.
TEST(WebProgram, AHandlerThatThrowsIsAnswered500AndTheFrontGoesOn) {
  if (kAdressSanitizer || kThreadSanitizer)
    GTEST_SKIP() << "a sanitizer's allocator does not throw when memory runs out";
  TempVerzeichnis verzeichnis;
  volleDateiSchreiben((verzeichnis.pfad() / "fahrtenbuch.sqlite").string(), 20000);
  Programm programm(verzeichnis.pfad());
  ASSERT_TRUE(bis([] { return status("/api/state") == 200; }, 5s));
  // The polling loop's first pass has started every thread it needs.
  const std::optional<std::string> anbindung = programm.prozess().zeile(5s);
  ASSERT_TRUE(anbindung && anbindung->starts_with("simulator: ")) << anbindung.value_or("");
  // Some 6 MB of CSV, its text growing to 8 MB at once, against 8 MiB more
  // of memory than the program holds now.
  const long daten = datenKiB(programm.pid());
  ASSERT_GT(daten, 0);
  const rlimit eng{static_cast<rlim_t>(daten + 8 * 1024) * 1024, RLIM_INFINITY};
  rlimit vorher{};
  ASSERT_EQ(::prlimit(programm.pid(), RLIMIT_DATA, &eng, &vorher), 0);
  const HttpAntwort csv = http(kWebPort, "GET", "/api/logbook/trips.csv");
  ASSERT_EQ(::prlimit(programm.pid(), RLIMIT_DATA, &vorher, nullptr), 0);

  EXPECT_EQ(csv.status, 500);
  ASSERT_TRUE(nlohmann::json::accept(csv.koerper)) << csv.koerper.substr(0, 200);
  const nlohmann::json fehler = csv.json();
  EXPECT_EQ(fehler["ok"], false);
  EXPECT_TRUE(fehler["error"].is_string() && !fehler["error"].get<std::string>().empty());
  EXPECT_EQ(status("/api/state"), 200);
  Klient roh(kPort);
  EXPECT_EQ(roh.frage("koordinaten", 39, 2s), "0.000000#0.000000#0#0.000000#0.000000");
  const HttpAntwort ganz = http(kWebPort, "GET", "/api/logbook/trips.csv");
  EXPECT_EQ(ganz.status, 200);
  EXPECT_GT(ganz.koerper.size(), 4'000'000u);
  std::vector<std::string> zeilen;
  std::string alle;
  for (const std::string& zeile : programm.prozess().zeilenBis(500ms)) {
    alle += zeile + "\n";
    if (zeile.starts_with("web front")) zeilen.push_back(zeile);
  }
  ASSERT_EQ(zeilen.size(), 1u) << alle;
  EXPECT_TRUE(zeilen[0].starts_with("web front: GET /api/logbook/trips.csv failed: ")) << alle;
}

// A computer name that is not UTF-8, as a PC named "Jürgen-PC" has in a
// Windows code page (here set as bytes in a UTS namespace of the program's
// own): every page load asks for it, and it is shown with the byte replaced,
// while the page, the raw port and the polling loop go on serving.
TEST(WebProgram, AComputerNameThatIsNotUtf8IsShownAndEndsNothing) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a UTS namespace";
  TempVerzeichnis verzeichnis;
  Standin s;
  for (const char* name : {"y", "kachel", "zeile45", "zeile47"}) s.setze(name, 0);
  s.setze("x", 12.5);
  Kindprozess programm(
      {"/usr/bin/unshare", "-u", "/bin/sh", "-c",
       "printf 'J\\374rgen-PC' > /proc/sys/kernel/hostname && exec \"$0\"", OMSI_PROGRAMM},
      verzeichnis.pfad().string());
  ASSERT_TRUE(bis([] { return status("/api/state") == 200; }, 5s));
  for (int i = 0; i < 3; ++i) {
    const HttpAntwort info = http(kWebPort, "GET", "/api/info");
    ASSERT_EQ(info.status, 200) << i;
    EXPECT_EQ(info.json()["name"], "J\uFFFDrgen-PC");
  }
  EXPECT_EQ(status("/"), 200);
  Klient roh(kPort);
  EXPECT_EQ(roh.frage("koordinaten", 39, 2s), "12.500000#0.000000#0#0.000000#0.000000");
  s.setze("x", 20.5);
  EXPECT_TRUE(
      bis([] { return http(kWebPort, "GET", "/api/state").json()["position"]["x"] == 20.5; }, 3s));
}

// The logbook of the whole program: a command from each of the three
// sources is kept with it, and an orderly end closes the trip and the
// session as ended by the server, written before the program has gone.
TEST(WebProgram, TheLogbookKeepsEachCommandWithItsSourceAndTheOrderlyEnd) {
  TempVerzeichnis verzeichnis;
  Standin s(Standin::Optionen{.fahren = true});
  s.setze("haltestellen", 1);
  Programm programm(verzeichnis.pfad());
  ASSERT_TRUE(bis([&] { return programm.frage("fahrerakte").rfind("1####", 0) == 0; }, 10s));
  EXPECT_EQ(programm.frage("pauseMachen"), "Erfolgreich");
  EXPECT_EQ(http(kWebPort, "POST", "/api/resume").status, 200);
  dateiSchreiben(verzeichnis.pfad() / "nc", "");
  ASSERT_TRUE(bis([&] { return std::filesystem::exists(verzeichnis.pfad() / "ncc"); }, 5s));
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(programm.prozess().beenden(SIGTERM), 0);

  int code = SQLITE_OK;
  Datenbank db = Datenbank::oeffnen((verzeichnis.pfad() / "fahrtenbuch.sqlite").string(),
                                    SQLITE_OPEN_READWRITE, nullptr, code);
  ASSERT_EQ(code, SQLITE_OK);
  auto text = [&](const char* sql) {
    Anweisung a(db, sql);
    return a.schritt() == SQLITE_ROW ? std::string(a.text(0)) : std::string("<none>");
  };
  EXPECT_EQ(text("SELECT group_concat(kind || ' ' || source, ', ') FROM "
                 "(SELECT kind, source FROM events ORDER BY time)"),
            "pause port_4041, resume web, collisions_off nc_file");
  EXPECT_EQ(text("SELECT COUNT(*) FROM events e JOIN trips t ON e.session_id = t.session_id "
                 "AND e.trip_started = t.started"),
            "3");
  EXPECT_EQ(text("SELECT group_concat(end_reason) FROM trips"), "server_ended");
  EXPECT_EQ(text("SELECT group_concat(ended) FROM sessions"), "server_ended");
}

// ---- notices ------------------------------------------------------------

// What a case of the notices' table works on: the program's folder, and
// what the case holds (a port, the logbook's file).
struct Lage {
  std::filesystem::path ordner;
  int port = -1;
  std::optional<Datenbank> gesperrt;
};

struct Hinweisfall {
  const char* name;
  std::function<void(Lage&)> vorher;     // before the program starts
  std::function<void(Lage&)> ausloesen;  // once it serves (may be empty)
  const char* code;
  const char* subject;
  std::function<void(const Json&)> pruefen;  // the notice, beyond its code
  std::function<void(Lage&)> beheben;        // the player's fix; empty: it stays
};

std::optional<Json> hinweisIn(const Json& zustand, const std::string& code) {
  for (const Json& h : zustand["notices"])
    if (h["code"] == code) return h;
  return std::nullopt;
}

Json holen(const char* pfad) { return http(kWebPort, "GET", pfad).json(); }

// The process name a test binary runs under (its file's name).
std::string eigenerName() {
  return std::filesystem::read_symlink("/proc/self/exe").filename().string();
}

const Hinweisfall kHinweisfaelle[] = {
    {"the command port held by another program",
     [](Lage& l) { l.port = portBelegen(kPort); },
     {},
     "command_port_unavailable",
     "4041",
     [](const Json& h) {
       EXPECT_EQ(h["cause"], "bind: Address already in use (98)");
       EXPECT_EQ(h["holder"]["pid"], ::getpid());
       EXPECT_EQ(h["holder"]["program"], eigenerName());
       const Json port = holen("/api/diagnose")["ports"]["commands"];
       EXPECT_EQ(port["state"], "not_bound");
       EXPECT_EQ(port["holder"], h["holder"]);
     },
     [](Lage& l) { ::close(std::exchange(l.port, -1)); }},
    {"a logbook file of a newer version",
     [](Lage& l) {
       int code = SQLITE_OK;
       Datenbank db = Datenbank::oeffnen((l.ordner / "fahrtenbuch.sqlite").string(),
                                         SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr, code);
       const std::string sql = "PRAGMA user_version = " + std::to_string(kSchemaVersion + 1);
       ASSERT_EQ(db.ausfuehren(sql.c_str()), SQLITE_OK);
     },
     {},
     "logbook_newer_version",
     "fahrtenbuch.sqlite",
     [](const Json& h) {
       EXPECT_EQ(h["cause"], "schema " + std::to_string(kSchemaVersion + 1));
       const Json buch = holen("/api/diagnose")["logbook"];
       EXPECT_EQ(buch["state"], "read_only");
       EXPECT_EQ(buch["cause"], h["cause"]);
     },
     {}},
    {"the logbook file locked by another program",
     {},
     [](Lage& l) {
       const std::string datei = (l.ordner / "fahrtenbuch.sqlite").string();
       ASSERT_TRUE(bis([&] { return std::filesystem::exists(datei); }, 5s));
       int code = SQLITE_OK;
       l.gesperrt = Datenbank::oeffnen(datei, SQLITE_OPEN_READWRITE, nullptr, code);
       ASSERT_EQ(l.gesperrt->ausfuehren("PRAGMA busy_timeout = 5000; BEGIN EXCLUSIVE"), SQLITE_OK);
       // A command is written at once.
       EXPECT_EQ(http(kWebPort, "POST", "/api/pause").status, 200);
     },
     "logbook_locked",
     "fahrtenbuch.sqlite",
     [](const Json& h) {
       EXPECT_EQ(h["cause"], "database is locked");
       EXPECT_EQ(holen("/api/diagnose")["logbook"]["cause"], "database is locked");
     },
     [](Lage& l) {
       l.gesperrt->ausfuehren("COMMIT");
       l.gesperrt.reset();
     }},
    {"a record file with a line the restore skips",
     [](Lage& l) {
       FahrerakteWerte akte{};
       akte[0] = 3;
       akte[5] = 1000000;
       dateiSchreiben(l.ordner / "savePlugin.cfg", dateiText(akte));
     },
     {},
     "record_lines_skipped",
     "savePlugin.cfg.uebersprungen",
     [](const Json& h) { EXPECT_EQ(h["cause"], "line 6 \"1000000\""); },
     [](Lage& l) { std::filesystem::remove(l.ordner / "savePlugin.cfg.uebersprungen"); }},
    {"a request under a foreign name",
     {},
     [](Lage&) {
       const HttpAntwort a = httpRoh(kWebPort,
                                     "GET /api/state HTTP/1.1\r\nHost: fremd.example:4042\r\n"
                                     "Connection: close\r\n\r\n");
       EXPECT_EQ(a.status, 403);
     },
     "foreign_name_refused",
     "fremd.example",
     [](const Json& h) { EXPECT_EQ(h["cause"], ""); },
     {}},
};

// Each cause made real (a port held by this test's process, a logbook file
// of a newer version or locked, a record file with a line the restore
// skips, a request under a foreign name): its notice is in the state and
// its events with the cause, the text in both languages and the guide's
// section, the console says it once, and the player's fix takes it away.
TEST(WebProgram, EachNoticeComesWithItsCauseAndGoesWithItsFix) {
  for (const Hinweisfall& fall : kHinweisfaelle) {
    SCOPED_TRACE(fall.name);
    TempVerzeichnis verzeichnis;
    Lage lage;
    lage.ordner = verzeichnis.pfad();
    Standin s;
    if (fall.vorher) fall.vorher(lage);
    Programm programm(verzeichnis.pfad());
    ASSERT_TRUE(bis([] { return status("/api/state") == 200; }, 5s));
    ASSERT_TRUE(bis([] { return holen("/api/state")["attached"] == true; }, 5s));
    Ereignisstrom strom(kWebPort);
    if (fall.ausloesen) fall.ausloesen(lage);
    std::optional<Json> hinweis;
    ASSERT_TRUE(
        bis([&] { return (hinweis = hinweisIn(holen("/api/state"), fall.code)).has_value(); }, 5s));
    EXPECT_EQ((*hinweis)["subject"], fall.subject);
    for (const char* sprache : {"en", "de"}) {
      EXPECT_NE((*hinweis)["text"][sprache].get<std::string>().find(fall.subject),
                std::string::npos)
          << (*hinweis)["text"][sprache];
      EXPECT_FALSE((*hinweis)["short"][sprache].get<std::string>().empty());
    }
    EXPECT_TRUE((*hinweis)["help"].get<std::string>().starts_with("/docs/linux.md#notice-"));
    fall.pruefen(*hinweis);
    // An event comes at once and whenever the state changed.
    bool imStrom = false;
    const auto ende = std::chrono::steady_clock::now() + 5s;
    for (auto e = strom.naechstes(3s); e && !imStrom && std::chrono::steady_clock::now() < ende;
         e = strom.naechstes(3s))
      imStrom = hinweisIn(*e, fall.code).has_value();
    EXPECT_TRUE(imStrom) << "no event carried it";
    Konsole& konsole = programm.konsole();
    const std::string zeile = "(" + std::string(fall.code) + ")";
    EXPECT_TRUE(konsole.bis([&] { return !konsole.hinweise().empty(); }, 2s));
    ASSERT_FALSE(konsole.hinweise().empty());
    EXPECT_TRUE(konsole.hinweise().front().ends_with(zeile)) << konsole.hinweise().front();
    if (!fall.beheben) continue;
    fall.beheben(lage);
    EXPECT_TRUE(bis([&] { return !hinweisIn(holen("/api/state"), fall.code); }, 8s))
        << "the fix did not take it away";
    EXPECT_TRUE(konsole.bis(
        [&] {
          return konsole.hinweise().back() == "notice: " + std::string(fall.code) + " cleared";
        },
        2s));
  }
}

// A window of another program with the simulator's title (here a process
// without the module Omsi.exe, its image where the bare offsets are
// writable): the program says "not attached" on /api/state, which the page
// shows, writes not a byte of it, keeps a request for the simulator, and
// attaches the simulator once it appears.
TEST(WebProgram, AWindowOfAnotherProgramWithTheTitleIsNotAttached) {
  TempVerzeichnis verzeichnis;
  Standin fremd(Standin::Optionen{.basis = 0x10000, .modul = "Anders.exe"});
  const std::string vorher = fremd.pruefsumme();
  Programm programm(verzeichnis.pfad());
  ASSERT_TRUE(bis([] { return status("/api/state") == 200; }, 5s));
  Klient roh(kPort);
  EXPECT_EQ(roh.frage("pauseMachen", 11, 5s), "Erfolgreich");
  std::this_thread::sleep_for(600ms);  // three passes
  const nlohmann::json zustand = http(kWebPort, "GET", "/api/state").json();
  EXPECT_EQ(zustand["attached"], false);
  EXPECT_TRUE(zustand["session"].is_null());
  EXPECT_EQ(fremd.pruefsumme(), vorher) << "a process without the module was written";

  Standin simulator;
  const std::string sitzung = std::to_string(simulator.pid()) + "-";
  EXPECT_TRUE(bis(
      [&] {
        const nlohmann::json z = http(kWebPort, "GET", "/api/state").json();
        return z["attached"] == true && z["session"].get<std::string>().starts_with(sitzung);
      },
      3s));
  EXPECT_EQ(simulator.liesInt("pause"), 1);
  EXPECT_EQ(fremd.pruefsumme(), vorher);
}

}  // namespace
