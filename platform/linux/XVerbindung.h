// The connections to the X server, shared by every thread (xcb connections
// may be used by several threads at once), kept between calls because the
// window search runs several times a second and every client's request
// searches again. However many clients are served, no more than
// XVerbindung::kAnzahl connections are open, and none belongs to a client.
// XCB reports a lost server as a flag on the connection instead of ending
// the program, and the next call connects anew. Each connection carries what
// the server's events told about the top-level windows (Fensterbeobachter),
// so a new server is looked at afresh.
#pragma once

#include <signal.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/Fenster.h"

namespace plattform {

class Fensterbeobachter;

// A reply or error from xcb, which hands them out to be freed with free().
struct XFreigabe {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XAntwort = std::unique_ptr<T, XFreigabe>;

// Atoms this backend asks for, interned once per connection.
struct XAtome {
  xcb_atom_t netWmName = XCB_NONE;
  xcb_atom_t utf8String = XCB_NONE;
  xcb_atom_t netClientList = XCB_NONE;
  xcb_atom_t netWmPid = XCB_NONE;
  xcb_atom_t netActiveWindow = XCB_NONE;
  xcb_atom_t netSupported = XCB_NONE;
};

// Owns one xcb connection and disconnects it exactly once. Move-only.
class XVerbindung {
 public:
  XVerbindung(xcb_connection_t* verbindung, xcb_window_t wurzel, std::string display);
  ~XVerbindung();
  XVerbindung(XVerbindung&& other) noexcept;
  XVerbindung& operator=(XVerbindung&& other) noexcept;
  XVerbindung(const XVerbindung&) = delete;
  XVerbindung& operator=(const XVerbindung&) = delete;

  // Connections open at most, whatever the number of threads. One is
  // enough: the X server answers one request at a time anyway, and xcb lets
  // many threads wait for their replies on one connection at once (32
  // clients' "koordinaten" then get more done than one client's). It also
  // keeps the number of open descriptors the same however many threads have
  // used it.
  static constexpr std::size_t kAnzahl = 1;

  // A live connection to $DISPLAY, one of kAnzahl that the threads take in
  // turn, or null when DISPLAY is unset or the server cannot be reached (a
  // refused connection is tried once more after 10 ms; after that no new
  // attempt for the same DISPLAY is made on that place for a second, so
  // polling stays cheap). A connection found broken or made to another
  // DISPLAY is replaced; one handed out stays usable for as long as its
  // holder keeps it, and is closed when the last holder lets it go. Hold an
  // XSignalSchutz while sending requests on the connection (a new
  // connection is written to under a guard of its own). A server that has
  // gone is noticed by reading the connection; for Frische::gefolgt the
  // thread that follows its events does that read (once it runs). Any
  // thread.
  static std::shared_ptr<XVerbindung> geteilt(Frische frische = Frische::aktuell);

  xcb_connection_t* c() const { return c_; }
  xcb_window_t wurzel() const { return wurzel_; }
  const XAtome& atome() const { return atome_; }
  Fensterbeobachter& beobachter() const { return *beobachter_; }

 private:
  static std::optional<XVerbindung> verbinden(const std::string& display);
  bool kaputt() const;
  bool atomeHolen();
  void schliessen();

  xcb_connection_t* c_ = nullptr;
  xcb_window_t wurzel_ = XCB_NONE;
  std::string display_;
  XAtome atome_;
  unsigned gabelung_ = 0;  // forks of this program before it was made
  std::unique_ptr<Fensterbeobachter> beobachter_;
};

// Keeps SIGPIPE from ending the program while the calling thread talks to an
// X server that has gone away: blocks it for the scope and swallows one that
// was raised meanwhile. Not copyable.
class XSignalSchutz {
 public:
  XSignalSchutz();
  ~XSignalSchutz();
  XSignalSchutz(const XSignalSchutz&) = delete;
  XSignalSchutz& operator=(const XSignalSchutz&) = delete;

 private:
  sigset_t pipe_;
  sigset_t vorher_;
  bool warSchonAnhaengig_ = false;
};

}  // namespace plattform
