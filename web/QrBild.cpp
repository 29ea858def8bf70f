#include "web/QrBild.h"

#include <qrcodegen.hpp>

namespace {

constexpr int kRand = 4;

// Keeps the title from closing its element early.
std::string alsText(std::string_view text) {
  std::string sicher;
  for (const char c : text) {
    if (c == '<')
      sicher += "&lt;";
    else if (c == '>')
      sicher += "&gt;";
    else if (c == '&')
      sicher += "&amp;";
    else
      sicher += c;
  }
  return sicher;
}

// One rectangle per run of dark modules in a row: a fraction of the
// picture's size with one square per module.
std::string pfad(const qrcodegen::QrCode& code) {
  std::string d;
  const int groesse = code.getSize();
  for (int y = 0; y < groesse; ++y) {
    for (int x = 0; x < groesse;) {
      if (!code.getModule(x, y)) {
        ++x;
        continue;
      }
      int lauf = 1;
      while (x + lauf < groesse && code.getModule(x + lauf, y)) ++lauf;
      d += 'M' + std::to_string(x + kRand) + ',' + std::to_string(y + kRand) + 'h' +
           std::to_string(lauf) + "v1h-" + std::to_string(lauf) + 'z';
      x += lauf;
    }
  }
  return d;
}

}  // namespace

std::string qrSvg(std::string_view text, std::string_view titel) {
  // Its data_too_long is a std::length_error.
  const qrcodegen::QrCode code =
      qrcodegen::QrCode::encodeText(std::string(text).c_str(), qrcodegen::QrCode::Ecc::MEDIUM);
  const std::string seite = std::to_string(code.getSize() + 2 * kRand);
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " + seite + ' ' + seite +
         "\" width=\"" + seite + "\" height=\"" + seite +
         "\" shape-rendering=\"crispEdges\" role=\"img\"><title>" + alsText(titel) +
         "</title><rect width=\"100%\" height=\"100%\" fill=\"#fff\"/><path fill=\"#000\" d=\"" +
         pfad(code) + "\"/></svg>\n";
}
