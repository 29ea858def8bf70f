#include "web/Verbindung.h"

#include <algorithm>
#include <array>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/chunk_encode.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/write.hpp>
#include <cstdio>
#include <exception>
#include <string_view>
#include <utility>

#include "core/Konsole.h"
#include "web/Routen.h"

namespace net = boost::asio;
namespace http = boost::beast::http;
using tcp = net::ip::tcp;

namespace {

// What the first read of a request takes off the connection (most requests
// fit), and every further one. The buffer holds at most a header's worth of
// bytes and one read more: beyond that the request is refused before the
// next read.
constexpr std::size_t kErsterBlock = 512;
constexpr std::size_t kLeseblock = 4096;
constexpr std::size_t kPufferGrenze = kHoechstensKopf + kLeseblock;
// What a client may still send after an answer that ends its connection.
constexpr auto kAbklingen = std::chrono::seconds(2);
constexpr std::size_t kAbklingenHoechstens = 1 << 20;
// Requests of one connection read and answered in a row without waiting.
constexpr int kHoechstensInFolge = 8;
// How often the watch looks at the connections while there are any.
constexpr auto kWachtakt = std::chrono::milliseconds(250);
// An answer this large gets a send buffer of its own: the small one every
// connection starts with holds one segment of loopback's 64 KiB, and each
// would wait for the receiver's delayed acknowledgement (2.9 MiB of CSV took
// 1.2 s on this machine instead of 0.08 s). At most kHoechstensGross
// connections hold one at a time; another is told to come back.
constexpr std::size_t kGrosseAntwort = 256 * 1024;
constexpr int kHoechstensGross = 4;
constexpr int kGrosserSendepuffer = 256 * 1024;

// A route that threw: the client is told, the console gets one line, and
// the front goes on with every other request.
Antwort gescheitert(const Anfrage& anfrage, const std::exception& fehler) {
  konsolenzeile("web front: " + anfrage.methode + " " + anfrage.pfad + " failed: " + fehler.what());
  return fehlerAntwort(500, "internal error");
}

bool istLesefehler(const boost::system::error_code& fehler) {
  return fehler.category() == http::make_error_code(http::error::bad_method).category();
}

// A client on this machine reaches the server through loopback, or under
// one of the machine's own addresses, which is then its own source address
// too. A socket whose ends cannot be told counts as another device's.
bool vonDiesemRechner(const tcp::socket& socket) {
  boost::system::error_code fehler, auchFehler;
  const net::ip::address fern = socket.remote_endpoint(fehler).address();
  const net::ip::address nah = socket.local_endpoint(auchFehler).address();
  if (fehler || auchFehler) return false;
  return fern.is_loopback() || fern == nah;
}

net::ip::address fernVon(const tcp::socket& socket) {
  boost::system::error_code fehler;
  return socket.remote_endpoint(fehler).address();
}

}  // namespace

Gemeinsam::Gemeinsam(net::io_context& ein, Verteiler& verteiler, net::thread_pool& arbeiter,
                     unsigned short port)
    : verteiler(verteiler), arbeiter(arbeiter), port(port), wache_(ein) {}

void Gemeinsam::stroemeAnstossen() {
  std::erase_if(stroeme_, [](const std::weak_ptr<Verbindung>& s) { return s.expired(); });
  for (const std::weak_ptr<Verbindung>& schwach : stroeme_)
    if (auto strom = schwach.lock()) strom->anstossen();
}

void Gemeinsam::stromAnmelden(const std::shared_ptr<Verbindung>& strom) {
  stroeme_.push_back(strom);
}

Gemeinsam::Platz Gemeinsam::eintragen(Verbindung* verbindung) {
  alle_.push_front(verbindung);
  if (!wacheLaeuft_) {
    wacheLaeuft_ = true;
    wachen();
  }
  return alle_.begin();
}

void Gemeinsam::austragen(Platz platz) { alle_.erase(platz); }

// Stops while no connection is open: an idle server makes no wake-ups.
void Gemeinsam::wachen() {
  wache_.expires_after(kWachtakt);
  wache_.async_wait([this](boost::system::error_code fehler) {
    if (fehler) return;
    const auto jetzt = Verbindung::Uhr::now();
    // A connection the look ends stays in the list until its last handler
    // has run; the look never destroys one.
    for (Verbindung* verbindung : alle_) verbindung->pruefen(jetzt);
    if (alle_.empty()) {
      wacheLaeuft_ = false;
      return;
    }
    wachen();
  });
}

struct Verbindung::Strom {
  std::shared_ptr<Verteiler::Platz> platz;
  Zulassung::Karte karte;  // its place among the streams of its address
  http::response<http::empty_body> kopf;
  std::optional<http::response_serializer<http::empty_body>> kopfSchreiber;
  // The first event's deadline, then the next sign of life's.
  Uhr::time_point takt = Uhr::time_point::max();
  std::uint64_t gesehen = 0;
  bool erstes = true;
  bool schreibt = false;
  std::string ausgabe;
  std::array<char, 64> weg{};  // what the client sends on a stream is dropped
};

Verbindung::Verbindung(tcp::socket socket, Gemeinsam& gemeinsam)
    : socket_(std::move(socket)),
      gemeinsam_(gemeinsam),
      platz_(gemeinsam.eintragen(this)),
      puffer_(kPufferGrenze),
      fern_(fernVon(socket_)),
      vonDiesemRechner_(vonDiesemRechner(socket_)) {}

Verbindung::~Verbindung() {
  if (gross_) --gemeinsam_.grosseAntworten;
  gemeinsam_.austragen(platz_);
  gemeinsam_.plaetze.release();
}

void Verbindung::starten() {
  // A host that holds its share already is let go at once.
  karte_ = gemeinsam_.verbindungen.nehmen(fern_, vonDiesemRechner_);
  if (!karte_) return beenden();
  // The synchronous calls below return at once instead of waiting; the
  // asynchronous ones are as ever.
  error_code fehler;
  socket_.non_blocking(true, fehler);
  // Without it the first read below would wait for the client.
  if (fehler) return beenden();
  warten();
}

void Verbindung::fristSetzen(Uhr::duration dauer) {
  abgelaufen_ = false;
  frist_ = Uhr::now() + dauer;
}

void Verbindung::pruefen(Uhr::time_point jetzt) {
  if (zu_) return;
  if (jetzt >= frist_) {
    frist_ = Uhr::time_point::max();
    abgelaufen_ = true;
    error_code egal;
    socket_.cancel(egal);
  }
  if (strom_ && jetzt >= strom_->takt) {
    strom_->takt = Uhr::time_point::max();
    takt();
  }
}

// A silent connection is given kFrist for the next request's first byte.
// A request that is there already (sent right behind the last answer, or
// with the connection) is read at once, a few in a row at most, so that one
// client's requests never keep the thread from the others.
void Verbindung::warten() {
  if (puffer_.capacity() > kErsterBlock) puffer_.shrink_to_fit();
  fristSetzen(kFrist);
  if (inFolge_ < kHoechstensInFolge) {
    error_code fehler;
    const std::size_t n = socket_.read_some(puffer_.prepare(kErsterBlock), fehler);
    if (!fehler) {
      puffer_.commit(n);
      ++inFolge_;
      return lesen();
    }
    if (fehler != net::error::would_block) return beenden();
  }
  inFolge_ = 0;
  socket_.async_read_some(puffer_.prepare(kErsterBlock),
                          [selbst = shared_from_this()](error_code fehler, std::size_t n) {
                            selbst->puffer_.commit(n);
                            if (selbst->zu_) return;
                            // Not a byte came: nothing to answer.
                            if (fehler) return selbst->beenden();
                            selbst->lesen();
                          });
}

// From the request's first byte, however it trickles in, kFrist for all of it.
void Verbindung::lesen() {
  leser_.emplace();
  kopfBytes_ = 0;
  fristSetzen(kFrist);
  verarbeiten();
}

// Hands what has arrived to the parser. Its own limit bounds a line that
// has not ended; the bytes of the lines it took are counted here, so the
// request line and the header lines together stay within kHoechstensKopf
// however they are split.
void Verbindung::verarbeiten() {
  while (puffer_.size() > 0) {
    error_code fehler;
    const bool kopfWarFertig = leser_->is_header_done();
    const std::size_t benutzt = leser_->put(puffer_.data(), fehler);
    puffer_.consume(benutzt);
    if (!kopfWarFertig) kopfBytes_ += benutzt;
    if (fehler == http::error::need_more) break;
    if (fehler) return lesefehler(fehler);
    if (!kopfWarFertig && leser_->is_header_done()) {
      if (kopfBytes_ > kHoechstensKopf) return lesefehler(http::error::header_limit);
      // The body in the same pass as the header.
      leser_->eager(true);
    }
    if (leser_->is_done()) {
      frist_ = Uhr::time_point::max();
      return ausfuehren();
    }
  }
  if (!leser_->is_header_done() && kopfBytes_ + puffer_.size() > kHoechstensKopf)
    return lesefehler(http::error::header_limit);
  socket_.async_read_some(puffer_.prepare(kLeseblock),
                          [selbst = shared_from_this()](error_code fehler, std::size_t n) {
                            selbst->puffer_.commit(n);
                            selbst->gelesen(fehler);
                          });
}

void Verbindung::gelesen(error_code fehler) {
  if (zu_) return;
  if (fehler) return lesefehler(fehler);
  verarbeiten();
}

void Verbindung::lesefehler(error_code fehler) {
  frist_ = Uhr::time_point::max();
  if (abgelaufen_) return antworten(fehlerAntwort(408, "request timeout"), false);
  if (fehler == http::error::header_limit) {
    // The request line alone did not end within the limit: its target is
    // too long; else the header lines are too many or too long.
    return antworten(leser_->anfrage().methode.empty() ? fehlerAntwort(414, "target too long")
                                                       : fehlerAntwort(431, "header too large"),
                     false);
  }
  if (fehler == http::error::body_limit) return antworten(fehlerAntwort(413, "too large"), false);
  // Anything else the parser refuses is a malformed request; the client
  // that closed or reset the connection (between requests, or in the
  // middle of one) is simply let go.
  if (!istLesefehler(fehler)) return beenden();
  antworten(fehlerAntwort(400, "bad request"), false);
}

void Verbindung::ausfuehren() {
  Anfrage anfrage = leser_->anfrage();
  anfrage.lokalerPort = gemeinsam_.port;
  anfrage.vonDiesemRechner = vonDiesemRechner_;
  anfrage.andererBesucht = gemeinsam_.andererBesucht;
  const bool behalten = leser_->keep_alive();
  Bearbeitung bearbeitung;
  try {
    bearbeitung = bearbeiten(anfrage, gemeinsam_.verteiler);
  } catch (const std::exception& fehler) {
    return antworten(gescheitert(anfrage, fehler), behalten);
  }
  if (bearbeitung.besuch && !vonDiesemRechner_) gemeinsam_.andererBesucht = true;
  switch (bearbeitung.art) {
    case Bearbeitung::Art::Antwort:
      return antworten(std::move(bearbeitung.antwort), behalten);
    case Bearbeitung::Art::Arbeit:
      return arbeitGeben(std::move(anfrage), std::move(bearbeitung.arbeit), behalten);
    case Bearbeitung::Art::Strom:
      return stromBeginnen();
  }
}

// The worker hands its only reference to the connection back with the
// answer: a connection always ends on the I/O thread, among the others.
void Verbindung::arbeitGeben(Anfrage anfrage, std::function<Antwort()> arbeit, bool behalten) {
  net::post(gemeinsam_.arbeiter, [selbst = shared_from_this(), anfrage = std::move(anfrage),
                                  arbeit = std::move(arbeit), behalten]() mutable {
    Antwort antwort;
    try {
      antwort = arbeit();
    } catch (const std::exception& fehler) {
      antwort = gescheitert(anfrage, fehler);
    }
    const auto ausfuehrer = selbst->socket_.get_executor();
    net::post(ausfuehrer,
              [selbst = std::move(selbst), behalten, antwort = std::move(antwort)]() mutable {
                if (!selbst->zu_) selbst->antworten(std::move(antwort), behalten);
              });
  });
}

void Verbindung::antworten(Antwort antwort, bool behalten) {
  if (antwort.koerper.size() > kGrosseAntwort && !gross_) {
    if (gemeinsam_.grosseAntworten >= kHoechstensGross) {
      antwort = ausgelastet();
    } else {
      gross_ = true;
      ++gemeinsam_.grosseAntworten;
      error_code egal;
      socket_.set_option(net::socket_base::send_buffer_size(kGrosserSendepuffer), egal);
    }
  }
  auto& a = antwort_.emplace(static_cast<http::status>(antwort.status), 11);
  if (!antwort.typ.empty()) a.set(http::field::content_type, antwort.typ);
  for (const auto& [name, wert] : antwort.kopf) a.set(name, wert);
  a.body() = std::move(antwort.koerper);
  a.keep_alive(behalten);
  a.prepare_payload();
  // A HEAD request is told the length of what a GET would receive.
  if (leser_ && leser_->anfrage().methode == "HEAD") {
    const std::size_t laenge = a.body().size();
    a.body().clear();
    a.content_length(laenge);
  }
  // Written at once where the socket takes it all (nearly always: a reply
  // is small): no completion to wait for. The rest, if any, as it drains.
  auto& schreiber = schreiber_.emplace(a);
  error_code fehler;
  while (!schreiber.is_done() && !fehler) http::write_some(socket_, schreiber, fehler);
  if (schreiber.is_done() || fehler != net::error::would_block)
    return geschrieben(fehler, behalten);
  fristSetzen(kFrist);
  weiterSchreiben(behalten);
}

// The rest of an answer, as the client takes it: each part it takes gives
// the next kFrist, so a phone on weak WiFi that needs minutes for a large
// answer gets it whole, and one that stops taking is cut kFrist later.
void Verbindung::weiterSchreiben(bool behalten) {
  http::async_write_some(socket_, *schreiber_,
                         [selbst = shared_from_this(), behalten](error_code fehler, std::size_t) {
                           if (fehler || selbst->schreiber_->is_done())
                             return selbst->geschrieben(fehler, behalten);
                           selbst->fristSetzen(kFrist);
                           selbst->weiterSchreiben(behalten);
                         });
}

void Verbindung::geschrieben(error_code fehler, bool behalten) {
  frist_ = Uhr::time_point::max();
  schreiber_.reset();
  antwort_.reset();
  grossFreigeben();
  if (zu_) return;
  if (fehler) return beenden();
  if (!behalten) return auslaufen();
  // A request sent right behind the last one is read at once.
  if (puffer_.size() > 0) return lesen();
  warten();
}

// A large answer's place and send buffer are held while it is written, not
// for as long as its client keeps the connection.
void Verbindung::grossFreigeben() {
  if (!gross_) return;
  gross_ = false;
  --gemeinsam_.grosseAntworten;
  error_code egal;
  socket_.set_option(net::socket_base::send_buffer_size(kSendepuffer), egal);
}

void Verbindung::beenden() {
  if (zu_) return;
  zu_ = true;
  error_code egal;
  frist_ = Uhr::time_point::max();
  if (strom_) {
    strom_->platz.reset();
    strom_->karte = Zulassung::Karte();
  }
  karte_ = Zulassung::Karte();
  socket_.shutdown(tcp::socket::shutdown_both, egal);
  socket_.close(egal);
}

void Verbindung::auslaufen() {
  error_code egal;
  socket_.shutdown(tcp::socket::shutdown_send, egal);
  puffer_.clear();
  fristSetzen(kAbklingen);
  abklingen(0);
}

void Verbindung::abklingen(std::size_t bisher) {
  if (bisher > kAbklingenHoechstens) return beenden();
  puffer_.clear();
  socket_.async_read_some(puffer_.prepare(kLeseblock),
                          [selbst = shared_from_this(), bisher](error_code fehler, std::size_t n) {
                            if (selbst->zu_) return;
                            if (fehler) return selbst->beenden();
                            selbst->abklingen(bisher + n);
                          });
}

// The stream's header goes first; the first event follows as soon as the
// Verteiler has one newer than the stream (it may have been asleep), or
// after two periods from the store.
void Verbindung::stromBeginnen() {
  Zulassung::Karte karte = gemeinsam_.stroeme.nehmen(fern_, vonDiesemRechner_);
  std::shared_ptr<Verteiler::Platz> platz = karte ? gemeinsam_.verteiler.anmelden() : nullptr;
  if (platz == nullptr) return antworten(stromVoll(), leser_->keep_alive());
  strom_ = std::make_unique<Strom>();
  strom_->platz = std::move(platz);
  strom_->karte = std::move(karte);
  strom_->gesehen = gemeinsam_.verteiler.letztes()->nummer;
  strom_->kopf = http::response<http::empty_body>(http::status::ok, 11);
  strom_->kopf.set(http::field::content_type, "text/event-stream");
  strom_->kopf.set(http::field::cache_control, "no-store");
  strom_->kopf.chunked(true);
  strom_->kopfSchreiber.emplace(strom_->kopf);
  strom_->takt = Uhr::now() + 2 * Verteiler::kPeriode;
  gemeinsam_.stromAnmelden(shared_from_this());
  strom_->schreibt = true;
  fristSetzen(kFrist);
  http::async_write_header(socket_, *strom_->kopfSchreiber,
                           [selbst = shared_from_this()](error_code fehler, std::size_t) {
                             selbst->stromGesendet(fehler);
                           });
  stromLauschen();
}

void Verbindung::anstossen() {
  if (zu_ || !strom_ || strom_->schreibt) return;
  const std::shared_ptr<const Verteiler::Ereignis> ereignis = gemeinsam_.verteiler.letztes();
  if (ereignis->nummer <= strom_->gesehen) return;
  strom_->gesehen = ereignis->nummer;
  stromSenden(ereignisText(ereignis->json, std::exchange(strom_->erstes, false)));
}

void Verbindung::stromSenden(std::string text) {
  strom_->schreibt = true;
  strom_->ausgabe = std::move(text);
  fristSetzen(kFrist);
  net::async_write(socket_, http::make_chunk(net::buffer(strom_->ausgabe)),
                   [selbst = shared_from_this()](error_code fehler, std::size_t) {
                     selbst->stromGesendet(fehler);
                   });
}

// A client that stops reading fills its send buffer; the next write then
// waits out kFrist and the stream ends, giving its place back.
void Verbindung::stromGesendet(error_code fehler) {
  frist_ = Uhr::time_point::max();
  if (zu_) return;
  if (fehler) return beenden();
  strom_->schreibt = false;
  // Until the first event the deadline set at the start stands.
  if (!strom_->erstes) strom_->takt = Uhr::now() + kStromLebenszeichen;
  anstossen();
}

void Verbindung::takt() {
  if (strom_->schreibt) {
    // Its end sets the next sign of life; a first event is looked for again.
    if (strom_->erstes) strom_->takt = Uhr::now();
    return;
  }
  if (strom_->erstes) {
    strom_->erstes = false;
    return stromSenden(ereignisText(gemeinsam_.verteiler.jetzt(), true));
  }
  stromSenden(std::string(kLebenszeichenText));
}

// A stream's client sends nothing more; its close, or a connection found
// dead, ends the stream at once instead of at the next write.
void Verbindung::stromLauschen() {
  socket_.async_read_some(net::buffer(strom_->weg),
                          [selbst = shared_from_this()](error_code fehler, std::size_t) {
                            if (selbst->zu_) return;
                            if (fehler) return selbst->beenden();
                            selbst->stromLauschen();
                          });
}
