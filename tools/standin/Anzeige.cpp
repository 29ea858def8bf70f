#include "Anzeige.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <cstdio>
#include <stdexcept>

namespace standin {
namespace {

Atom atom(Display* d, const char* name) { return XInternAtom(d, name, False); }

bool istAlt(Display* d, int tastencode) {
  const KeySym sym = XkbKeycodeToKeysym(d, static_cast<KeyCode>(tastencode), 0, 0);
  return sym == XK_Alt_L || sym == XK_Alt_R;
}

}  // namespace

void Anzeige::Schliesser::operator()(_XDisplay* d) const { XCloseDisplay(d); }

Anzeige::Anzeige(const std::string& titel, pid_t pid) : anzeige_(XOpenDisplay(nullptr)) {
  Display* d = anzeige_.get();
  if (!d) throw std::runtime_error("cannot open X display (DISPLAY is unset or unreachable)");
  const int bildschirm = DefaultScreen(d);
  fenster_ = XCreateSimpleWindow(d, RootWindow(d, bildschirm), 40, 40, 640, 400, 1,
                                 BlackPixel(d, bildschirm), WhitePixel(d, bildschirm));
  XSelectInput(d, fenster_, FocusChangeMask | StructureNotifyMask);
  fensterBenennen(titel, pid);
  tastenAbonnieren();
  XMapRaised(d, fenster_);
  aufAbbildungWarten();
}

Anzeige::~Anzeige() {
  if (anzeige_ && fenster_) XDestroyWindow(anzeige_.get(), fenster_);
}

void Anzeige::fensterBenennen(const std::string& titel, pid_t pid) {
  Display* d = anzeige_.get();
  XStoreName(d, fenster_, titel.c_str());
  const auto* bytes = reinterpret_cast<const unsigned char*>(titel.data());
  XChangeProperty(d, fenster_, atom(d, "_NET_WM_NAME"), atom(d, "UTF8_STRING"), 8, PropModeReplace,
                  bytes, static_cast<int>(titel.size()));
  const long pidWert = pid;  // format 32 properties travel as longs in Xlib
  XChangeProperty(d, fenster_, atom(d, "_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pidWert), 1);
  XClassHint klasse{const_cast<char*>("omsi.exe"), const_cast<char*>("Omsi.exe")};
  XSetClassHint(d, fenster_, &klasse);
}

// Raw key events on the root window reach us whatever window has the focus,
// so a press sent just before our window got the focus is counted too.
void Anzeige::tastenAbonnieren() {
  Display* d = anzeige_.get();
  int ereignis = 0, fehler = 0, major = 2, minor = 2;
  if (!XQueryExtension(d, "XInputExtension", &xiOpcode_, &ereignis, &fehler) ||
      XIQueryVersion(d, &major, &minor) != Success) {
    std::fputs("omsi-standin: no XInput2; Alt keys are not counted\n", stderr);
    xiOpcode_ = -1;
    return;
  }
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawKeyRelease);
  XIEventMask maske{XIAllMasterDevices, sizeof bits, bits};
  XISelectEvents(d, DefaultRootWindow(d), &maske, 1);
  zaehlung_.tastenSichtbar = true;
}

void Anzeige::aufAbbildungWarten() {
  Display* d = anzeige_.get();
  XEvent e;
  do {
    XNextEvent(d, &e);
    behandeln(&e);
  } while (!(e.type == MapNotify && e.xmap.window == fenster_));
}

int Anzeige::fd() const { return ConnectionNumber(anzeige_.get()); }

void Anzeige::rohTaste(void* ereignis) {
  XGenericEventCookie* keks = &static_cast<XEvent*>(ereignis)->xcookie;
  Display* d = anzeige_.get();
  if (keks->extension != xiOpcode_ || !XGetEventData(d, keks)) return;
  const auto* roh = static_cast<const XIRawEvent*>(keks->data);
  if (istAlt(d, roh->detail)) {
    if (keks->evtype == XI_RawKeyPress) ++zaehlung_.altDruck;
    if (keks->evtype == XI_RawKeyRelease) ++zaehlung_.altLos;
  }
  XFreeEventData(d, keks);
}

void Anzeige::ereignisseVerarbeiten() {
  Display* d = anzeige_.get();
  while (XPending(d) > 0) {
    XEvent e;
    XNextEvent(d, &e);
    behandeln(&e);
  }
}

// Focus that merely follows the pointer (NotifyPointer) is not a change of
// the window's own focus, so it is not counted.
void Anzeige::behandeln(void* ereignis) {
  const XEvent& e = *static_cast<XEvent*>(ereignis);
  if (e.type == GenericEvent) {
    rohTaste(ereignis);
  } else if (e.type == FocusIn && e.xfocus.detail != NotifyPointer) {
    ++zaehlung_.fokusEin;
  } else if (e.type == FocusOut && e.xfocus.detail != NotifyPointer) {
    ++zaehlung_.fokusAus;
  }
}

Fokusbericht Anzeige::fokus() {
  Display* d = anzeige_.get();
  XSync(d, False);
  ereignisseVerarbeiten();
  Window wer = 0;
  int art = 0;
  XGetInputFocus(d, &wer, &art);
  Fokusbericht bericht = zaehlung_;
  bericht.hatFokus = wer == fenster_;
  return bericht;
}

}  // namespace standin
