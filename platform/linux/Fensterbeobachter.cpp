#include "platform/linux/Fensterbeobachter.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <unordered_set>

#include "platform/linux/XVerbindung.h"

namespace plattform {
namespace {

constexpr std::uint32_t kWurzelEreignisse =
    XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
constexpr std::uint32_t kFensterEreignisse =
    XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
// Enough for any name a window carries (in 32-bit units); a longer one is
// never read whole and so matches no title.
constexpr std::uint32_t kNamenslaenge = 1u << 16;
constexpr std::uint8_t kFehlerFenster = 3;  // BadWindow
constexpr auto kNachLeeremWecken = std::chrono::milliseconds(1);

void entfernen(std::vector<xcb_window_t>& liste, xcb_window_t fenster) {
  liste.erase(std::remove(liste.begin(), liste.end(), fenster), liste.end());
}

bool enthaelt(const std::vector<xcb_window_t>& liste, xcb_window_t fenster) {
  return std::find(liste.begin(), liste.end(), fenster) != liste.end();
}

struct Antwort {
  XAntwort<xcb_get_property_reply_t> wert;
  bool fensterWeg = false;
};

Antwort eigenschaft(xcb_connection_t* c, xcb_get_property_cookie_t k) {
  xcb_generic_error_t* fehler = nullptr;
  Antwort antwort{XAntwort<xcb_get_property_reply_t>(xcb_get_property_reply(c, k, &fehler))};
  antwort.fensterWeg = fehler != nullptr && fehler->error_code == kFehlerFenster;
  std::free(fehler);
  return antwort;
}

std::string_view text(xcb_get_property_reply_t* antwort) {
  return {static_cast<const char*>(xcb_get_property_value(antwort)),
          static_cast<std::size_t>(xcb_get_property_value_length(antwort))};
}

// `zaehlt`: the property exists with a type that makes it count.
template <typename Name>
Name nameAus(xcb_get_property_reply_t* antwort, bool zaehlt) {
  Name name;
  name.da = antwort != nullptr && zaehlt;
  name.lesbar = name.da && antwort->format == 8 && antwort->bytes_after == 0;
  if (name.lesbar) name.wert = text(antwort);
  return name;
}

std::uint32_t pidAus(xcb_get_property_reply_t* antwort) {
  if (antwort == nullptr || antwort->format != 32 || xcb_get_property_value_length(antwort) != 4) {
    return 0;
  }
  return *static_cast<std::uint32_t*>(xcb_get_property_value(antwort));
}

}  // namespace

Fensterbeobachter::~Fensterbeobachter() { beenden(); }

void Fensterbeobachter::weiter() {
  gStand.fetch_add(1);
  if (void (*melden)() = gMelden.load()) melden();
}

void Fensterbeobachter::abholen(xcb_connection_t* c) {
  const std::lock_guard<std::mutex> halten(sperre_);
  alleAbholen(c);
}

// Under the lock. Whether any event or error was there. Without `lesen`
// only what xcb already holds: events that arrived with a reply another
// read waited for stay in its queue, where no wake-up of the thread would
// ever announce them.
bool Fensterbeobachter::alleAbholen(xcb_connection_t* c, bool lesen) {
  bool etwas = false;
  bool geaendert = false;
  auto naechstes = [c, lesen] {
    return XAntwort<xcb_generic_event_t>{lesen ? xcb_poll_for_event(c)
                                               : xcb_poll_for_queued_event(c)};
  };
  while (XAntwort<xcb_generic_event_t> neu = naechstes()) {
    if (begonnen_ && ereignis(*neu)) geaendert = true;
    etwas = true;
  }
  if (geaendert) weiter();
  return etwas;
}

void Fensterbeobachter::beenden() {
  {
    const std::lock_guard<std::mutex> halten(sperre_);
    beendet_ = true;
  }
  ende_.notify_all();
  if (faden_.joinable()) faden_.join();
}

// Waits for the connection to become readable and takes its events off.
// What it reads may also be a reply another thread waits for (which xcb
// hands on), or another thread may be reading it just then: a wake-up that
// finds no event waits a moment before the next. Once the connection has
// ended it waits for beenden, which joins it: a connection kept after its
// server has gone leaves no finished thread behind that nobody joins.
void Fensterbeobachter::folgen(xcb_connection_t* c) {
  pollfd lesbar{xcb_get_file_descriptor(c), POLLIN, 0};
  for (;;) {
    if (::poll(&lesbar, 1, -1) < 0 && errno != EINTR) break;
    bool etwas = false;
    {
      const std::lock_guard<std::mutex> halten(sperre_);
      if (beendet_) break;
      etwas = alleAbholen(c);
      if (xcb_connection_has_error(c) != 0) break;
    }
    if (!etwas) std::this_thread::sleep_for(kNachLeeremWecken);
  }
  folgt_ = false;
  gFolgende.fetch_sub(1);
  weiter();
  std::unique_lock<std::mutex> halten(sperre_);
  ende_.wait(halten, [this] { return beendet_; });
}

// Whether the event changed what is known: stacking, moves, maps and the
// other properties of a window decide nothing a search answers.
bool Fensterbeobachter::ereignis(const xcb_generic_event_t& ereignis) {
  switch (ereignis.response_type & 0x7F) {
    case XCB_CREATE_NOTIFY: {
      const auto& e = reinterpret_cast<const xcb_create_notify_event_t&>(ereignis);
      if (e.parent != wurzel_) return false;
      umgehaengt(e.window, true);
      return true;
    }
    case XCB_REPARENT_NOTIFY: {
      const auto& e = reinterpret_cast<const xcb_reparent_notify_event_t&>(ereignis);
      umgehaengt(e.window, e.parent == wurzel_);
      return true;
    }
    case XCB_DESTROY_NOTIFY:
      vergessen(reinterpret_cast<const xcb_destroy_notify_event_t&>(ereignis).window);
      return true;
    case XCB_PROPERTY_NOTIFY:
      return eigenschaftGeaendert(reinterpret_cast<const xcb_property_notify_event_t&>(ereignis));
    default:  // errors of requests nobody waits for, moves, maps and the like
      return false;
  }
}

bool Fensterbeobachter::eigenschaftGeaendert(const xcb_property_notify_event_t& e) {
  if (e.window == wurzel_) {
    if (e.atom != atome_.netClientList) return false;
    klientenVeraltet_ = true;
    return true;
  }
  if (e.atom != XCB_ATOM_WM_NAME && e.atom != atome_.netWmName && e.atom != atome_.netWmPid) {
    return false;
  }
  auto eintrag = daten_.find(e.window);
  if (eintrag == daten_.end()) return false;
  eintrag->second.veraltet = true;
  fensterVeraltet_ = true;
  return true;
}

// A window that became a child of the root is on top of its stack; one
// that left the root stays of interest only as a window manager's client.
void Fensterbeobachter::umgehaengt(xcb_window_t fenster, bool unterDerWurzel) {
  entfernen(kinder_, fenster);
  if (unterDerWurzel) {
    kinder_.push_back(fenster);
    if (daten_.try_emplace(fenster).second) fensterVeraltet_ = true;
  } else if (!enthaelt(klienten_, fenster)) {
    daten_.erase(fenster);
  }
}

void Fensterbeobachter::vergessen(xcb_window_t fenster) {
  entfernen(kinder_, fenster);
  entfernen(klienten_, fenster);
  daten_.erase(fenster);
}

void Fensterbeobachter::beginnen(const XVerbindung& x) {
  wurzel_ = x.wurzel();
  atome_ = x.atome();
  xcb_change_window_attributes(x.c(), wurzel_, XCB_CW_EVENT_MASK, &kWurzelEreignisse);
  begonnen_ = true;
  kinderVeraltet_ = klientenVeraltet_ = true;
  folgt_ = true;
  gFolgende.fetch_add(1);
  faden_ = std::thread(&Fensterbeobachter::folgen, this, x.c());
}

// Called with events selected on the root, so a window created or listed
// after the replies were made shows up as an event.
void Fensterbeobachter::listenLesen(const XVerbindung& x) {
  std::optional<xcb_query_tree_cookie_t> baum;
  std::optional<xcb_get_property_cookie_t> liste;
  if (kinderVeraltet_) baum = xcb_query_tree(x.c(), x.wurzel());
  if (klientenVeraltet_) {
    liste = xcb_get_property(x.c(), 0, x.wurzel(), x.atome().netClientList, XCB_ATOM_WINDOW, 0,
                             kNamenslaenge);
  }
  if (baum) {
    XAntwort<xcb_query_tree_reply_t> kinder(xcb_query_tree_reply(x.c(), *baum, nullptr));
    if (kinder) {
      auto* erstes = xcb_query_tree_children(kinder.get());
      kinder_.assign(erstes, erstes + xcb_query_tree_children_length(kinder.get()));
      kinderVeraltet_ = false;
    }
  }
  if (liste) {
    Antwort antwort = eigenschaft(x.c(), *liste);
    klienten_.clear();
    if (antwort.wert && antwort.wert->format == 32) {
      auto* erstes = static_cast<xcb_window_t*>(xcb_get_property_value(antwort.wert.get()));
      klienten_.assign(erstes, erstes + xcb_get_property_value_length(antwort.wert.get()) / 4);
    }
    klientenVeraltet_ = false;
  }
  std::unordered_set<xcb_window_t> oben(kinder_.begin(), kinder_.end());
  oben.insert(klienten_.begin(), klienten_.end());
  std::erase_if(daten_, [&oben](const auto& eintrag) { return !oben.contains(eintrag.first); });
  for (xcb_window_t fenster : oben) {
    if (daten_.try_emplace(fenster).second) fensterVeraltet_ = true;
  }
}

// Reads names and pid of every window whose events said they changed (or
// that is new), all in one round trip, selecting its events first.
void Fensterbeobachter::fensterLesen(const XVerbindung& x) {
  struct Anfrage {
    xcb_window_t fenster;
    xcb_get_property_cookie_t netzName, altName, pid;
  };
  std::vector<Anfrage> anfragen;
  for (auto& [fenster, daten] : daten_) {
    if (!daten.veraltet) continue;
    if (!daten.beobachtet) {
      xcb_change_window_attributes(x.c(), fenster, XCB_CW_EVENT_MASK, &kFensterEreignisse);
      daten.beobachtet = true;
    }
    anfragen.push_back(
        {fenster,
         xcb_get_property(x.c(), 0, fenster, x.atome().netWmName, x.atome().utf8String, 0,
                          kNamenslaenge),
         xcb_get_property(x.c(), 0, fenster, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0,
                          kNamenslaenge),
         xcb_get_property(x.c(), 0, fenster, x.atome().netWmPid, XCB_ATOM_CARDINAL, 0, 1)});
    daten.veraltet = false;
  }
  fensterVeraltet_ = false;
  for (const Anfrage& anfrage : anfragen) {
    Antwort netz = eigenschaft(x.c(), anfrage.netzName);
    Antwort alt = eigenschaft(x.c(), anfrage.altName);
    Antwort pid = eigenschaft(x.c(), anfrage.pid);
    auto eintrag = daten_.find(anfrage.fenster);
    if (eintrag == daten_.end()) continue;
    if (netz.fensterWeg || alt.fensterWeg || pid.fensterWeg) {
      vergessen(anfrage.fenster);
      continue;
    }
    Daten& daten = eintrag->second;
    daten.netzName =
        nameAus<Name>(netz.wert.get(), netz.wert && netz.wert->type == x.atome().utf8String);
    daten.altName = nameAus<Name>(alt.wert.get(), alt.wert && alt.wert->type != XCB_NONE);
    daten.pid = pidAus(pid.wert.get());
  }
}

void Fensterbeobachter::auffrischen(const XVerbindung& x) {
  listenLesen(x);
  fensterLesen(x);
  weiter();
}

std::vector<xcb_window_t> Fensterbeobachter::treffer(std::string_view titel) const {
  auto passt = [this, titel](xcb_window_t fenster) {
    auto eintrag = daten_.find(fenster);
    if (eintrag == daten_.end()) return false;
    const Daten& d = eintrag->second;
    if (d.netzName.da) return d.netzName.lesbar && d.netzName.wert == titel;
    return d.altName.da && d.altName.lesbar && d.altName.wert == titel;
  };
  std::vector<xcb_window_t> gefunden;
  for (xcb_window_t fenster : klienten_) {
    if (passt(fenster)) gefunden.push_back(fenster);
  }
  for (auto f = kinder_.rbegin(); f != kinder_.rend(); ++f) {
    if (passt(*f) && !enthaelt(gefunden, *f)) gefunden.push_back(*f);
  }
  return gefunden;
}

std::vector<Fensterbeobachter::Fund> Fensterbeobachter::finden(const XVerbindung& x,
                                                               std::string_view titel,
                                                               Frische frische) {
  const std::lock_guard<std::mutex> halten(sperre_);
  alleAbholen(x.c(), frische == Frische::aktuell || !folgt_);
  // Only requests write to the server; a search that sends none needs no guard.
  std::optional<XSignalSchutz> schutz;
  if (!begonnen_) {
    schutz.emplace();
    beginnen(x);
  }
  if (!aktuell()) {
    if (!schutz) schutz.emplace();
    auffrischen(x);
  }
  std::vector<xcb_window_t> gefunden = treffer(titel);
  // Restacking is not followed: where two of the root's children share the
  // title, their order is read afresh.
  if (gefunden.size() > 1 && !enthaelt(klienten_, gefunden.front())) {
    if (!schutz) schutz.emplace();
    kinderVeraltet_ = true;
    auffrischen(x);
    gefunden = treffer(titel);
  }
  std::vector<Fund> funde;
  for (xcb_window_t fenster : gefunden) funde.push_back({fenster, daten_.at(fenster).pid});
  // Events that came in with the replies just read wait in xcb's queue,
  // where the thread, which wakes only for the socket, would not see them;
  // taken in now, they move the count, and the next search looks again.
  alleAbholen(x.c(), false);
  return funde;
}

}  // namespace plattform
