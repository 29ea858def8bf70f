// The X display as the platform tests see it: the test's own connections
// to it, an X server of the test's own, and DISPLAY set for one scope.
#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <string>

// Sets or removes DISPLAY for one scope and puts the old value back.
class DisplaySetzen {
 public:
  explicit DisplaySetzen(const char* wert);
  ~DisplaySetzen();
  DisplaySetzen(const DisplaySetzen&) = delete;
  DisplaySetzen& operator=(const DisplaySetzen&) = delete;

 private:
  std::string alt_;
};

bool displayDa();

// Connects to $DISPLAY, waiting out a server that is resetting itself (as
// an X server does when its last client has left). The caller disconnects.
xcb_connection_t* verbindenMitGeduld();

// The test's own view of $DISPLAY, kept open for the whole program so the
// checks do not themselves make the server reset.
xcb_connection_t* pruefer();

// A connection of the test's own to `display`, closed at the end of scope.
struct XVerbindungFuerTest {
  explicit XVerbindungFuerTest(const std::string& display)
      : c(xcb_connect(display.c_str(), nullptr)) {}
  ~XVerbindungFuerTest() { xcb_disconnect(c); }
  XVerbindungFuerTest(const XVerbindungFuerTest&) = delete;
  XVerbindungFuerTest& operator=(const XVerbindungFuerTest&) = delete;
  xcb_connection_t* c;
};

xcb_atom_t atomVon(xcb_connection_t* c, const char* name);
xcb_window_t wurzelVon(xcb_connection_t* c);

// An X server of the test's own (Xvfb on a free display) that it can stop
// and start again on the same display. Stopped by the destructor.
class EigenerXServer {
 public:
  EigenerXServer() { starten(); }
  ~EigenerXServer() { stoppen(); }
  EigenerXServer(const EigenerXServer&) = delete;
  EigenerXServer& operator=(const EigenerXServer&) = delete;

  // Starts it and waits until it accepts clients: the first time on a free
  // display number of its own, then on that number again. display() is
  // empty when it does not start.
  void starten();
  void stoppen();
  const std::string& display() const { return display_; }

 private:
  bool versuchen(int nummer);

  pid_t pid_ = -1;
  std::string display_;
};
