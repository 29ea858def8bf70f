// The QR codes' pictures: the smallest version that holds the text, one
// unit per module with a quiet zone of four, the title kept as text, and a
// text too long for any QR code refused. That a camera reads them is shown
// by the browser test, which decodes the page's code with zbarimg.
#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>
#include <string>

#include "web/QrBild.h"

namespace {

// The side of the picture's square in units, from its viewBox.
int seite(const std::string& svg) {
  std::smatch treffer;
  if (!std::regex_search(svg, treffer, std::regex("viewBox=\"0 0 (\\d+) (\\d+)\"")) ||
      treffer[1] != treffer[2])
    return -1;
  return std::stoi(treffer[1]);
}

TEST(QrBild, TheSmallestVersionThatHoldsTheTextWithItsQuietZone) {
  // Bytes at error correction M: version 1 holds 14, version 2 26, version
  // 3 42; a version has 17 + 4 * version modules a side.
  const struct {
    std::string text;
    int module;
  } faelle[] = {
      {"http://a.b/", 21},
      {"http://192.168.178.23:4042/", 29},
      {"http://192.168.1.5:4042/", 25},
      {"http://192.0.2.1:40420/", 25},
  };
  for (const auto& fall : faelle) {
    const std::string svg = qrSvg(fall.text, fall.text);
    EXPECT_EQ(seite(svg), fall.module + 8) << fall.text;
    EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u) << svg;
    EXPECT_NE(svg.find("<title>" + fall.text + "</title>"), std::string::npos) << svg;
    // Modules are drawn from the quiet zone's inner edge, never on it.
    EXPECT_EQ(svg.find("M0,"), std::string::npos);
    EXPECT_EQ(svg.find("M3,"), std::string::npos);
    EXPECT_NE(svg.find("M4,4h7v1h-7z"), std::string::npos) << "the finder's top row";
  }
}

TEST(QrBild, ItsTitleStaysTextAndTooLongATextIsRefused) {
  const std::string svg = qrSvg("x", "<a&b>");
  EXPECT_NE(svg.find("<title>&lt;a&amp;b&gt;</title>"), std::string::npos) << svg;
  EXPECT_THROW(qrSvg(std::string(3000, 'x'), ""), std::length_error);
}

}  // namespace
