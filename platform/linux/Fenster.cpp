// Top-level windows under X11, over one of the shared XCB connections. Requests are sent in batches
// and their replies collected afterwards, so a search costs one round trip per step.
#include "platform/Fenster.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend/Fenster.h"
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

// Clients named by a window manager first, then the root's children from the
// top of the stack down.
std::vector<xcb_window_t> oberfenster(const XVerbindung& x) {
  auto liste =
      xcb_get_property(x.c(), 0, x.wurzel(), x.atome().netClientList, XCB_ATOM_WINDOW, 0, 1u << 16);
  auto baum = xcb_query_tree(x.c(), x.wurzel());
  std::vector<xcb_window_t> fenster;
  if (auto antwort = eigenschaft(x.c(), liste); antwort && antwort->format == 32) {
    auto* daten = static_cast<xcb_window_t*>(xcb_get_property_value(antwort.get()));
    fenster.assign(daten, daten + xcb_get_property_value_length(antwort.get()) / 4);
  }
  XAntwort<xcb_query_tree_reply_t> kinder(xcb_query_tree_reply(x.c(), baum, nullptr));
  if (kinder) {
    auto* daten = xcb_query_tree_children(kinder.get());
    int anzahl = xcb_query_tree_children_length(kinder.get());
    for (int i = anzahl - 1; i >= 0; --i) fenster.push_back(daten[i]);
  }
  return fenster;
}

bool wertGleich(const xcb_get_property_reply_t* antwort, std::string_view titel) {
  if (antwort == nullptr || antwort->format != 8 || antwort->bytes_after != 0) {
    return false;
  }
  auto laenge = static_cast<std::size_t>(
      xcb_get_property_value_length(const_cast<xcb_get_property_reply_t*>(antwort)));
  return laenge == titel.size() &&
         std::memcmp(xcb_get_property_value(antwort), titel.data(), laenge) == 0;
}

// _NET_WM_NAME (UTF-8) decides when a window has it; WM_NAME otherwise.
bool titelPasst(const XVerbindung& x, const xcb_get_property_reply_t* netzName,
                const xcb_get_property_reply_t* altName, std::string_view titel) {
  if (netzName != nullptr && netzName->type == x.atome().utf8String) {
    return wertGleich(netzName, titel);
  }
  return altName != nullptr && altName->type != XCB_NONE && wertGleich(altName, titel);
}

struct TitelAnfrage {
  xcb_get_property_cookie_t netzName;
  xcb_get_property_cookie_t altName;
  xcb_get_property_cookie_t pid;
};

std::uint32_t pidAus(const xcb_get_property_reply_t* antwort) {
  if (antwort == nullptr || antwort->format != 32 ||
      xcb_get_property_value_length(const_cast<xcb_get_property_reply_t*>(antwort)) != 4) {
    return 0;
  }
  return *static_cast<std::uint32_t*>(
      xcb_get_property_value(const_cast<xcb_get_property_reply_t*>(antwort)));
}

// The owner of the window the last search on this thread found, asked for in
// the same round trip as the titles: the attachment wants it right after
// the search, and every round trip to the X server counts when a server
// request attaches anew. Taken once by fensterProzessId on the same thread,
// so it hands a search's result to the next step and caches nothing.
struct GefundenerBesitzer {
  Fenster fenster = 0;
  std::uint32_t pid = 0;
};
thread_local GefundenerBesitzer tBesitzer;

Fenster ersterMitTitel(const XVerbindung& x, const std::vector<xcb_window_t>& fenster,
                       std::string_view titel) {
  // One 32-bit unit more than the title needs, so a longer name shows.
  auto einheiten = static_cast<std::uint32_t>(titel.size() / 4 + 1);
  std::vector<TitelAnfrage> anfragen;
  anfragen.reserve(fenster.size());
  for (xcb_window_t f : fenster) {
    anfragen.push_back(
        {xcb_get_property(x.c(), 0, f, x.atome().netWmName, x.atome().utf8String, 0, einheiten),
         xcb_get_property(x.c(), 0, f, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, einheiten),
         xcb_get_property(x.c(), 0, f, x.atome().netWmPid, XCB_ATOM_CARDINAL, 0, 1)});
  }
  tBesitzer = {};
  for (std::size_t i = 0; i < fenster.size(); ++i) {
    if (tBesitzer.fenster != 0) {  // the replies still have to be taken off the queue
      xcb_discard_reply(x.c(), anfragen[i].netzName.sequence);
      xcb_discard_reply(x.c(), anfragen[i].altName.sequence);
      xcb_discard_reply(x.c(), anfragen[i].pid.sequence);
      continue;
    }
    auto netzName = eigenschaft(x.c(), anfragen[i].netzName);
    auto altName = eigenschaft(x.c(), anfragen[i].altName);
    auto pid = eigenschaft(x.c(), anfragen[i].pid);
    if (titelPasst(x, netzName.get(), altName.get(), titel))
      tBesitzer = {fenster[i], pidAus(pid.get())};
  }
  return tBesitzer.fenster;
}

bool inListe(const xcb_get_property_reply_t* liste, xcb_window_t fenster) {
  if (liste == nullptr || liste->format != 32) return false;
  auto* antwort = const_cast<xcb_get_property_reply_t*>(liste);
  auto* daten = static_cast<const xcb_window_t*>(xcb_get_property_value(antwort));
  const int anzahl = xcb_get_property_value_length(antwort) / 4;
  for (int i = 0; i < anzahl; ++i) {
    if (daten[i] == fenster) return true;
  }
  return false;
}

// The window the last search of any thread found, for its title. The
// polling loop and every client's request search for the same window again
// and again; one round trip tells whether the last one still fits. Window
// ids belong to the X server, not to a connection, so every thread may use
// the one another found; it is checked before it is used all the same.
class LetzterFund {
 public:
  void merken(std::string_view titel, xcb_window_t fenster) {
    const std::lock_guard<std::mutex> halten(sperre_);
    titel_.assign(titel);
    fenster_ = fenster;
  }
  // The window last found for `titel`, or XCB_NONE.
  xcb_window_t fuer(std::string_view titel) {
    const std::lock_guard<std::mutex> halten(sperre_);
    return titel_ == titel ? fenster_ : XCB_NONE;
  }

 private:
  std::mutex sperre_;
  std::string titel_;
  xcb_window_t fenster_ = XCB_NONE;
};

LetzterFund& letzterFund() {
  static auto* fund = new LetzterFund;  // threads may outlive main
  return *fund;
}

// The last found window if it still carries exactly `titel` and is still a
// top-level window (a child of the root or a window manager's client);
// otherwise 0. Fetches its owner in the same round trip.
Fenster letzterNochGueltig(const XVerbindung& x, std::string_view titel) {
  const xcb_window_t f = letzterFund().fuer(titel);
  if (f == XCB_NONE) return 0;
  auto einheiten = static_cast<std::uint32_t>(titel.size() / 4 + 1);
  auto netzK =
      xcb_get_property(x.c(), 0, f, x.atome().netWmName, x.atome().utf8String, 0, einheiten);
  auto altK =
      xcb_get_property(x.c(), 0, f, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, einheiten);
  auto pidK = xcb_get_property(x.c(), 0, f, x.atome().netWmPid, XCB_ATOM_CARDINAL, 0, 1);
  auto listeK =
      xcb_get_property(x.c(), 0, x.wurzel(), x.atome().netClientList, XCB_ATOM_WINDOW, 0, 1u << 16);
  auto baumK = xcb_query_tree(x.c(), f);
  auto netz = eigenschaft(x.c(), netzK);
  auto alt = eigenschaft(x.c(), altK);
  auto pid = eigenschaft(x.c(), pidK);
  auto liste = eigenschaft(x.c(), listeK);
  xcb_generic_error_t* fehler = nullptr;
  XAntwort<xcb_query_tree_reply_t> baum(xcb_query_tree_reply(x.c(), baumK, &fehler));
  std::free(fehler);
  const bool oben = (baum && baum->parent == x.wurzel()) || inListe(liste.get(), f);
  if (!oben || !titelPasst(x, netz.get(), alt.get(), titel)) return 0;
  tBesitzer = {f, pidAus(pid.get())};
  return f;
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

}  // namespace

Fenster fensterFinden(std::string_view titel) {
  XSignalSchutz schutz;
  const std::shared_ptr<XVerbindung> x = XVerbindung::geteilt();
  if (x == nullptr) return 0;
  if (const Fenster bekannt = letzterNochGueltig(*x, titel)) return bekannt;
  const Fenster gefunden = ersterMitTitel(*x, oberfenster(*x), titel);
  letzterFund().merken(titel, static_cast<xcb_window_t>(gefunden));
  return gefunden;
}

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
