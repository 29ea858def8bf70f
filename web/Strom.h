// An event stream of the web front (GET /api/events): the HTTP session
// hands it its connection once the stream has its places; from then on it
// pushes the Verteiler's newest event for as long as its client reads, a
// sign of life when there is none, and ends when a write makes no progress
// within kFrist or the client closes. I/O thread only.
#pragma once

#include <array>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/serializer.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "web/Gemeinsam.h"

class Strom final : public std::enable_shared_from_this<Strom>, private Wache::Bewacht {
 public:
  // `platz` is its place at the Verteiler, `karte` its place among the
  // streams of its address.
  Strom(Anschluss anschluss, Gemeinsam& gemeinsam, std::shared_ptr<Verteiler::Platz> platz,
        Zulassung::Karte karte);
  Strom(const Strom&) = delete;
  Strom& operator=(const Strom&) = delete;

  // Sends the header; the first event follows as soon as the Verteiler has
  // one newer than the stream (it may have been asleep), or after two
  // periods from the store.
  void starten();
  // Sends the Verteiler's newest event unless it is sending.
  void anstossen();

 private:
  using error_code = boost::system::error_code;

  void pruefen(Uhr::time_point jetzt) override;
  void senden(std::string text);
  void gesendet(error_code fehler);
  void lauschen();
  void takt();
  void beenden();

  Anschluss anschluss_;
  Gemeinsam& gemeinsam_;
  Wache::Eintrag eintrag_;
  Frist frist_;
  std::shared_ptr<Verteiler::Platz> platz_;
  Zulassung::Karte karte_;
  boost::beast::http::response<boost::beast::http::empty_body> kopf_;
  std::optional<boost::beast::http::response_serializer<boost::beast::http::empty_body>>
      kopfSchreiber_;
  // The first event's deadline, then the next sign of life's.
  Uhr::time_point takt_ = Uhr::time_point::max();
  std::uint64_t gesehen_ = 0;
  bool erstes_ = true;
  bool schreibt_ = false;
  bool zu_ = false;
  std::string ausgabe_;
  std::array<char, 64> weg_{};  // what the client sends on a stream is dropped
};
