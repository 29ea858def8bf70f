// Top-level windows under X11, over the shared XCB connection. A search asks
// the connection's Fensterbeobachter, which follows the server's events;
// the other requests are sent in batches and their replies collected
// afterwards.
#include "platform/Fenster.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/Fenster.h"
#include "platform/linux/Fensterbeobachter.h"
#include "platform/linux/XVerbindung.h"

namespace plattform {
namespace {

constexpr std::uint32_t kQuelleWerkzeug = 2;  // source indication: pager
constexpr auto kWartenAufVerwaltung = std::chrono::milliseconds(500);

XAntwort<xcb_get_property_reply_t> eigenschaft(xcb_connection_t* c, xcb_get_property_cookie_t k) {
  xcb_generic_error_t* fehler = nullptr;
  XAntwort<xcb_get_property_reply_t> antwort(xcb_get_property_reply(c, k, &fehler));
  std::free(fehler);
  return antwort;
}

// X names windows with 32 bits; a larger value names none.
bool istFenster(Fenster fenster) { return fenster <= 0xFFFFFFFFu; }

std::uint32_t pidAus(const xcb_get_property_reply_t* antwort) {
  if (antwort == nullptr || antwort->format != 32 ||
      xcb_get_property_value_length(const_cast<xcb_get_property_reply_t*>(antwort)) != 4) {
    return 0;
  }
  return *static_cast<std::uint32_t*>(
      xcb_get_property_value(const_cast<xcb_get_property_reply_t*>(antwort)));
}

// The owner of the window the last search on this thread found, as the
// search knew it: the attachment wants it right after the search, and every
// round trip to the X server counts when a server request attaches anew.
// Taken once by fensterProzessId on the same thread, so it hands a search's
// result to the next step and nothing more.
struct GefundenerBesitzer {
  Fenster fenster = 0;
  std::uint32_t pid = 0;
};
thread_local GefundenerBesitzer tBesitzer;

// What the last search on this thread found, for a search that may lag:
// while no watcher's count has moved, it is still the answer, and the
// search asks nothing at all (the polling loop without a simulator looks
// five times a second for hours). A change of DISPLAY moves no count, so an
// answer is taken at most kHoechstensAlt after it was found.
struct LetzteSuche {
  bool gueltig = false;
  std::string titel;
  std::uint64_t stand = 0;
  std::chrono::steady_clock::time_point zeit;
  std::vector<Fensterbeobachter::Fund> funde;
};
thread_local LetzteSuche tLetzte;
constexpr auto kHoechstensAlt = std::chrono::seconds(2);

bool nochGueltig(std::string_view titel) {
  return tLetzte.gueltig && tLetzte.stand == Fensterbeobachter::stand() && tLetzte.titel == titel &&
         std::chrono::steady_clock::now() - tLetzte.zeit < kHoechstensAlt;
}

bool aktivierenUnterstuetzt(const XVerbindung& x) {
  auto antwort = eigenschaft(x.c(), xcb_get_property(x.c(), 0, x.wurzel(), x.atome().netSupported,
                                                     XCB_ATOM_ATOM, 0, 1u << 12));
  if (!antwort || antwort->format != 32) return false;
  auto* atome = static_cast<xcb_atom_t*>(xcb_get_property_value(antwort.get()));
  int anzahl = xcb_get_property_value_length(antwort.get()) / 4;
  for (int i = 0; i < anzahl; ++i) {
    if (atome[i] == x.atome().netActiveWindow) return true;
  }
  return false;
}

// Asks a running window manager to activate the window, which restores it
// when it is minimised. Sent as a pager would: an application's request may
// be refused to keep it from stealing the focus.
void aktivierungErbitten(const XVerbindung& x, xcb_window_t fenster) {
  xcb_client_message_event_t nachricht{};
  nachricht.response_type = XCB_CLIENT_MESSAGE;
  nachricht.format = 32;
  nachricht.window = fenster;
  nachricht.type = x.atome().netActiveWindow;
  nachricht.data.data32[0] = kQuelleWerkzeug;
  nachricht.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(x.c(), 0, x.wurzel(),
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&nachricht));
}

// The window's map state (XCB_MAP_STATE_...), or nothing when it is gone.
std::optional<std::uint8_t> kartenZustand(const XVerbindung& x, xcb_window_t fenster) {
  xcb_generic_error_t* fehler = nullptr;
  XAntwort<xcb_get_window_attributes_reply_t> antwort(
      xcb_get_window_attributes_reply(x.c(), xcb_get_window_attributes(x.c(), fenster), &fehler));
  std::free(fehler);
  if (!antwort) return std::nullopt;
  return antwort->map_state;
}

// Whether `fenster` is viewable within kWartenAufVerwaltung: a window manager
// maps a minimised window again in its own time, and only a viewable window
// can take the focus.
bool wirdSichtbar(const XVerbindung& x, xcb_window_t fenster) {
  const auto frist = std::chrono::steady_clock::now() + kWartenAufVerwaltung;
  for (;;) {
    const auto zustand = kartenZustand(x, fenster);
    if (!zustand) return false;
    if (*zustand == XCB_MAP_STATE_VIEWABLE) return true;
    if (std::chrono::steady_clock::now() >= frist) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// While no window changed, a search sends nothing: it takes the events that
// have arrived off the connection (one read that finds nothing; none at all
// for a search that may lag) and answers from what they told.
std::vector<Fensterbeobachter::Fund> suchen(std::string_view titel, Frische frische) {
  if (frische == Frische::gefolgt && nochGueltig(titel)) return tLetzte.funde;
  tLetzte.gueltig = false;
  // Taken before the search: a change during it moves the count past this,
  // and the next search looks again.
  const std::uint64_t stand = Fensterbeobachter::stand();
  const auto zeit = std::chrono::steady_clock::now();
  const std::shared_ptr<XVerbindung> x = XVerbindung::geteilt(frische);
  if (x == nullptr) return {};
  std::vector<Fensterbeobachter::Fund> funde = x->beobachter().finden(*x, titel, frische);
  tLetzte = {true, std::string(titel), stand, zeit, funde};
  return funde;
}

}  // namespace

Fenster fensterFinden(std::string_view titel, Frische frische) {
  const std::vector<Fensterbeobachter::Fund> funde = suchen(titel, frische);
  tBesitzer =
      funde.empty() ? GefundenerBesitzer{} : GefundenerBesitzer{funde[0].fenster, funde[0].pid};
  return tBesitzer.fenster;
}

bool fensterGilt(const Fensterfund& fund, std::string_view titel) {
  for (const Fensterbeobachter::Fund& f : suchen(titel, Frische::aktuell)) {
    if (f.fenster == fund.fenster && f.pid == fund.prozessId) return true;
  }
  return false;
}

std::vector<Fensterfund> fensterAlleFinden(std::string_view titel, Frische frische) {
  std::vector<Fensterfund> funde;
  for (const Fensterbeobachter::Fund& f : suchen(titel, frische))
    funde.push_back({f.fenster, f.pid});
  return funde;
}

bool fensterAenderungenGefolgt() { return Fensterbeobachter::einerFolgt(); }

std::uint64_t fensterStand() { return Fensterbeobachter::stand(); }

void fensterAenderungMelden(void (*melden)()) { Fensterbeobachter::meldenAn(melden); }

std::uint32_t backend::fensterProzessId(Fenster fenster) {
  if (!istFenster(fenster)) return 0;
  if (fenster == tBesitzer.fenster) {
    const std::uint32_t pid = tBesitzer.pid;
    tBesitzer = {};
    return pid;
  }
  XSignalSchutz schutz;
  const std::shared_ptr<XVerbindung> x = XVerbindung::geteilt();
  if (x == nullptr) return 0;
  auto antwort =
      eigenschaft(x->c(), xcb_get_property(x->c(), 0, static_cast<xcb_window_t>(fenster),
                                           x->atome().netWmPid, XCB_ATOM_CARDINAL, 0, 1));
  return pidAus(antwort.get());
}

bool backend::fensterNachVorne(Fenster fenster) {
  if (!istFenster(fenster)) return false;
  XSignalSchutz schutz;
  const std::shared_ptr<XVerbindung> x = XVerbindung::geteilt();
  auto f = static_cast<xcb_window_t>(fenster);
  if (x == nullptr) return false;
  const auto zustand = kartenZustand(*x, f);
  if (!zustand) return false;
  // Only a window manager can restore a minimised (unmapped or iconic)
  // window, which takes no focus before; and it might take the focus back
  // at once from a window it did not activate itself. So it is asked first.
  if (aktivierenUnterstuetzt(*x)) {
    aktivierungErbitten(*x, f);
    xcb_flush(x->c());
    if (*zustand != XCB_MAP_STATE_VIEWABLE && !wirdSichtbar(*x, f)) return false;
  }
  const std::uint32_t oben = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(x->c(), f, XCB_CONFIG_WINDOW_STACK_MODE, &oben);
  xcb_generic_error_t* fehler = xcb_request_check(
      x->c(), xcb_set_input_focus_checked(x->c(), XCB_INPUT_FOCUS_PARENT, f, XCB_CURRENT_TIME));
  if (fehler != nullptr) {
    std::free(fehler);
    return false;
  }
  return xcb_flush(x->c()) > 0;
}

unsigned fensterNachVorneHolen(Fenster fenster) {
  const unsigned gedrueckt = altTasteSenden(AltTaste::druecken);
  fensterNachVorne(fenster);
  return gedrueckt + altTasteSenden(AltTaste::loslassen);
}

}  // namespace plattform
