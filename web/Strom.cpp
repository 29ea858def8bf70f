#include "web/Strom.h"

#include <boost/asio/write.hpp>
#include <boost/beast/http/chunk_encode.hpp>
#include <boost/beast/http/write.hpp>
#include <utility>

namespace net = boost::asio;
namespace http = boost::beast::http;
using tcp = net::ip::tcp;

Strom::Strom(Anschluss anschluss, Gemeinsam& gemeinsam, std::shared_ptr<Verteiler::Platz> platz,
             Zulassung::Karte karte)
    : anschluss_(std::move(anschluss)),
      gemeinsam_(gemeinsam),
      eintrag_(gemeinsam.wache, this),
      platz_(std::move(platz)),
      karte_(std::move(karte)),
      kopf_(http::status::ok, 11) {}

void Strom::starten() {
  gesehen_ = gemeinsam_.verteiler.letztes()->nummer;
  kopf_.set(http::field::content_type, "text/event-stream");
  kopf_.set(http::field::cache_control, "no-store");
  kopf_.chunked(true);
  kopfSchreiber_.emplace(kopf_);
  takt_ = Uhr::now() + 2 * Verteiler::kPeriode;
  gemeinsam_.stromAnmelden(shared_from_this());
  schreibt_ = true;
  frist_.setzen(kFrist);
  http::async_write_header(
      anschluss_.socket, *kopfSchreiber_,
      [selbst = shared_from_this()](error_code fehler, std::size_t) { selbst->gesendet(fehler); });
  lauschen();
}

void Strom::pruefen(Uhr::time_point jetzt) {
  if (zu_) return;
  if (frist_.faellig(jetzt)) {
    error_code egal;
    anschluss_.socket.cancel(egal);
  }
  if (jetzt >= takt_) {
    takt_ = Uhr::time_point::max();
    takt();
  }
}

void Strom::anstossen() {
  if (zu_ || schreibt_) return;
  const std::shared_ptr<const Verteiler::Ereignis> ereignis = gemeinsam_.verteiler.letztes();
  if (ereignis->nummer <= gesehen_) return;
  gesehen_ = ereignis->nummer;
  senden(ereignisText(ereignis->json, std::exchange(erstes_, false)));
}

// Each event is written whole within kFrist, or the stream ends.
void Strom::senden(std::string text) {
  schreibt_ = true;
  ausgabe_ = std::move(text);
  frist_.setzen(kFrist);
  net::async_write(
      anschluss_.socket, http::make_chunk(net::buffer(ausgabe_)),
      [selbst = shared_from_this()](error_code fehler, std::size_t) { selbst->gesendet(fehler); });
}

// A client that stops reading fills its send buffer; the next write then
// waits out kFrist and the stream ends, giving its place back.
void Strom::gesendet(error_code fehler) {
  frist_.aufheben();
  if (zu_) return;
  if (fehler) return beenden();
  schreibt_ = false;
  // Until the first event the deadline set at the start stands.
  if (!erstes_) takt_ = Uhr::now() + kStromLebenszeichen;
  anstossen();
}

void Strom::takt() {
  if (schreibt_) {
    // Its end sets the next sign of life; a first event is looked for again.
    if (erstes_) takt_ = Uhr::now();
    return;
  }
  if (erstes_) {
    erstes_ = false;
    return senden(ereignisText(gemeinsam_.verteiler.jetzt(), true));
  }
  senden(std::string(kLebenszeichenText));
}

// A stream's client sends nothing more; its close, or a connection found
// dead, ends the stream at once instead of at the next write.
void Strom::lauschen() {
  anschluss_.socket.async_read_some(net::buffer(weg_),
                                    [selbst = shared_from_this()](error_code fehler, std::size_t) {
                                      if (selbst->zu_) return;
                                      if (fehler) return selbst->beenden();
                                      selbst->lauschen();
                                    });
}

// Its places go at once, not when its last handler has run.
void Strom::beenden() {
  if (zu_) return;
  zu_ = true;
  frist_.aufheben();
  platz_.reset();
  karte_ = Zulassung::Karte();
  anschluss_.karte = Zulassung::Karte();
  error_code egal;
  anschluss_.socket.shutdown(tcp::socket::shutdown_both, egal);
  anschluss_.socket.close(egal);
}
