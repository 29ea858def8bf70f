// The HTTP session of one connection of the web front, served on the
// front's I/O thread with Beast: requests read with their limits enforced
// as the bytes arrive (web/Anfrageleser.h), each whole request within
// kFrist of its first byte, an answer cut when its client takes nothing of
// it for kFrist, a silent connection closed after kFrist. Work that may
// wait (a window, the logbook) runs on the worker threads, so no client
// holds up another. A request for the event stream hands the connection to
// a stream (web/Strom.h). An idle connection holds its socket and a small
// buffer.
#pragma once

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/string_body.hpp>
#include <functional>
#include <memory>
#include <optional>

#include "web/Anfrageleser.h"
#include "web/Gemeinsam.h"

class Websitzung final : public std::enable_shared_from_this<Websitzung>, private Wache::Bewacht {
 public:
  // Takes over `socket` and the place of `gemeinsam` taken for it, given
  // back when the connection ends.
  Websitzung(boost::asio::ip::tcp::socket socket, Gemeinsam& gemeinsam);
  ~Websitzung();
  Websitzung(const Websitzung&) = delete;
  Websitzung& operator=(const Websitzung&) = delete;

  // Waits for the first request.
  void starten();

 private:
  using error_code = boost::system::error_code;

  void pruefen(Uhr::time_point jetzt) override;
  void weiter();
  void warten();
  void lesen();
  void verarbeiten();
  void gelesen(error_code fehler);
  void lesefehler(error_code fehler);
  void ausfuehren();
  void arbeitGeben(Anfrage anfrage, std::function<Antwort()> arbeit, bool behalten);
  void antworten(Antwort antwort, bool behalten);
  void weiterSchreiben(bool behalten);
  void geschrieben(error_code fehler, bool behalten);
  void grossNehmen(Antwort& antwort);
  void grossFreigeben();
  void stromBeginnen();

  // Ends the connection now.
  void beenden();
  // After an answer that ends the connection: shuts the sending side and
  // reads what the client still sends (up to a limit, for a short time), so
  // that closing does not reset the connection before the answer is read.
  void auslaufen();
  void abklingen(std::size_t bisher);

  Anschluss anschluss_;
  boost::asio::ip::tcp::socket& socket_;  // the connection's, while it has it
  Gemeinsam& gemeinsam_;
  Wache::Eintrag eintrag_;
  Frist frist_;
  boost::beast::flat_buffer puffer_;
  std::optional<Anfrageleser> leser_;
  std::optional<boost::beast::http::response<boost::beast::http::string_body>> antwort_;
  std::optional<boost::beast::http::response_serializer<boost::beast::http::string_body>>
      schreiber_;
  std::size_t kopfBytes_ = 0;  // of the request being read
  int inFolge_ = 0;            // requests answered in a row without waiting
  bool zu_ = false;            // ended, or handed to a stream
  bool gross_ = false;         // counted in Gemeinsam::grosseAntworten
};
