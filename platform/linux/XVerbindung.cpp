#include "platform/linux/XVerbindung.h"

#include <pthread.h>
#include <sys/socket.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/linux/Fensterbeobachter.h"

namespace plattform {
namespace {

using Uhr = std::chrono::steady_clock;
constexpr auto kWartezeitNachFehlschlag = std::chrono::seconds(1);
constexpr auto kWartezeitNachAbweisung = std::chrono::milliseconds(10);

// One shared connection and what its last failed attempt was.
struct Platz {
  std::mutex sperre;
  std::shared_ptr<XVerbindung> verbindung;
  std::string fehlschlagDisplay;  // DISPLAY of the last failed attempt
  Uhr::time_point naechsterVersuch;
};

// A child made by fork shares its parent's socket to the X server, which
// the parent's threads (the window search's among them) go on reading: the
// child must neither use nor close the connections it inherits (closing
// shuts the socket down for the parent too, and their threads live only in
// the parent), and connects anew. Forks are counted here, so that a
// connection tells whether it is this process's without a system call.
std::atomic<unsigned> gGabelungen{0};

std::array<Platz, XVerbindung::kAnzahl>& plaetze();

void vorGabelung() {
  for (Platz& platz : plaetze()) platz.sperre.lock();
}
void nachGabelungImElternteil() {
  for (Platz& platz : plaetze()) platz.sperre.unlock();
}
void nachGabelungImKind() {
  gGabelungen.fetch_add(1);
  nachGabelungImElternteil();
}

// Never destroyed: threads that outlive main may still use a connection.
std::array<Platz, XVerbindung::kAnzahl>& plaetze() {
  static auto* alle = [] {
    auto* neu = new std::array<Platz, XVerbindung::kAnzahl>;
    // The places are locked across a fork, so a child never finds one
    // locked by a thread it does not have.
    pthread_atfork(vorGabelung, nachGabelungImElternteil, nachGabelungImKind);
    return neu;
  }();
  return *alle;
}

// Connections inherited through fork, kept and never closed.
void geerbtLiegenLassen(std::shared_ptr<XVerbindung> verbindung) {
  static auto* geerbt = new std::vector<std::shared_ptr<XVerbindung>>;
  geerbt->push_back(std::move(verbindung));
}

// Each thread keeps to one place, given out in turn, so that the polling
// thread and the clients' threads spread over the connections.
Platz& platzDiesesThreads() {
  static std::atomic<std::size_t> naechster{0};
  thread_local const std::size_t tPlatz = naechster.fetch_add(1) % XVerbindung::kAnzahl;
  return plaetze()[tPlatz];
}

xcb_window_t wurzelVon(xcb_connection_t* c, int bildschirm) {
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; it.rem > 0; ++i, xcb_screen_next(&it)) {
    if (i == bildschirm) return it.data->root;
  }
  return XCB_NONE;
}

xcb_connection_t* verbindungAufbauen(const std::string& display, int& bildschirm) {
  // Finding the authorisation file goes through a static buffer in libXau,
  // so two threads must not connect at the same moment.
  static std::mutex sperre;
  std::lock_guard<std::mutex> gesperrt(sperre);
  return xcb_connect(display.c_str(), &bildschirm);
}

}  // namespace

XVerbindung::XVerbindung(xcb_connection_t* verbindung, xcb_window_t wurzel, std::string display)
    : c_(verbindung),
      wurzel_(wurzel),
      display_(std::move(display)),
      gabelung_(gGabelungen.load()),
      beobachter_(std::make_unique<Fensterbeobachter>()) {
  Fensterbeobachter::weiter();
}

XVerbindung::~XVerbindung() { schliessen(); }

// The window search's thread waits for events on the connection: shutting
// the socket down ends its wait, and only then is the connection closed.
void XVerbindung::schliessen() {
  if (c_ == nullptr) return;
  if (beobachter_) {
    ::shutdown(xcb_get_file_descriptor(c_), SHUT_RDWR);
    beobachter_->beenden();
  }
  xcb_disconnect(c_);
  c_ = nullptr;
  Fensterbeobachter::weiter();
}

XVerbindung::XVerbindung(XVerbindung&& other) noexcept
    : c_(std::exchange(other.c_, nullptr)),
      wurzel_(other.wurzel_),
      display_(std::move(other.display_)),
      atome_(other.atome_),
      gabelung_(other.gabelung_),
      beobachter_(std::move(other.beobachter_)) {}

XVerbindung& XVerbindung::operator=(XVerbindung&& other) noexcept {
  if (this != &other) {
    schliessen();
    c_ = std::exchange(other.c_, nullptr);
    wurzel_ = other.wurzel_;
    display_ = std::move(other.display_);
    atome_ = other.atome_;
    gabelung_ = other.gabelung_;
    beobachter_ = std::move(other.beobachter_);
  }
  return *this;
}

std::optional<XVerbindung> XVerbindung::verbinden(const std::string& display) {
  int bildschirm = 0;
  // Owned from here on: xcb hands out a connection object even on failure.
  XVerbindung verbindung(verbindungAufbauen(display, bildschirm), XCB_NONE, display);
  if (verbindung.kaputt()) {
    // A server resets itself when its last client leaves and drops
    // connections that arrive meanwhile; a moment later it accepts again.
    std::this_thread::sleep_for(kWartezeitNachAbweisung);
    verbindung = XVerbindung(verbindungAufbauen(display, bildschirm), XCB_NONE, display);
  }
  if (verbindung.kaputt()) return std::nullopt;
  verbindung.wurzel_ = wurzelVon(verbindung.c_, bildschirm);
  if (verbindung.wurzel_ == XCB_NONE || !verbindung.atomeHolen()) {
    return std::nullopt;
  }
  return verbindung;
}

bool XVerbindung::kaputt() const { return xcb_connection_has_error(c_) != 0; }

bool XVerbindung::atomeHolen() {
  std::pair<const char*, xcb_atom_t*> namen[] = {
      {"_NET_WM_NAME", &atome_.netWmName},
      {"UTF8_STRING", &atome_.utf8String},
      {"_NET_CLIENT_LIST", &atome_.netClientList},
      {"_NET_WM_PID", &atome_.netWmPid},
      {"_NET_ACTIVE_WINDOW", &atome_.netActiveWindow},
      {"_NET_SUPPORTED", &atome_.netSupported},
  };
  xcb_intern_atom_cookie_t cookies[std::size(namen)];
  for (std::size_t i = 0; i < std::size(namen); ++i) {
    cookies[i] = xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(namen[i].first)),
                                 namen[i].first);
  }
  bool alle = true;
  for (std::size_t i = 0; i < std::size(namen); ++i) {
    xcb_intern_atom_reply_t* antwort = xcb_intern_atom_reply(c_, cookies[i], nullptr);
    if (antwort == nullptr) {
      alle = false;
      continue;
    }
    *namen[i].second = antwort->atom;
    std::free(antwort);
  }
  return alle;
}

std::shared_ptr<XVerbindung> XVerbindung::geteilt(Frische frische) {
  const char* display = std::getenv("DISPLAY");
  Platz& platz = platzDiesesThreads();
  const std::lock_guard<std::mutex> gesperrt(platz.sperre);
  auto& verbindung = platz.verbindung;
  if (display == nullptr || *display == '\0') {
    verbindung.reset();
    return nullptr;
  }
  if (verbindung && verbindung->gabelung_ != gGabelungen.load()) {
    geerbtLiegenLassen(std::move(verbindung));
    verbindung.reset();
  }
  if (verbindung) {
    // Reading the queue is also what notices a server that has gone away.
    if (frische == Frische::aktuell || !verbindung->beobachter_->folgt()) {
      verbindung->beobachter_->abholen(verbindung->c_);
    }
    if (verbindung->kaputt() || verbindung->display_ != display) verbindung.reset();
  }
  if (verbindung) return verbindung;
  if (platz.fehlschlagDisplay == display && Uhr::now() < platz.naechsterVersuch) {
    return nullptr;
  }
  XSignalSchutz schutz;  // connecting writes to the server
  if (std::optional<XVerbindung> neu = verbinden(display)) {
    verbindung = std::make_shared<XVerbindung>(std::move(*neu));
    return verbindung;
  }
  platz.fehlschlagDisplay = display;
  platz.naechsterVersuch = Uhr::now() + kWartezeitNachFehlschlag;
  return nullptr;
}

XSignalSchutz::XSignalSchutz() {
  sigemptyset(&pipe_);
  sigaddset(&pipe_, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_, &vorher_);
  sigset_t anhaengig;
  sigpending(&anhaengig);
  warSchonAnhaengig_ = sigismember(&anhaengig, SIGPIPE) == 1;
}

XSignalSchutz::~XSignalSchutz() {
  sigset_t anhaengig;
  sigpending(&anhaengig);
  if (!warSchonAnhaengig_ && sigismember(&anhaengig, SIGPIPE) == 1) {
    timespec sofort{};
    sigtimedwait(&pipe_, nullptr, &sofort);
  }
  pthread_sigmask(SIG_SETMASK, &vorher_, nullptr);
}

}  // namespace plattform
