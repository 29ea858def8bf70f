// The Alt key under X11, on the test's private Xvfb: the server's own view
// of the keyboard tells whether it is down.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>

#include "XAnzeige.h"
#include "platform/Fenster.h"

namespace {

using namespace plattform;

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

TEST(Tastatur, AltIsPressedReleasedAndTapped) {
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

}  // namespace
