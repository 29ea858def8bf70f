#include "web/Anfrageleser.h"

#include <boost/beast/core/string.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/field.hpp>

namespace http = boost::beast::http;

Anfrageleser::Anfrageleser() {
  header_limit(kHoechstensKopf);
  body_limit(kHoechstensKoerper);
}

void Anfrageleser::on_request_impl(http::verb, string_view methode, string_view ziel, int,
                                   error_code&) {
  anfrage_.methode.assign(methode.data(), methode.size());
  const std::size_t frage = ziel.find('?');
  const string_view pfad = ziel.substr(0, frage);
  anfrage_.pfad.assign(pfad.data(), pfad.size());
  if (frage != string_view::npos) {
    const string_view abfrage = ziel.substr(frage + 1);
    anfrage_.abfrage.assign(abfrage.data(), abfrage.size());
  }
}

// A request parser is never handed a status line.
void Anfrageleser::on_response_impl(int, string_view, int, error_code& fehler) {
  fehler = http::error::bad_version;
}

void Anfrageleser::on_field_impl(http::field name, string_view nameText, string_view wert,
                                 error_code& fehler) {
  if (++zeilen_ > kHoechstensKopfzeilen) {
    fehler = http::error::header_limit;
    return;
  }
  std::optional<std::string>* ziel = name == http::field::host     ? &anfrage_.host
                                     : name == http::field::origin ? &anfrage_.origin
                                     : boost::beast::iequals(nameText, "Sec-Fetch-Site")
                                         ? &anfrage_.abrufOrt
                                         : nullptr;
  if (ziel == nullptr) return;
  // Two of them leave it open which one a guard should judge.
  if (ziel->has_value()) {
    fehler = http::error::bad_value;
    return;
  }
  ziel->emplace(wert.data(), wert.size());
}
