#include "web/Websitzung.h"

#include <boost/asio/post.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/write.hpp>
#include <cstdio>
#include <exception>
#include <utility>

#include "core/Konsole.h"
#include "web/Routen.h"
#include "web/Strom.h"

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
// Requests of one connection answered in a row without waiting: then the
// others have their turn.
constexpr int kHoechstensInFolge = 8;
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

}  // namespace

Websitzung::Websitzung(tcp::socket socket, Gemeinsam& gemeinsam)
    : anschluss_(std::move(socket), gemeinsam),
      socket_(anschluss_.socket),
      gemeinsam_(gemeinsam),
      eintrag_(gemeinsam.wache, this),
      puffer_(kPufferGrenze) {}

Websitzung::~Websitzung() {
  if (gross_) --gemeinsam_.grosseAntworten;
}

void Websitzung::starten() {
  // A host that holds its share already is let go at once.
  anschluss_.karte = gemeinsam_.verbindungen.nehmen(anschluss_.fern, anschluss_.vonDiesemRechner);
  if (!anschluss_.karte) return beenden();
  // The synchronous calls below return at once instead of waiting; the
  // asynchronous ones are as ever.
  error_code fehler;
  socket_.non_blocking(true, fehler);
  // Without it the first read below would wait for the client.
  if (fehler) return beenden();
  warten();
}

void Websitzung::pruefen(Uhr::time_point jetzt) {
  if (zu_ || !frist_.faellig(jetzt)) return;
  error_code egal;
  socket_.cancel(egal);
}

// The next request. One that is there already (sent right behind the last
// answer, or with the connection) is read at once, a few in a row at most:
// then the session lets every other handler that is ready run first, so
// that one client's requests never keep the thread from the others.
void Websitzung::weiter() {
  if (inFolge_ >= kHoechstensInFolge) {
    inFolge_ = 0;
    return net::post(socket_.get_executor(), [selbst = shared_from_this()] {
      if (!selbst->zu_) selbst->weiter();
    });
  }
  ++inFolge_;
  if (puffer_.size() > 0) return lesen();
  warten();
}

// A silent connection is given kFrist for the next request's first byte.
void Websitzung::warten() {
  if (puffer_.capacity() > kErsterBlock) puffer_.shrink_to_fit();
  frist_.setzen(kFrist);
  error_code fehler;
  const std::size_t n = socket_.read_some(puffer_.prepare(kErsterBlock), fehler);
  if (!fehler) {
    puffer_.commit(n);
    return lesen();
  }
  if (fehler != net::error::would_block) return beenden();
  // It waits: the requests in a row are counted anew.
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
void Websitzung::lesen() {
  leser_.emplace();
  kopfBytes_ = 0;
  frist_.setzen(kFrist);
  verarbeiten();
}

// Hands what has arrived to the parser. Its own limit bounds a line that
// has not ended; the bytes of the lines it took are counted here, so the
// request line and the header lines together stay within kHoechstensKopf
// however they are split.
void Websitzung::verarbeiten() {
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
      frist_.aufheben();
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

void Websitzung::gelesen(error_code fehler) {
  if (zu_) return;
  if (fehler) return lesefehler(fehler);
  verarbeiten();
}

void Websitzung::lesefehler(error_code fehler) {
  frist_.aufheben();
  if (frist_.abgelaufen()) return antworten(fehlerAntwort(408, "request timeout"), false);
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

void Websitzung::ausfuehren() {
  Anfrage anfrage = leser_->anfrage();
  anfrage.lokalerPort = gemeinsam_.port;
  anfrage.vonDiesemRechner = anschluss_.vonDiesemRechner;
  anfrage.andererBesucht = gemeinsam_.andererBesucht;
  const bool behalten = leser_->keep_alive();
  Bearbeitung bearbeitung;
  try {
    bearbeitung = bearbeiten(anfrage, gemeinsam_.verteiler);
  } catch (const std::exception& fehler) {
    return antworten(gescheitert(anfrage, fehler), behalten);
  }
  if (bearbeitung.besuch && !anschluss_.vonDiesemRechner) gemeinsam_.andererBesucht = true;
  switch (bearbeitung.art) {
    case Bearbeitung::Art::Antwort:
      return antworten(std::move(bearbeitung.antwort), behalten);
    case Bearbeitung::Art::Arbeit:
      return arbeitGeben(std::move(anfrage), std::move(bearbeitung.arbeit), behalten);
    case Bearbeitung::Art::Strom:
      return stromBeginnen();
  }
}

// The worker hands its only reference to the session back with the answer:
// a connection always ends on the I/O thread, among the others.
void Websitzung::arbeitGeben(Anfrage anfrage, std::function<Antwort()> arbeit, bool behalten) {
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

// A large answer is written with a send buffer of its own, while there are
// few; beyond them the client is told to come back.
void Websitzung::grossNehmen(Antwort& antwort) {
  if (antwort.koerper.size() <= kGrosseAntwort || gross_) return;
  if (gemeinsam_.grosseAntworten >= kHoechstensGross) {
    antwort = ausgelastet();
    return;
  }
  gross_ = true;
  ++gemeinsam_.grosseAntworten;
  error_code egal;
  socket_.set_option(net::socket_base::send_buffer_size(kGrosserSendepuffer), egal);
}

void Websitzung::antworten(Antwort antwort, bool behalten) {
  grossNehmen(antwort);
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
  frist_.setzen(kFrist);
  weiterSchreiben(behalten);
}

// The rest of an answer, as the client takes it: each part it takes gives
// the next kFrist, so a phone on weak WiFi that needs minutes for a large
// answer gets it whole, and one that stops taking is cut kFrist later.
void Websitzung::weiterSchreiben(bool behalten) {
  http::async_write_some(socket_, *schreiber_,
                         [selbst = shared_from_this(), behalten](error_code fehler, std::size_t) {
                           if (fehler || selbst->schreiber_->is_done())
                             return selbst->geschrieben(fehler, behalten);
                           selbst->frist_.setzen(kFrist);
                           selbst->weiterSchreiben(behalten);
                         });
}

void Websitzung::geschrieben(error_code fehler, bool behalten) {
  frist_.aufheben();
  schreiber_.reset();
  antwort_.reset();
  grossFreigeben();
  if (zu_) return;
  if (fehler) return beenden();
  if (!behalten) return auslaufen();
  weiter();
}

// A large answer's place and send buffer are held while it is written, not
// for as long as its client keeps the connection.
void Websitzung::grossFreigeben() {
  if (!gross_) return;
  gross_ = false;
  --gemeinsam_.grosseAntworten;
  error_code egal;
  socket_.set_option(net::socket_base::send_buffer_size(kSendepuffer), egal);
}

// A stream beyond its places is refused and the connection serves on;
// else the connection is the stream's from now on.
void Websitzung::stromBeginnen() {
  Zulassung::Karte karte = gemeinsam_.stroeme.nehmen(anschluss_.fern, anschluss_.vonDiesemRechner);
  std::shared_ptr<Verteiler::Platz> platz = karte ? gemeinsam_.verteiler.anmelden() : nullptr;
  if (platz == nullptr) return antworten(stromVoll(), leser_->keep_alive());
  zu_ = true;
  std::make_shared<Strom>(std::move(anschluss_), gemeinsam_, std::move(platz), std::move(karte))
      ->starten();
}

void Websitzung::beenden() {
  if (zu_) return;
  zu_ = true;
  frist_.aufheben();
  anschluss_.karte = Zulassung::Karte();
  error_code egal;
  socket_.shutdown(tcp::socket::shutdown_both, egal);
  socket_.close(egal);
}

void Websitzung::auslaufen() {
  error_code egal;
  socket_.shutdown(tcp::socket::shutdown_send, egal);
  puffer_.clear();
  frist_.setzen(kAbklingen);
  abklingen(0);
}

void Websitzung::abklingen(std::size_t bisher) {
  if (bisher > kAbklingenHoechstens) return beenden();
  puffer_.clear();
  socket_.async_read_some(puffer_.prepare(kLeseblock),
                          [selbst = shared_from_this(), bisher](error_code fehler, std::size_t n) {
                            if (selbst->zu_) return;
                            if (fehler) return selbst->beenden();
                            selbst->abklingen(bisher + n);
                          });
}
