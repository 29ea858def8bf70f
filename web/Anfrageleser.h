// Beast's request parser, keeping only what the routes need and refusing
// while the bytes arrive: more than kHoechstensKopfzeilen header lines, a
// line that does not end within kHoechstensKopf bytes, a body of more than
// kHoechstensKoerper bytes (which is read and dropped). The connection
// counts the bytes of the request line and header lines together against
// kHoechstensKopf (the parser's own limit applies to what it has not
// taken yet, not to the lines it took).
#pragma once

#include <boost/beast/http/basic_parser.hpp>
#include <cstddef>
#include <cstdint>

#include "web/Anfrage.h"

inline constexpr std::uint32_t kHoechstensKopf = 8 * 1024;
inline constexpr int kHoechstensKopfzeilen = 64;
inline constexpr std::uint64_t kHoechstensKoerper = 4096;

class Anfrageleser : public boost::beast::http::basic_parser<true> {
 public:
  Anfrageleser();

  // The request once the header has been read.
  const Anfrage& anfrage() const { return anfrage_; }
  // Whether the header lines had to be refused for their number.
  bool zuVieleZeilen() const { return zeilen_ > kHoechstensKopfzeilen; }

 private:
  using string_view = boost::beast::string_view;
  using error_code = boost::beast::error_code;

  void on_request_impl(boost::beast::http::verb, string_view methode, string_view ziel, int,
                       error_code& fehler) override;
  void on_response_impl(int, string_view, int, error_code& fehler) override;
  void on_field_impl(boost::beast::http::field name, string_view, string_view wert,
                     error_code& fehler) override;
  void on_header_impl(error_code&) override {}
  void on_body_init_impl(const boost::optional<std::uint64_t>&, error_code&) override {}
  std::size_t on_body_impl(string_view koerper, error_code&) override { return koerper.size(); }
  void on_chunk_header_impl(std::uint64_t, string_view, error_code&) override {}
  std::size_t on_chunk_body_impl(std::uint64_t, string_view koerper, error_code&) override {
    return koerper.size();
  }
  void on_finish_impl(error_code&) override {}

  Anfrage anfrage_;
  int zeilen_ = 0;
};
