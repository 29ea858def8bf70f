// The Linux platform layer against real processes: forked children whose
// memory and mappings the test sets up, and X windows under an X server.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xproto.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Fehler.h"
#include "platform/Fenster.h"
#include "platform/Prozess.h"
#include "platform/linux/XVerbindung.h"

namespace {

using namespace plattform;
using namespace std::chrono_literals;

constexpr std::size_t kSeite = 4096;

// Writes or reads a whole value over a pipe; false when the other end is gone.
template <typename T>
bool senden(int fd, const T& wert) {
  return ::write(fd, &wert, sizeof wert) == static_cast<ssize_t>(sizeof wert);
}
template <typename T>
bool empfangen(int fd, T& wert) {
  std::size_t gelesen = 0;
  auto* ziel = reinterpret_cast<char*>(&wert);
  while (gelesen < sizeof wert) {
    ssize_t n = ::read(fd, ziel + gelesen, sizeof wert - gelesen);
    if (n <= 0) return false;
    gelesen += static_cast<std::size_t>(n);
  }
  return true;
}

// A forked child. It runs `arbeit(befehle, bericht)`: reading commands the
// parent sends, writing its answers; when that returns it waits until the
// parent closes the command pipe. Killed and reaped by the destructor.
class Kind {
 public:
  using Arbeit = std::function<void(int befehle, int bericht)>;

  explicit Kind(const Arbeit& arbeit) {
    int hin[2], zurueck[2];
    if (::pipe2(hin, O_CLOEXEC) != 0 || ::pipe2(zurueck, O_CLOEXEC) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(hin[1]);
      ::close(zurueck[0]);
      arbeit(hin[0], zurueck[1]);
      char rest;
      while (::read(hin[0], &rest, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(hin[0]);
    ::close(zurueck[1]);
    befehle_ = hin[1];
    bericht_ = zurueck[0];
  }
  ~Kind() {
    beenden(true);
    ::close(befehle_);
    ::close(bericht_);
  }
  Kind(const Kind&) = delete;
  Kind& operator=(const Kind&) = delete;

  pid_t pid() const { return pid_; }
  int befehle() const { return befehle_; }
  int bericht() const { return bericht_; }

  // Kills the child; `abholen` reaps it, otherwise it is left a zombie.
  void beenden(bool abholen) {
    if (pid_ <= 0) return;
    if (!zombie_) {
      ::kill(pid_, SIGKILL);
      siginfo_t info{};
      ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT);
      zombie_ = true;
    }
    if (abholen) {
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }

 private:
  pid_t pid_ = -1;
  int befehle_ = -1;
  int bericht_ = -1;
  bool zombie_ = false;
};

// ---------------------------------------------------------------- processes

TEST(ProzessOeffnen, UngueltigeOderFehlendeProzesseGebenNull) {
  std::uint32_t pidMax = 0;
  std::ifstream("/proc/sys/kernel/pid_max") >> pidMax;
  ASSERT_GT(pidMax, 0u);
  for (std::uint32_t pid : {0u, 0xFFFFFFFFu, 0x7FFFFFFFu, pidMax + 1}) {
    letztenFehlerSetzen(0);
    EXPECT_EQ(prozessOeffnen(pid), nullptr) << pid;
    EXPECT_NE(letzterFehler(), 0u) << pid;
  }
}

TEST(ProzessOeffnen, EigenerProzessHatSeineId) {
  auto prozess = prozessOeffnen(static_cast<std::uint32_t>(::getpid()));
  ASSERT_NE(prozess, nullptr);
  EXPECT_EQ(prozess->id(), static_cast<std::uint32_t>(::getpid()));
  const std::uint64_t wert = 0x0123456789abcdefULL;
  std::uint64_t gelesen = 0;
  EXPECT_TRUE(speicherLesen(prozess.get(), reinterpret_cast<std::uintptr_t>(&wert), &gelesen,
                            sizeof gelesen));
  EXPECT_EQ(gelesen, wert);
}

std::size_t offeneDeskriptoren() {
  return static_cast<std::size_t>(std::distance(
      std::filesystem::directory_iterator("/proc/self/fd"), std::filesystem::directory_iterator{}));
}

// Every fd a handle or a lookup takes is given back, also when the handle is
// shared and when opening fails.
TEST(ProzessOeffnen, LaesstKeineDeskriptorenZurueck) {
  auto eigene = static_cast<std::uint32_t>(::getpid());
  std::size_t vorher = offeneDeskriptoren();
  for (int i = 0; i < 100; ++i) {
    auto prozess = prozessOeffnen(eigene);
    ASSERT_NE(prozess, nullptr);
    auto zweiter = prozess;
    EXPECT_NE(modulBasis("test_plattform_linux", eigene), 0u);
    EXPECT_EQ(prozessOeffnen(0x7FFFFFFF), nullptr);
  }
  EXPECT_EQ(offeneDeskriptoren(), vorher);
}

// Pages set up before the fork, so parent and child know the addresses.
struct Seiten {
  char* beschreibbar;  // one page, holds kStart at offset 0
  char* nurLesbar;     // one read-only page, holds kStart at offset 0
  char* luecke;        // one page unmapped again, right after `beschreibbar`
  static constexpr std::uint64_t kStart = 0x1122334455667788ULL;

  Seiten() {
    auto* block = static_cast<char*>(
        ::mmap(nullptr, 3 * kSeite, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (block == MAP_FAILED) std::abort();
    beschreibbar = block;
    luecke = block + kSeite;
    nurLesbar = block + 2 * kSeite;
    std::memcpy(beschreibbar, &kStart, sizeof kStart);
    std::memcpy(nurLesbar, &kStart, sizeof kStart);
    ::munmap(luecke, kSeite);
    ::mprotect(nurLesbar, kSeite, PROT_READ);
  }
  ~Seiten() {
    ::munmap(beschreibbar, kSeite);
    ::munmap(nurLesbar, kSeite);
  }
  static std::uint64_t adresse(const char* p) { return reinterpret_cast<std::uintptr_t>(p); }
};

// The child answers each command (an address) with the 8 bytes it holds there.
void wertMelden(int befehle, int bericht) {
  std::uint64_t adresse;
  while (empfangen(befehle, adresse)) {
    std::uint64_t wert;
    std::memcpy(&wert, reinterpret_cast<const void*>(adresse), sizeof wert);
    if (!senden(bericht, wert)) return;
  }
}

class Speicher : public ::testing::Test {
 protected:
  void SetUp() override {
    // The parent's own copies change after the fork: a read that returned
    // them would show the test reading itself.
    kind_ = std::make_unique<Kind>(wertMelden);
    const std::uint64_t anders = 0;
    std::memcpy(seiten_.beschreibbar, &anders, sizeof anders);
    prozess_ = prozessOeffnen(static_cast<std::uint32_t>(kind_->pid()));
    ASSERT_NE(prozess_, nullptr);
  }
  std::uint64_t wertImKind(const char* p) {
    std::uint64_t wert = 0;
    EXPECT_TRUE(senden(kind_->befehle(), Seiten::adresse(p)));
    EXPECT_TRUE(empfangen(kind_->bericht(), wert));
    return wert;
  }

  Seiten seiten_;
  std::unique_ptr<Kind> kind_;
  std::shared_ptr<const Prozess> prozess_;
};

TEST_F(Speicher, LesenUndSchreibenImKind) {
  letztenFehlerSetzen(4711);
  std::uint64_t wert = 0;
  EXPECT_TRUE(
      speicherLesen(prozess_.get(), Seiten::adresse(seiten_.beschreibbar), &wert, sizeof wert));
  EXPECT_EQ(wert, Seiten::kStart);
  const std::uint64_t neu = 0xfeedfacecafebeefULL;
  EXPECT_TRUE(
      speicherSchreiben(prozess_.get(), Seiten::adresse(seiten_.beschreibbar), &neu, sizeof neu));
  EXPECT_EQ(wertImKind(seiten_.beschreibbar), neu);
  EXPECT_EQ(letzterFehler(), 4711u) << "success must leave the last error alone";
}

TEST_F(Speicher, SchreibenInNurLesbareSeite) {
  const std::uint64_t neu = 0x0badc0de0badc0deULL;
  // The plain call cannot do it, so success below is the fallback's work.
  iovec lokal{const_cast<std::uint64_t*>(&neu), sizeof neu};
  iovec fern{seiten_.nurLesbar, sizeof neu};
  errno = 0;
  EXPECT_EQ(::process_vm_writev(kind_->pid(), &lokal, 1, &fern, 1, 0), -1);
  EXPECT_EQ(errno, EFAULT);

  letztenFehlerSetzen(4711);
  EXPECT_TRUE(
      speicherSchreiben(prozess_.get(), Seiten::adresse(seiten_.nurLesbar), &neu, sizeof neu));
  EXPECT_EQ(wertImKind(seiten_.nurLesbar), neu);
  EXPECT_EQ(letzterFehler(), 4711u);
}

TEST_F(Speicher, UnvollstaendigeBereicheGeben299) {
  struct Bereich {
    const char* was;
    std::uint64_t adresse;
    std::size_t laenge;
  };
  const Bereich bereiche[] = {
      {"unmapped page", Seiten::adresse(seiten_.luecke), 4},
      {"runs into the unmapped page", Seiten::adresse(seiten_.luecke) - 2, 4},
      {"address 0", 0, 4},
      {"wraps around", 0xFFFFFFFFFFFFFFFEULL, 4},
      {"kernel half", 0xFFFF800000000000ULL, 4},
  };
  for (const Bereich& b : bereiche) {
    SCOPED_TRACE(b.was);
    std::array<char, 8> puffer{};
    letztenFehlerSetzen(0);
    EXPECT_FALSE(speicherLesen(prozess_.get(), b.adresse, puffer.data(), b.laenge));
    EXPECT_EQ(letzterFehler(), kTeilkopie);
    letztenFehlerSetzen(0);
    EXPECT_FALSE(speicherSchreiben(prozess_.get(), b.adresse, puffer.data(), b.laenge));
    EXPECT_EQ(letzterFehler(), kTeilkopie);
  }
}

TEST(SpeicherOhneProzess, NullGibtUngueltigenGriff) {
  std::uint32_t wert = 0;
  letztenFehlerSetzen(0);
  EXPECT_FALSE(speicherLesen(nullptr, 0x1000, &wert, sizeof wert));
  EXPECT_EQ(letzterFehler(), kUngueltigerGriff);
  letztenFehlerSetzen(0);
  EXPECT_FALSE(speicherSchreiben(nullptr, 0x1000, &wert, sizeof wert));
  EXPECT_EQ(letzterFehler(), kUngueltigerGriff);
}

// A process that ended after it was opened: as a zombie (pid still taken)
// and reaped (pid free for reuse). Neither may be read or written, nor
// opened again.
TEST(SpeicherNachEnde, BeendeterProzessGibt299) {
  for (bool abholen : {false, true}) {
    SCOPED_TRACE(abholen ? "reaped" : "zombie");
    Seiten seiten;
    Kind kind(wertMelden);
    auto prozess = prozessOeffnen(static_cast<std::uint32_t>(kind.pid()));
    ASSERT_NE(prozess, nullptr);
    std::uint64_t wert = 0;
    ASSERT_TRUE(
        speicherLesen(prozess.get(), Seiten::adresse(seiten.beschreibbar), &wert, sizeof wert));
    kind.beenden(abholen);
    letztenFehlerSetzen(0);
    EXPECT_FALSE(
        speicherLesen(prozess.get(), Seiten::adresse(seiten.beschreibbar), &wert, sizeof wert));
    EXPECT_EQ(letzterFehler(), kTeilkopie);
    letztenFehlerSetzen(0);
    EXPECT_FALSE(
        speicherSchreiben(prozess.get(), Seiten::adresse(seiten.beschreibbar), &wert, sizeof wert));
    EXPECT_EQ(letzterFehler(), kTeilkopie);
    EXPECT_EQ(prozessOeffnen(static_cast<std::uint32_t>(prozess->id())), nullptr);
  }
}

// ------------------------------------------------------------------ modules

// A temporary folder with spaces in its path, removed with its contents.
class Ordner {
 public:
  Ordner() {
    char muster[] = "/tmp/omsi test XXXXXX";
    if (::mkdtemp(muster) == nullptr) std::abort();
    pfad_ = muster;
    std::filesystem::create_directory(pfad_ / "Program Files (x86)");
  }
  ~Ordner() { std::filesystem::remove_all(pfad_); }
  Ordner(const Ordner&) = delete;
  Ordner& operator=(const Ordner&) = delete;

  // Creates `name` below the folder, `seiten` pages long.
  std::string datei(const std::string& name, std::size_t seiten) const {
    std::string voll = (pfad_ / "Program Files (x86)" / name).string();
    std::ofstream(voll) << std::string(seiten * kSeite, 'M');
    return voll;
  }

 private:
  std::filesystem::path pfad_;
};

// Maps page `seite` of `pfad` read-only in the calling process.
std::uint64_t einblenden(const std::string& pfad, std::size_t seite) {
  int fd = ::open(pfad.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  void* p = ::mmap(nullptr, kSeite, PROT_READ, MAP_PRIVATE, fd, static_cast<off_t>(seite * kSeite));
  ::close(fd);
  return p == MAP_FAILED ? 0 : reinterpret_cast<std::uintptr_t>(p);
}

TEST(ModulBasis, FindetDieNiedrigsteAbbildungDesGenauenNamens) {
  Ordner ordner;
  const std::string exe = ordner.datei("Omsi.exe", 3);
  const std::string gross = ordner.datei("Omsi.EXE", 1);
  const std::string vorsilbe = ordner.datei("xOmsi.exe", 1);
  Kind kind([&](int, int bericht) {
    // Two separate mappings of the module: its base is the lower one.
    std::array<std::uint64_t, 4> basen{einblenden(gross, 0), einblenden(exe, 2),
                                       einblenden(vorsilbe, 0), einblenden(exe, 0)};
    senden(bericht, basen);
  });
  std::array<std::uint64_t, 4> basen{};
  ASSERT_TRUE(empfangen(kind.bericht(), basen));
  for (std::uint64_t b : basen) ASSERT_NE(b, 0u);
  auto pid = static_cast<std::uint32_t>(kind.pid());

  EXPECT_EQ(modulBasis("Omsi.exe", pid), std::min(basen[1], basen[3]));
  EXPECT_EQ(modulBasis("Omsi.EXE", pid), basen[0]);
  EXPECT_EQ(modulBasis("xOmsi.exe", pid), basen[2]);
  for (const char* fehlt : {"omsi.exe", "Omsi", "Omsi.ex", "Program Files (x86)", ""}) {
    EXPECT_EQ(modulBasis(fehlt, pid), 0u) << fehlt;
  }
  EXPECT_EQ(modulBasis("Omsi.exe", 0), 0u);
  EXPECT_EQ(modulBasis("Omsi.exe", 0xFFFFFFFFu), 0u);
}

TEST(ModulBasis, GeloeschteDateiWirdGefunden) {
  Ordner ordner;
  const std::string exe = ordner.datei("Omsi.exe", 1);
  Kind kind([&](int, int bericht) {
    std::uint64_t basis = einblenden(exe, 0);
    ::unlink(exe.c_str());
    senden(bericht, basis);
  });
  std::uint64_t basis = 0;
  ASSERT_TRUE(empfangen(kind.bericht(), basis));
  ASSERT_NE(basis, 0u);
  EXPECT_EQ(modulBasis("Omsi.exe", static_cast<std::uint32_t>(kind.pid())), basis);
}

TEST(ModulBasis, BeendeterProzessGibtNull) {
  Kind kind([](int, int) {});
  auto pid = static_cast<std::uint32_t>(kind.pid());
  ASSERT_NE(modulBasis("test_plattform_linux", pid), 0u) << "the child's own program";
  kind.beenden(true);
  EXPECT_EQ(modulBasis("test_plattform_linux", pid), 0u);
}

// --------------------------------------------------------------- privileges

TEST(Privileg, UnbekannterNameAendertNichts) {
  Zugriffstoken token = eigenesTokenOeffnen();
  ASSERT_TRUE(token.offen());
  for (const char* name : {"SeShutdownPrivilege", "sedebugprivilege", "", "SeDebugPrivilegeX"}) {
    letztenFehlerSetzen(4711);
    EXPECT_EQ(privilegSetzen(token, name, 1), 0) << name;
    EXPECT_EQ(letzterFehler(), 4711u) << name;
  }
  EXPECT_EQ(privilegSetzen(token, nullptr, 1), 0);
}

TEST(Privileg, DebugPrivilegAlsRoot) {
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

// ------------------------------------------------------------------ windows

// Sets or removes DISPLAY for one scope and puts the old value back.
class DisplaySetzen {
 public:
  explicit DisplaySetzen(const char* wert) {
    if (const char* alt = std::getenv("DISPLAY")) alt_ = alt;
    if (wert) {
      ::setenv("DISPLAY", wert, 1);
    } else {
      ::unsetenv("DISPLAY");
    }
  }
  ~DisplaySetzen() {
    if (alt_.empty()) {
      ::unsetenv("DISPLAY");
    } else {
      ::setenv("DISPLAY", alt_.c_str(), 1);
    }
  }
  DisplaySetzen(const DisplaySetzen&) = delete;
  DisplaySetzen& operator=(const DisplaySetzen&) = delete;

 private:
  std::string alt_;
};

TEST(FensterOhneDisplay, AllesGibtNullUndNichtsStuerzt) {
  DisplaySetzen ohne(nullptr);
  auto anfang = std::chrono::steady_clock::now();
  EXPECT_EQ(fensterFinden("Omsi 2"), 0u);
  EXPECT_EQ(fensterProzessId(0x400001), 0u);
  EXPECT_FALSE(fensterNachVorne(0x400001));
  EXPECT_EQ(altTasteSenden(AltTaste::druecken), 0u);
  EXPECT_EQ(fensterNachVorneHolen(0x400001), 0u);
  EXPECT_LT(std::chrono::steady_clock::now() - anfang, 1s);
}

bool displayDa() { return std::getenv("DISPLAY") != nullptr; }

// Connects to $DISPLAY, waiting out a server that is resetting itself (as
// an X server does when its last client has left).
xcb_connection_t* verbindenMitGeduld() {
  for (int versuch = 0;; ++versuch) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (!xcb_connection_has_error(c) || versuch == 100) return c;
    xcb_disconnect(c);
    std::this_thread::sleep_for(10ms);
  }
}

// The test's own view of $DISPLAY, kept open for the whole program so the
// checks do not themselves make the server reset.
xcb_connection_t* pruefer() {
  static xcb_connection_t* c = verbindenMitGeduld();
  return c;
}

// Creates a top-level window, names it, and sets its owner's pid if given.
xcb_window_t fensterAnlegen(xcb_connection_t* c, xcb_screen_t* schirm, const char* netzName,
                            const char* altName, std::uint32_t pid) {
  auto atom = [c](const char* name) {
    auto* a = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    xcb_atom_t wert = a ? a->atom : XCB_NONE;
    std::free(a);
    return wert;
  };
  xcb_window_t f = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, f, schirm->root, 10, 10, 200, 100, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, schirm->root_visual, 0, nullptr);
  if (netzName) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, f, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                        static_cast<std::uint32_t>(std::strlen(netzName)), netzName);
  }
  if (altName) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, f, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(std::strlen(altName)), altName);
  }
  if (pid) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, f, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                        &pid);
  }
  xcb_map_window(c, f);
  return f;
}

// A child process that owns three windows on $DISPLAY for as long as it runs.
struct FensterKind {
  std::array<xcb_window_t, 3> fenster{};  // "Omsi 2", "Nur WM_NAME", mixed names
  Kind kind{[](int, int bericht) {
    xcb_connection_t* c = verbindenMitGeduld();
    if (xcb_connection_has_error(c)) std::_Exit(3);
    xcb_screen_t* schirm = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    auto pid = static_cast<std::uint32_t>(::getpid());
    // Each child would get the same window ids as the one before; a window
    // manager still forgetting the old windows then mixes them up.
    for (std::uint32_t i = 0; i < pid % 4096; ++i) xcb_generate_id(c);
    std::array<xcb_window_t, 3> f{fensterAnlegen(c, schirm, "Omsi 2", "Omsi 2", pid),
                                  fensterAnlegen(c, schirm, nullptr, "Nur WM_NAME", 0),
                                  fensterAnlegen(c, schirm, "Anderer Titel", "Omsi Alt", pid)};
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // sync
    senden(bericht, f);
    // The windows live as long as this connection; the process waits.
  }};
  // `pruefung`: a connection to the same display as the child's $DISPLAY.
  explicit FensterKind(xcb_connection_t* pruefung = pruefer()) {
    if (empfangen(kind.bericht(), fenster)) aufFensterverwaltungWarten(pruefung, fenster);
  }

  // A window manager, if one runs, adopts new windows in its own time: it
  // moves them into frames first and lists them as its clients later, and in
  // between a search finds them nowhere (the polling thread just tries again
  // 200 ms later). Waits, up to two seconds, until all are listed.
  static void aufFensterverwaltungWarten(xcb_connection_t* c,
                                         const std::array<xcb_window_t, 3>& fenster) {
    auto frist = std::chrono::steady_clock::now() + 2s;
    while (!alleGelistet(c, fenster) && std::chrono::steady_clock::now() < frist) {
      std::this_thread::sleep_for(10ms);
    }
  }

  static bool alleGelistet(xcb_connection_t* c, const std::array<xcb_window_t, 3>& fenster) {
    xcb_window_t wurzel = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto eigenschaft = [&](const char* name) {
      auto* a = xcb_intern_atom_reply(
          c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
      xcb_atom_t atom = a ? a->atom : XCB_NONE;
      std::free(a);
      std::vector<xcb_window_t> werte;
      auto* w = xcb_get_property_reply(
          c, xcb_get_property(c, 0, wurzel, atom, XCB_ATOM_WINDOW, 0, 4096), nullptr);
      if (w && w->format == 32) {
        auto* daten = static_cast<xcb_window_t*>(xcb_get_property_value(w));
        werte.assign(daten, daten + xcb_get_property_value_length(w) / 4);
      }
      std::free(w);
      return werte;
    };
    if (eigenschaft("_NET_SUPPORTING_WM_CHECK").empty()) return true;  // no manager
    auto liste = eigenschaft("_NET_CLIENT_LIST");
    return std::all_of(fenster.begin(), fenster.end(), [&](xcb_window_t f) {
      return std::find(liste.begin(), liste.end(), f) != liste.end();
    });
  }
};

xcb_window_t fokus(xcb_connection_t* c = pruefer()) {
  auto* antwort = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
  xcb_window_t f = antwort ? antwort->focus : XCB_NONE;
  std::free(antwort);
  return f;
}

// The focus once it is `erwartet`, or after a second whatever it is then: a
// window manager, if one runs, finishes an activation in its own time.
xcb_window_t fokusWird(xcb_window_t erwartet, xcb_connection_t* c = pruefer()) {
  auto frist = std::chrono::steady_clock::now() + 1s;
  xcb_window_t f = fokus(c);
  while (f != erwartet && std::chrono::steady_clock::now() < frist) {
    std::this_thread::sleep_for(10ms);
    f = fokus(c);
  }
  return f;
}

TEST(FensterMitDisplay, FindenProzessIdUndFokus) {
  if (!displayDa()) GTEST_SKIP() << "DISPLAY is not set";
  FensterKind kind;
  ASSERT_NE(kind.fenster[0], 0u) << "the child could not create its windows";
  auto pid = static_cast<std::uint32_t>(kind.kind.pid());

  EXPECT_EQ(fensterFinden("Omsi 2"), kind.fenster[0]);
  EXPECT_EQ(fensterProzessId(kind.fenster[0]), pid);
  EXPECT_EQ(fensterFinden("Nur WM_NAME"), kind.fenster[1]);
  EXPECT_EQ(fensterProzessId(kind.fenster[1]), 0u);
  EXPECT_EQ(fensterFinden("Anderer Titel"), kind.fenster[2]);
  using namespace std::string_view_literals;
  // _NET_WM_NAME decides over WM_NAME when a window has both.
  for (std::string_view fehlt : {"Omsi 2x"sv, "omsi 2"sv, "Omsi "sv, "Omsi 2\0"sv, "Omsi Alt"sv}) {
    EXPECT_EQ(fensterFinden(fehlt), 0u) << fehlt;
  }

  EXPECT_TRUE(fensterNachVorne(kind.fenster[1]));
  EXPECT_EQ(fokusWird(kind.fenster[1]), kind.fenster[1]);
  EXPECT_TRUE(fensterNachVorne(kind.fenster[0]));
  EXPECT_EQ(fokusWird(kind.fenster[0]), kind.fenster[0]);
  EXPECT_FALSE(fensterNachVorne(0));
}

// Each thread has its own connection; searches from two threads at once
// both see the window (and the thread sanitizer build sees no race).
TEST(FensterMitDisplay, ZweiThreadsSuchenZugleich) {
  if (!displayDa()) GTEST_SKIP() << "DISPLAY is not set";
  FensterKind kind;
  ASSERT_NE(kind.fenster[0], 0u);
  auto suchen = [&kind](int& treffer) {
    for (int i = 0; i < 50; ++i) treffer += fensterFinden("Omsi 2") == kind.fenster[0];
  };
  int a = 0, b = 0;
  std::thread erster(suchen, std::ref(a));
  std::thread zweiter(suchen, std::ref(b));
  erster.join();
  zweiter.join();
  EXPECT_EQ(a, 50);
  EXPECT_EQ(b, 50);
}

TEST(FensterMitDisplay, VerschwundenesFenster) {
  if (!displayDa()) GTEST_SKIP() << "DISPLAY is not set";
  auto kind = std::make_unique<FensterKind>();
  xcb_window_t weg = kind->fenster[0];
  ASSERT_NE(weg, 0u);
  ASSERT_EQ(fensterFinden("Omsi 2"), weg);
  kind.reset();
  // The server drops the windows once it sees the connection closed.
  for (int i = 0; i < 100 && fensterFinden("Omsi 2") != 0; ++i) std::this_thread::sleep_for(20ms);
  EXPECT_EQ(fensterFinden("Omsi 2"), 0u);
  EXPECT_EQ(fensterProzessId(weg), 0u);
  EXPECT_FALSE(fensterNachVorne(weg));
}

// Whether key `taste` is down, as the server sees it.
bool gedrueckt(xcb_keycode_t taste) {
  xcb_connection_t* c = pruefer();
  auto* antwort = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr);
  bool unten = antwort && (antwort->keys[taste / 8] >> (taste % 8)) & 1;
  std::free(antwort);
  return unten;
}

// The keycode of Alt_L, found independently of the code under test.
xcb_keycode_t altKeycode() {
  xcb_connection_t* c = pruefer();
  const xcb_setup_t* s = xcb_get_setup(c);
  auto anzahl = static_cast<std::uint8_t>(s->max_keycode - s->min_keycode + 1);
  auto* k = xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, s->min_keycode, anzahl),
                                           nullptr);
  xcb_keycode_t gefunden = 0;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(k);
  for (int i = 0; k && i < xcb_get_keyboard_mapping_keysyms_length(k); ++i) {
    if (syms[i] == 0xffe9) {
      gefunden = static_cast<xcb_keycode_t>(s->min_keycode + i / k->keysyms_per_keycode);
      break;
    }
  }
  std::free(k);
  return gefunden;
}

TEST(FensterMitDisplay, AltTasteDrueckenUndLoslassen) {
  if (!displayDa()) GTEST_SKIP() << "DISPLAY is not set";
  xcb_keycode_t alt = altKeycode();
  ASSERT_NE(alt, 0);
  EXPECT_EQ(altTasteSenden(AltTaste::druecken), 1u);
  EXPECT_TRUE(gedrueckt(alt));
  EXPECT_EQ(altTasteSenden(AltTaste::loslassen), 1u);
  EXPECT_FALSE(gedrueckt(alt));
  EXPECT_EQ(altTasteSenden(AltTaste::tippen), 2u);
  EXPECT_FALSE(gedrueckt(alt));
}

// Writing to a server that has just gone raises SIGPIPE, which would end the
// program. A child writes into a pipe with no reader: with the guard it
// lives on and leaves no signal pending; without it, it dies of SIGPIPE.
TEST(XSignalSchutz, SigpipeEndetDasProgrammNicht) {
  auto schreibtInsLeere = [](bool geschuetzt) {
    pid_t pid = ::fork();
    if (pid == 0) {
      ::signal(SIGPIPE, SIG_DFL);
      int p[2];
      if (::pipe(p) != 0) ::_exit(2);
      ::close(p[0]);
      {
        std::optional<XSignalSchutz> schutz;
        if (geschuetzt) schutz.emplace();
        if (::write(p[1], "x", 1) != -1 || errno != EPIPE) ::_exit(3);
      }
      sigset_t anhaengig;
      ::sigpending(&anhaengig);
      ::_exit(sigismember(&anhaengig, SIGPIPE) ? 4 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  };
  int mit = schreibtInsLeere(true);
  EXPECT_TRUE(WIFEXITED(mit) && WEXITSTATUS(mit) == 0) << mit;
  int ohne = schreibtInsLeere(false);
  EXPECT_TRUE(WIFSIGNALED(ohne) && WTERMSIG(ohne) == SIGPIPE) << ohne;
}

// An X server of the test's own that it can stop and start again.
class EigenerXServer {
 public:
  EigenerXServer() { starten(); }
  ~EigenerXServer() { stoppen(); }
  EigenerXServer(const EigenerXServer&) = delete;
  EigenerXServer& operator=(const EigenerXServer&) = delete;

  void starten() {
    int p[2];
    if (::pipe(p) != 0) return;
    std::string fd = std::to_string(p[1]);
    std::string nummer = display_.empty() ? "" : display_;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(p[0]);
      int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 1);
      ::dup2(null, 2);
      if (nummer.empty()) {
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", nullptr);
      } else {
        ::execlp("Xvfb", "Xvfb", nummer.c_str(), "-displayfd", fd.c_str(), "-nolisten", "tcp",
                 nullptr);
      }
      ::_exit(127);
    }
    ::close(p[1]);
    // Xvfb writes its display number once it accepts clients.
    std::string gelesen;
    char c;
    while (::read(p[0], &c, 1) == 1 && c != '\n') gelesen += c;
    ::close(p[0]);
    if (!gelesen.empty()) display_ = ":" + gelesen;
  }
  void stoppen() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A server that goes away under a cached connection gives 0, not a crash or
// an exit, and a new server on the same display is used once it is there.
TEST(FensterMitDisplay, ServerWegUndWiederDa) {
  if (!displayDa()) GTEST_SKIP() << "DISPLAY is not set";
  EigenerXServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  DisplaySetzen eigenes(server.display().c_str());
  ASSERT_EQ(altTasteSenden(AltTaste::druecken), 1u);
  ASSERT_EQ(altTasteSenden(AltTaste::loslassen), 1u);

  server.stoppen();
  EXPECT_EQ(fensterFinden("Omsi 2"), 0u);
  EXPECT_EQ(altTasteSenden(AltTaste::druecken), 0u);
  EXPECT_FALSE(fensterNachVorne(0x200001));
  EXPECT_EQ(fensterProzessId(0x200001), 0u);

  server.starten();
  ASSERT_FALSE(server.display().empty());
  unsigned gesendet = 0;
  for (int i = 0; i < 30 && gesendet == 0; ++i) {
    gesendet = altTasteSenden(AltTaste::loslassen);
    if (gesendet == 0) std::this_thread::sleep_for(100ms);
  }
  EXPECT_EQ(gesendet, 1u);
}

// A connection of the test's own to `display`, closed at the end of scope.
struct XVerbindungFuerTest {
  explicit XVerbindungFuerTest(const std::string& display)
      : c(xcb_connect(display.c_str(), nullptr)) {}
  ~XVerbindungFuerTest() { xcb_disconnect(c); }
  XVerbindungFuerTest(const XVerbindungFuerTest&) = delete;
  XVerbindungFuerTest& operator=(const XVerbindungFuerTest&) = delete;
  xcb_connection_t* c;
};

xcb_atom_t atomVon(xcb_connection_t* c, const char* name) {
  auto* a = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  xcb_atom_t atom = a ? a->atom : XCB_NONE;
  std::free(a);
  return atom;
}

xcb_window_t wurzelVon(xcb_connection_t* c) {
  return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// A window manager that honours _NET_ACTIVE_WINDOW and iconifies windows
// (jwm, with an empty configuration: no panel, no programs of its own) on
// the given display. Ended by the destructor.
class Fensterverwaltung {
 public:
  explicit Fensterverwaltung(const std::string& display) {
    char name[] = "/tmp/omsi-jwmrc-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) return;
    konfiguration_ = name;
    const std::string inhalt = "<?xml version=\"1.0\"?>\n<JWM/>\n";
    const bool geschrieben =
        ::write(fd, inhalt.data(), inhalt.size()) == static_cast<ssize_t>(inhalt.size());
    ::close(fd);
    if (!geschrieben) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execlp("jwm", "jwm", "-display", display.c_str(), "-f", name, nullptr);
      ::_exit(127);
    }
  }
  ~Fensterverwaltung() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (!konfiguration_.empty()) ::unlink(konfiguration_.c_str());
  }
  Fensterverwaltung(const Fensterverwaltung&) = delete;
  Fensterverwaltung& operator=(const Fensterverwaltung&) = delete;

  // Whether it announced itself on the root window within five seconds.
  bool bereit(xcb_connection_t* c) const {
    const xcb_atom_t pruefFenster = atomVon(c, "_NET_SUPPORTING_WM_CHECK");
    const auto frist = std::chrono::steady_clock::now() + 5s;
    for (;;) {
      auto* w = xcb_get_property_reply(
          c, xcb_get_property(c, 0, wurzelVon(c), pruefFenster, XCB_ATOM_WINDOW, 0, 1), nullptr);
      const bool da = w != nullptr && xcb_get_property_value_length(w) == 4;
      std::free(w);
      if (da) return true;
      if (pid_ <= 0 || std::chrono::steady_clock::now() >= frist) return false;
      std::this_thread::sleep_for(20ms);
    }
  }

 private:
  pid_t pid_ = -1;
  std::string konfiguration_;
};

// Asks the window manager to iconify `f`, as a program's own minimise
// button does (ICCCM WM_CHANGE_STATE).
void minimieren(xcb_connection_t* c, xcb_window_t f) {
  constexpr std::uint32_t kIconicState = 3;
  xcb_client_message_event_t nachricht{};
  nachricht.response_type = XCB_CLIENT_MESSAGE;
  nachricht.format = 32;
  nachricht.window = f;
  nachricht.type = atomVon(c, "WM_CHANGE_STATE");
  nachricht.data.data32[0] = kIconicState;
  xcb_send_event(c, 0, wurzelVon(c),
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&nachricht));
  xcb_flush(c);
}

std::uint8_t kartenZustand(xcb_connection_t* c, xcb_window_t f) {
  auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, f), nullptr);
  const std::uint8_t zustand = a ? a->map_state : 0xFF;
  std::free(a);
  return zustand;
}

// A minimised window cannot take the focus until the window manager maps it
// again; it must be asked before the focus is set.
TEST(FensterMitFensterverwaltung, MinimisedWindowIsRestoredAndFocused) {
  EigenerXServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  DisplaySetzen eigenes(server.display().c_str());
  XVerbindungFuerTest pruefung(server.display());
  ASSERT_FALSE(xcb_connection_has_error(pruefung.c));
  Fensterverwaltung verwaltung(server.display());
  ASSERT_TRUE(verwaltung.bereit(pruefung.c)) << "jwm did not start";
  FensterKind kind(pruefung.c);
  ASSERT_NE(kind.fenster[0], 0u);
  ASSERT_TRUE(FensterKind::alleGelistet(pruefung.c, kind.fenster));
  const xcb_window_t omsi = kind.fenster[0], anderes = kind.fenster[1];

  ASSERT_TRUE(fensterNachVorne(anderes));
  ASSERT_EQ(fokusWird(anderes, pruefung.c), anderes);
  minimieren(pruefung.c, omsi);
  for (int i = 0; i < 100 && kartenZustand(pruefung.c, omsi) == XCB_MAP_STATE_VIEWABLE; ++i) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_NE(kartenZustand(pruefung.c, omsi), XCB_MAP_STATE_VIEWABLE) << "not minimised";

  EXPECT_TRUE(fensterNachVorne(omsi));
  EXPECT_EQ(kartenZustand(pruefung.c, omsi), XCB_MAP_STATE_VIEWABLE);
  EXPECT_EQ(fokusWird(omsi, pruefung.c), omsi);
}

}  // namespace
