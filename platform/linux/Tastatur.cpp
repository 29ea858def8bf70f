// The Alt key under X11: synthetic presses and releases through XTEST.
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "platform/backend/Fenster.h"
#include "platform/linux/XVerbindung.h"

namespace plattform {
namespace {

constexpr xcb_keysym_t kAltLinks = 0xffe9;  // XK_Alt_L

// The keycode that yields `zeichen`, preferring one where it needs no
// modifier; 0 when the keyboard has none.
xcb_keycode_t tasteFuer(const XVerbindung& x, xcb_keysym_t zeichen) {
  const xcb_setup_t* setup = xcb_get_setup(x.c());
  auto anzahl = static_cast<std::uint8_t>(setup->max_keycode - setup->min_keycode + 1);
  XAntwort<xcb_get_keyboard_mapping_reply_t> belegung(xcb_get_keyboard_mapping_reply(
      x.c(), xcb_get_keyboard_mapping(x.c(), setup->min_keycode, anzahl), nullptr));
  if (!belegung || belegung->keysyms_per_keycode == 0) return 0;
  const xcb_keysym_t* belegt = xcb_get_keyboard_mapping_keysyms(belegung.get());
  int spalten = belegung->keysyms_per_keycode;
  int gesamt = xcb_get_keyboard_mapping_keysyms_length(belegung.get());
  for (int spalte = 0; spalte < spalten; ++spalte) {
    for (int i = spalte; i < gesamt; i += spalten) {
      if (belegt[i] == zeichen) {
        return static_cast<xcb_keycode_t>(setup->min_keycode + i / spalten);
      }
    }
  }
  return 0;
}

}  // namespace

// Each event is its own XTEST request; those of a tap are sent in one go
// and only then checked, without a round trip between them.
unsigned backend::altTasteSenden(const Tastenereignis* ereignisse, std::size_t anzahl) {
  XSignalSchutz schutz;
  const std::shared_ptr<XVerbindung> x = XVerbindung::geteilt();
  if (x == nullptr) return 0;
  const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(x->c(), &xcb_test_id);
  if (xtest == nullptr || !xtest->present) return 0;
  xcb_keycode_t taste = tasteFuer(*x, kAltLinks);
  if (taste == 0) return 0;
  xcb_void_cookie_t anfragen[2];
  anzahl = std::min(anzahl, std::size(anfragen));
  for (std::size_t i = 0; i < anzahl; ++i) {
    const std::uint8_t art =
        ereignisse[i] == Tastenereignis::loslassen ? XCB_KEY_RELEASE : XCB_KEY_PRESS;
    anfragen[i] =
        xcb_test_fake_input_checked(x->c(), art, taste, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  }
  unsigned eingefuegt = 0;
  for (std::size_t i = 0; i < anzahl; ++i) {
    xcb_generic_error_t* fehler = xcb_request_check(x->c(), anfragen[i]);
    if (fehler == nullptr) ++eingefuegt;
    std::free(fehler);
  }
  return eingefuegt;
}

}  // namespace plattform
