// Top-level windows under X11: a forked child owns windows on $DISPLAY (the
// test's private Xvfb), and a window manager of the test's own on an X
// server of its own minimises them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Kind.h"
#include "Sanitizer.h"
#include "Warten.h"
#include "XAnzeige.h"
#include "platform/Fenster.h"
#include "platform/linux/XVerbindung.h"

namespace {

using namespace plattform;
using namespace std::chrono_literals;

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
    wertSenden(bericht, f);
    // The windows live as long as this connection; the process waits.
  }};
  // `pruefung`: a connection to the same display as the child's $DISPLAY.
  explicit FensterKind(xcb_connection_t* pruefung = pruefer()) {
    if (wertEmpfangen(kind.bericht(), fenster)) aufFensterverwaltungWarten(pruefung, fenster);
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

TEST(FensterMitDisplay, FindsTheExactTitleTellsTheOwnerAndTakesTheFocus) {
  if (!displayDa()) GTEST_SKIP() << "DISPLAY is not set";
  FensterKind kind;
  ASSERT_NE(kind.fenster[0], 0u) << "the child could not create its windows";
  auto pid = static_cast<std::uint32_t>(kind.kind.pid());

  EXPECT_EQ(fensterFinden("Omsi 2"), kind.fenster[0]);
  EXPECT_EQ(fensterProzessId(kind.fenster[0]), pid);
  EXPECT_EQ(fensterFinden("Nur WM_NAME"), kind.fenster[1]);
  EXPECT_EQ(fensterProzessId(kind.fenster[1]), 0u);
  EXPECT_EQ(fensterProzessId(0), 0u);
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

// Several programs may name a window alike: all are listed, each with its
// owner (0 where it names none), the one fensterFinden takes first.
TEST(FensterMitDisplay, ListsEveryWindowWithTheTitleEachWithItsOwner) {
  if (!displayDa()) GTEST_SKIP() << "DISPLAY is not set";
  FensterKind erstes;
  FensterKind zweites;
  ASSERT_NE(erstes.fenster[0], 0u);
  ASSERT_NE(zweites.fenster[0], 0u);
  const std::vector<Fensterfund> alle = fensterAlleFinden("Omsi 2");
  ASSERT_EQ(alle.size(), 2u);
  EXPECT_EQ(alle.front().fenster, fensterFinden("Omsi 2"));
  const std::vector<Fensterfund> erwartet = {
      {erstes.fenster[0], static_cast<std::uint32_t>(erstes.kind.pid())},
      {zweites.fenster[0], static_cast<std::uint32_t>(zweites.kind.pid())}};
  EXPECT_TRUE(std::is_permutation(alle.begin(), alle.end(), erwartet.begin(), erwartet.end()));
  EXPECT_TRUE(fensterGilt(alle[1], "Omsi 2"));
  EXPECT_FALSE(fensterGilt(alle[1], "Omsi 2x"));
  EXPECT_FALSE(fensterGilt({alle[1].fenster, alle[1].prozessId + 1}, "Omsi 2"));
  const std::vector<Fensterfund> ohneBesitzer = fensterAlleFinden("Nur WM_NAME");
  ASSERT_EQ(ohneBesitzer.size(), 2u);
  EXPECT_EQ(ohneBesitzer[0].prozessId, 0u);
  EXPECT_TRUE(fensterAlleFinden("Omsi 2x").empty());
}

// Each thread has its own connection; searches from two threads at once
// both see the window (and the thread sanitizer build sees no race).
TEST(FensterMitDisplay, TwoThreadsSearchAtOnce) {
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

TEST(FensterMitDisplay, AWindowThatIsGoneGivesZero) {
  if (!displayDa()) GTEST_SKIP() << "DISPLAY is not set";
  auto kind = std::make_unique<FensterKind>();
  xcb_window_t weg = kind->fenster[0];
  const auto pid = static_cast<std::uint32_t>(kind->kind.pid());
  ASSERT_NE(weg, 0u);
  ASSERT_EQ(fensterFinden("Omsi 2"), weg);
  kind.reset();
  // The server drops the windows once it sees the connection closed.
  for (int i = 0; i < 100 && fensterFinden("Omsi 2") != 0; ++i) std::this_thread::sleep_for(20ms);
  EXPECT_EQ(fensterFinden("Omsi 2"), 0u);
  EXPECT_EQ(fensterProzessId(weg), 0u);
  EXPECT_FALSE(fensterGilt({weg, pid}, "Omsi 2"));
  EXPECT_FALSE(fensterNachVorne(weg));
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

// An X server of the test's own with a window manager (jwm) on it, the
// program's display set to it, and a connection of the test's own.
class FensterMitFensterverwaltung : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    eigenes.emplace(server.display().c_str());
    pruefung.emplace(server.display());
    ASSERT_FALSE(xcb_connection_has_error(c()));
    verwaltung.emplace(server.display());
    ASSERT_TRUE(verwaltung->bereit(c())) << "jwm did not start";
  }
  xcb_connection_t* c() { return pruefung->c; }

  EigenerXServer server;
  std::optional<DisplaySetzen> eigenes;
  std::optional<XVerbindungFuerTest> pruefung;
  std::optional<Fensterverwaltung> verwaltung;
};

// A minimised window cannot take the focus until the window manager maps it
// again; it must be asked before the focus is set.
TEST_F(FensterMitFensterverwaltung, MinimisedWindowIsRestoredAndFocused) {
  FensterKind kind(c());
  ASSERT_NE(kind.fenster[0], 0u);
  ASSERT_TRUE(FensterKind::alleGelistet(c(), kind.fenster));
  const xcb_window_t omsi = kind.fenster[0], anderes = kind.fenster[1];

  ASSERT_TRUE(fensterNachVorne(anderes));
  ASSERT_EQ(fokusWird(anderes, c()), anderes);
  minimieren(c(), omsi);
  for (int i = 0; i < 100 && kartenZustand(c(), omsi) == XCB_MAP_STATE_VIEWABLE; ++i) {
    std::this_thread::sleep_for(10ms);
  }
  ASSERT_NE(kartenZustand(c(), omsi), XCB_MAP_STATE_VIEWABLE) << "not minimised";

  EXPECT_TRUE(fensterNachVorne(omsi));
  EXPECT_EQ(kartenZustand(c(), omsi), XCB_MAP_STATE_VIEWABLE);
  EXPECT_EQ(fokusWird(omsi, c()), omsi);
}

// The search follows the X server's events instead of asking it each time.
// Each change is made on the test's own connection and synced; the event
// reaches the program's connection a moment later, hence the short waits.
// A search that may lag (Frische::gefolgt) reads nothing itself: what it
// sees, the following thread has taken in; and while nothing it follows
// changed, it gives its last answer again, which it takes anew only after
// two seconds. So it must see each change within 1.5 s: only the events
// can have told it.
void folgtDenAenderungen(xcb_connection_t* c, bool mitVerwaltung, Frische frische) {
  const xcb_atom_t netzName = atomVon(c, "_NET_WM_NAME");
  const xcb_atom_t pidAtom = atomVon(c, "_NET_WM_PID");
  auto sync = [c] { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); };
  const auto frist = frische == Frische::gefolgt ? 1500ms : 5000ms;
  auto findetBald = [frische, frist](std::string_view titel, xcb_window_t erwartet) {
    return bis([&] { return fensterFinden(titel, frische) == erwartet; }, frist, 5ms);
  };
  auto suchen = [frische](std::string_view titel) { return fensterFinden(titel, frische); };
  ASSERT_EQ(suchen("Probe eins"), 0u);  // followed from here on
  xcb_screen_t* schirm = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t f = fensterAnlegen(c, schirm, "Probe eins", "Alter Name", 4711);
  sync();
  ASSERT_TRUE(findetBald("Probe eins", f)) << "a new window";
  EXPECT_EQ(fensterProzessId(f), 4711u);

  xcb_change_property(c, XCB_PROP_MODE_REPLACE, f, netzName, atomVon(c, "UTF8_STRING"), 8, 10,
                      "Probe zwei");
  sync();
  EXPECT_TRUE(findetBald("Probe zwei", f)) << "renamed";
  EXPECT_EQ(suchen("Probe eins"), 0u) << "the old name is kept";
  xcb_delete_property(c, f, netzName);
  sync();
  EXPECT_TRUE(findetBald("Alter Name", f)) << "WM_NAME decides once _NET_WM_NAME is gone";
  EXPECT_EQ(suchen("Probe zwei"), 0u);

  const std::uint32_t neuerBesitzer = 4712;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, f, pidAtom, XCB_ATOM_CARDINAL, 32, 1,
                      &neuerBesitzer);
  sync();
  EXPECT_TRUE(
      bis([&] { return suchen("Alter Name") == f && fensterProzessId(f) == 4712u; }, frist, 5ms))
      << "new owner";

  // A window manager reparents its clients into frames itself (and takes
  // back a client moved elsewhere), so this part runs without one.
  if (!mitVerwaltung) {
    const xcb_window_t halter = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, halter, schirm->root, 0, 0, 300, 300, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, schirm->root_visual, 0, nullptr);
    xcb_reparent_window(c, f, halter, 0, 0);
    sync();
    EXPECT_TRUE(findetBald("Alter Name", 0)) << "a child of another window is not top-level";
    xcb_reparent_window(c, f, schirm->root, 0, 0);
    sync();
    EXPECT_TRUE(findetBald("Alter Name", f)) << "back under the root";
    xcb_destroy_window(c, halter);
  }

  xcb_destroy_window(c, f);
  sync();
  EXPECT_TRUE(findetBald("Alter Name", 0)) << "destroyed";
  EXPECT_EQ(fensterProzessId(f), 0u);
}

TEST(FensterMitDisplay, AWindowThatAppearsChangesAndGoesIsSeenEachTime) {
  if (!displayDa()) GTEST_SKIP() << "DISPLAY is not set";
  folgtDenAenderungen(pruefer(), false, Frische::aktuell);
}

TEST(FensterMitDisplay, ASearchThatMayLagSeesEveryChangeAMomentLater) {
  if (!displayDa()) GTEST_SKIP() << "DISPLAY is not set";
  folgtDenAenderungen(pruefer(), false, Frische::gefolgt);
}

TEST_F(FensterMitFensterverwaltung, AWindowThatAppearsChangesAndGoesIsSeenEachTime) {
  folgtDenAenderungen(c(), true, Frische::aktuell);
}

TEST_F(FensterMitFensterverwaltung, ASearchThatMayLagSeesEveryChangeAMomentLater) {
  folgtDenAenderungen(c(), true, Frische::gefolgt);
}

// Searches, hits and misses alike, while no window changes send nothing to
// the X server: the next request on the shared connection follows the one
// made before them.
TEST(FensterMitDisplay, SearchesWhileNothingChangesSendNoRequest) {
  if (!displayDa()) GTEST_SKIP() << "DISPLAY is not set";
  FensterKind kind;
  ASSERT_NE(kind.fenster[0], 0u);
  const auto pid = static_cast<std::uint32_t>(kind.kind.pid());
  ASSERT_EQ(fensterFinden("Omsi 2"), kind.fenster[0]);
  XSignalSchutz schutz;
  const std::shared_ptr<XVerbindung> x = XVerbindung::geteilt();
  ASSERT_NE(x, nullptr);
  auto anfrageNummer = [&x] {
    const xcb_get_input_focus_cookie_t k = xcb_get_input_focus(x->c());
    std::free(xcb_get_input_focus_reply(x->c(), k, nullptr));
    return k.sequence;
  };
  const unsigned vorher = anfrageNummer();
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(fensterFinden("Omsi 2"), kind.fenster[0]);
    ASSERT_EQ(fensterProzessId(kind.fenster[0]), pid);
    ASSERT_EQ(fensterFinden("Kein solches Fenster"), 0u);
  }
  EXPECT_EQ(anfrageNummer(), vorher + 1) << "requests sent by the searches";
}

// Once the search has begun, the events it selected are read as they come,
// also while nobody searches (an attached server looks for no window for
// hours): none wait on the connection, where they would pile up.
TEST(FensterMitDisplay, EventsAreReadWhileNobodySearches) {
  if (!displayDa()) GTEST_SKIP() << "DISPLAY is not set";
  ASSERT_EQ(fensterFinden("Kein solches Fenster"), 0u);
  const std::shared_ptr<XVerbindung> x = XVerbindung::geteilt();
  ASSERT_NE(x, nullptr);
  xcb_connection_t* c = pruefer();
  xcb_screen_t* schirm = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  std::vector<xcb_window_t> fenster(500);
  for (xcb_window_t& f : fenster) f = fensterAnlegen(c, schirm, "Viele", nullptr, 0);
  for (xcb_window_t f : fenster) xcb_destroy_window(c, f);
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  auto wartend = [&x] {
    int bytes = -1;
    return ::ioctl(xcb_get_file_descriptor(x->c()), FIONREAD, &bytes) == 0 ? bytes : -1;
  };
  EXPECT_TRUE(bis([&] { return wartend() == 0; }, 2s, 10ms)) << wartend() << " bytes wait";
  EXPECT_EQ(fensterFinden("Viele"), 0u);
}

// A child made by fork shares the parent's socket to the X server, which
// the parent's window search goes on reading: the child's requests go over
// a connection of its own, and the parent's stays as it was. (On the
// shared one the parent may take the child's reply, and the child waits
// for it for ever: the alarm ends it.)
TEST(FensterMitDisplay, AForkedChildUsesAConnectionOfItsOwn) {
  if (!displayDa()) GTEST_SKIP() << "DISPLAY is not set";
  // The child's search starts a thread, which ThreadSanitizer cannot follow
  // after a fork of a program with threads.
  if (kThreadSanitizer) GTEST_SKIP() << "no threads after fork under ThreadSanitizer";
  FensterKind kind;
  ASSERT_NE(kind.fenster[0], 0u);
  const auto pid = static_cast<std::uint32_t>(kind.kind.pid());
  ASSERT_EQ(fensterFinden("Omsi 2"), kind.fenster[0]);
  const std::shared_ptr<XVerbindung> vorher = XVerbindung::geteilt();
  for (int runde = 0; runde < 5; ++runde) {
    const pid_t kindPid = ::fork();
    if (kindPid == 0) {
      ::alarm(5);
      for (int i = 0; i < 20; ++i) {
        // The owner of a window the last search did not find is asked for.
        if (fensterFinden("Nur WM_NAME") != kind.fenster[1]) ::_exit(1);
        if (fensterProzessId(kind.fenster[0]) != pid) ::_exit(2);
      }
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(kindPid, &status, 0), kindPid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
  }
  EXPECT_EQ(XVerbindung::geteilt(), vorher) << "the parent's connection was replaced";
  EXPECT_EQ(fensterFinden("Omsi 2"), kind.fenster[0]);
  EXPECT_EQ(fensterProzessId(kind.fenster[0]), pid);
}

// What was known of the windows of a server that went away is not carried
// over to the next server on the same display, whose window ids may well be
// the same.
TEST(FensterMitEigenemServer, WindowsOfANewServerAreFoundAndNoneOfTheOldOnes) {
  EigenerXServer server;
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  DisplaySetzen eigenes(server.display().c_str());
  auto anlegen = [](xcb_connection_t* c, const char* titel) {
    const xcb_window_t f =
        fensterAnlegen(c, xcb_setup_roots_iterator(xcb_get_setup(c)).data, titel, titel, 0);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return f;
  };
  {
    XVerbindungFuerTest erste(server.display());
    ASSERT_FALSE(xcb_connection_has_error(erste.c));
    const xcb_window_t alt = anlegen(erste.c, "Omsi 2");
    ASSERT_TRUE(bis([&] { return fensterFinden("Omsi 2") == alt; }, 5s, 5ms));
    server.stoppen();
  }
  EXPECT_EQ(fensterFinden("Omsi 2"), 0u);

  server.starten();
  ASSERT_FALSE(server.display().empty());
  XVerbindungFuerTest zweite(server.display());
  ASSERT_FALSE(xcb_connection_has_error(zweite.c));
  const xcb_window_t anderes = anlegen(zweite.c, "Anderes");
  ASSERT_TRUE(bis([&] { return fensterFinden("Anderes") == anderes; }, 5s, 20ms))
      << "the new server is not used";
  EXPECT_EQ(fensterFinden("Omsi 2"), 0u) << "a window of the old server is kept";
  const xcb_window_t neu = anlegen(zweite.c, "Omsi 2");
  EXPECT_TRUE(bis([&] { return fensterFinden("Omsi 2") == neu; }, 5s, 5ms));
}

}  // namespace
