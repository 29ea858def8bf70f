// What the X server last told about its top-level windows: which there are,
// their names and their owners' pids, kept up to date from the server's own
// events instead of asking it again on every search. The polling loop and
// every client's request look for the simulator's window several times a
// second; while no window appears, goes, is renamed or changes its owner, a
// search costs no round trip to the X server: it takes what events have
// arrived off the connection without blocking (one read that finds nothing)
// and answers from what it knows.
//
// Followed: the root window's children (SubstructureNotify on the root: a
// window created, destroyed or reparented), a window manager's client list
// (PropertyChange on the root), and on each of these windows its names and
// pid (PropertyChange) and its end (StructureNotify). A window's properties
// are read only after its events are selected, so no change slips between.
// Events are taken off the connection only under the lock and applied at
// once, so they are applied in the server's order whoever takes them. From
// the first search on, a thread of its own also takes them as they arrive,
// so they never pile up in the socket or the server while nobody searches
// (an attached server searches for nothing for hours).
#pragma once

#include <xcb/xcb.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/Fenster.h"
#include "platform/linux/XVerbindung.h"

namespace plattform {

// Belongs to one connection (XVerbindung) and lives and dies with it, so a
// new X server starts from nothing. Any thread; one lock guards it.
class Fensterbeobachter {
 public:
  struct Fund {
    xcb_window_t fenster = XCB_NONE;
    std::uint32_t pid = 0;  // its _NET_WM_PID, 0 when it names none
  };

  Fensterbeobachter() = default;
  ~Fensterbeobachter();  // after beenden
  Fensterbeobachter(const Fensterbeobachter&) = delete;
  Fensterbeobachter& operator=(const Fensterbeobachter&) = delete;

  // Takes the events that have arrived off the connection and applies them
  // (before the first search only errors of requests whose result nobody
  // waits for are there, and they are dropped). Never blocks on the server
  // and sends nothing.
  void abholen(xcb_connection_t* c);

  // Whether its thread takes the events off the connection as they arrive
  // (from the first search until the connection ends).
  bool folgt() const { return folgt_.load(); }

  // A count that moves whenever what any watcher knows may have changed:
  // events applied, lists or windows read afresh, a connection made, lost
  // or closed. While it stands still, a search that may lag can answer as
  // before without asking anything.
  static std::uint64_t stand() { return gStand.load(); }
  static void weiter();
  // Who is told when the count moves (fensterAenderungMelden).
  static void meldenAn(void (*melden)()) { gMelden.store(melden); }
  // Whether some watcher's thread follows its connection right now.
  static bool einerFolgt() { return gFolgende.load() > 0; }

  // Every top-level window titled exactly `titel`: a window manager's
  // clients in its list's order, then the root's children from the top of
  // the stack down; _NET_WM_NAME (UTF-8) decides where a window has it,
  // WM_NAME otherwise. Asks the server only for what its events said has
  // changed since the last call (the first call reads everything and starts
  // following). Frische::aktuell sees every change whose events the server
  // sent before the call; Frische::gefolgt reads nothing off the socket
  // while the thread follows, and so sees what the thread has taken in by
  // then (and what other reads left in xcb's queue).
  std::vector<Fund> finden(const XVerbindung& x, std::string_view titel,
                           Frische frische = Frische::aktuell);

  // Ends the thread. The connection must be shut down first (which ends the
  // thread's wait for the next event); it may then be closed.
  void beenden();

 private:
  struct Name {
    bool da = false;      // the property exists (with the type that counts)
    bool lesbar = false;  // 8-bit text, read whole
    std::string wert;
  };
  struct Daten {
    Name netzName;
    Name altName;
    std::uint32_t pid = 0;
    bool veraltet = true;     // to be read again before the next search
    bool beobachtet = false;  // its events are selected
  };

  bool aktuell() const { return !kinderVeraltet_ && !klientenVeraltet_ && !fensterVeraltet_; }
  void beginnen(const XVerbindung& x);
  void folgen(xcb_connection_t* c);
  bool alleAbholen(xcb_connection_t* c, bool lesen = true);
  bool ereignis(const xcb_generic_event_t& ereignis);
  void auffrischen(const XVerbindung& x);
  void listenLesen(const XVerbindung& x);
  void fensterLesen(const XVerbindung& x);
  void vergessen(xcb_window_t fenster);
  void umgehaengt(xcb_window_t fenster, bool unterDerWurzel);
  bool eigenschaftGeaendert(const xcb_property_notify_event_t& e);
  std::vector<xcb_window_t> treffer(std::string_view titel) const;

  static inline std::atomic<std::uint64_t> gStand{0};
  static inline std::atomic<void (*)()> gMelden{nullptr};
  static inline std::atomic<int> gFolgende{0};

  std::mutex sperre_;
  std::thread faden_;
  std::atomic<bool> folgt_{false};
  std::condition_variable ende_;
  bool beendet_ = false;
  bool begonnen_ = false;
  xcb_window_t wurzel_ = XCB_NONE;
  XAtome atome_;
  bool kinderVeraltet_ = true;
  bool klientenVeraltet_ = true;
  bool fensterVeraltet_ = true;                    // some window is to be read again
  std::vector<xcb_window_t> kinder_;               // the root's children, bottom to top
  std::vector<xcb_window_t> klienten_;             // _NET_CLIENT_LIST, in its order
  std::unordered_map<xcb_window_t, Daten> daten_;  // every window of both lists
};

}  // namespace plattform
