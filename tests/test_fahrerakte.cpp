// The driver record's file: its exact bytes, its parsing, and a save that
// never destroys the previous file.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <vector>

#include "FremdesLocale.h"
#include "TempVerzeichnis.h"
#include "core/Datenmanager.h"
#include "files/Fahrerakte.h"
#include "simulator/Memory.h"

namespace fs = std::filesystem;
using D = Datenmanager;
using namespace std::string_literals;

namespace {

constexpr char kDatei[] = "savePlugin.cfg";
const std::string kBeispiel =
    "3\r\n1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n12.5\r\n0\r\n0\r\n0\r\n0\r\n0.75";

FahrerakteWerte record(double haltestellen, double einnahmen, double fahrstil) {
  FahrerakteWerte w{};
  w[0] = haltestellen;
  w[9] = einnahmen;
  w[14] = fahrstil;
  return w;
}

std::string letzteZeile(const std::string& text) { return text.substr(text.rfind('\n') + 1); }

TEST(FahrerakteText, FloatLinesInTheGeneralForm) {
  const std::pair<float, const char*> faelle[] = {{0.0f, "0"},
                                                  {12.5f, "12.5"},
                                                  {100.0f, "100"},
                                                  {12345.67f, "12345.7"},
                                                  {123456.7f, "123457"},
                                                  {999999.5f, "1e+06"},
                                                  {1234567.0f, "1.23457e+06"},
                                                  {0.0001f, "0.0001"},
                                                  {0.00001f, "1e-05"},
                                                  {-3.25f, "-3.25"}};
  for (const auto& [wert, text] : faelle) {
    EXPECT_EQ(letzteZeile(fahrerakteText(record(1, 0, wert))), text) << wert;
    EXPECT_NE(fahrerakteText(record(1, wert, 0)).find("\r\n"s + text + "\r\n"), std::string::npos)
        << wert;
  }
}

TEST(FahrerakteText, TheFortyNineByteExampleInAGermanLocale) {
  ASSERT_NE(fremdesLocaleSetzen(), nullptr) << "./test generates de_DE.UTF-8";
  FahrerakteWerte w = record(3, 12.5, 0.75);
  w[1] = 1;
  const std::string text = fahrerakteText(w);
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(text, kBeispiel);
  EXPECT_EQ(text.size(), 49u);
}

// Per line what a parsed file asks to write: "-" for nothing.
std::vector<std::string> beschreiben(const FahrerakteDatei& datei) {
  std::vector<std::string> zeilen;
  for (int i = 0; i < kFahrerakteZeilen; ++i) {
    const auto& e = datei.zeilen[i];
    char text[64] = "-";
    if (e && kFahrerakte[i].art == Zaehlerart::Int) std::snprintf(text, sizeof text, "%d", e->ganz);
    if (e && kFahrerakte[i].art != Zaehlerart::Int)
      std::snprintf(text, sizeof text, "%.9g", e->zahl);
    zeilen.push_back(text);
  }
  return zeilen;
}

// Fifteen lines of which line `nummer` (1-based) is `text`, the rest 0.
std::string mitZeile(int nummer, const std::string& text) {
  std::string datei;
  for (int i = 1; i <= 15; ++i) datei += (i == nummer ? text : "0"s) + "\n";
  return datei;
}

std::vector<std::string> erwartet(int nummer, const std::string& text) {
  std::vector<std::string> zeilen(15, "0");
  zeilen[nummer - 1] = text;
  return zeilen;
}

TEST(FahrerakteLesen, ParsingCases) {
  const std::vector<std::string> beispiel = {"3", "1",    "0", "0", "0", "0", "0",   "0",
                                             "0", "12.5", "0", "0", "0", "0", "0.75"};
  std::string lfNur = kBeispiel;
  for (std::size_t p; (p = lfNur.find('\r')) != std::string::npos;) lfNur.erase(p, 1);
  struct Fall {
    const char* name;
    std::string inhalt;
    std::vector<std::string> zeilen;
  };
  const Fall faelle[] = {
      {"CR LF as written", kBeispiel, beispiel},
      {"LF only", lfNur, beispiel},
      {"CR LF after line 15 too", kBeispiel + "\r\n", beispiel},
      {"more than fifteen lines", kBeispiel + "\r\n77\r\n88", beispiel},
      {"fewer lines",
       "5\r\n6",
       {"5", "6", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-"}},
      {"empty file", "", std::vector<std::string>(15, "-")},
      {"empty and CR-only lines", "\n\r\n" + mitZeile(3, "4").substr(4), erwartet(3, "4")},
      {"999999.9 on an integer line", mitZeile(4, "999999.9"), erwartet(4, "999999")},
      {"1000000 is skipped", mitZeile(4, "1000000"), erwartet(4, "-")},
      {"12.9 gives 12", mitZeile(5, "12.9"), erwartet(5, "12")},
      {"1e3 gives 1 on an integer line", mitZeile(5, "1e3"), erwartet(5, "1")},
      {"1e3 on the revenue line", mitZeile(10, "1e3"), erwartet(10, "1000")},
      {"1e+06 revenue is skipped", mitZeile(10, "1e+06"), erwartet(10, "-")},
      {"123457 revenue", mitZeile(10, "123457"), erwartet(10, "123457")},
      {"NaN is skipped", mitZeile(15, "nan"), erwartet(15, "-")},
      {"infinity is skipped", mitZeile(10, "inf"), erwartet(10, "-")},
      {"revenue below the float range", mitZeile(10, "-1e39"), erwartet(10, "-")},
      {"revenue at the float range's edge", mitZeile(10, "-3e38"), erwartet(10, "-3e+38")},
      {"huge integer", mitZeile(2, "99999999999"), erwartet(2, "-")},
      {"integer below the 32-bit range", mitZeile(2, "-99999999999"), erwartet(2, "-")},
      {"smallest 32-bit integer", mitZeile(2, "-2147483648"), erwartet(2, "-2147483648")},
      {"blanks and a plus sign", mitZeile(6, " \t+42"), erwartet(6, "42")},
      {"text after the digits", mitZeile(6, "-5abc"), erwartet(6, "-5")},
      {"no number at all", mitZeile(6, "abc"), erwartet(6, "0")},
      {"a huge exponent with digits after", mitZeile(7, "5e-99999 "), erwartet(7, "5")},
      {"zero byte ends the number",
       mitZeile(8,
                "12\0"s
                "34"),
       erwartet(8, "12")},
      {"two signs read as 0", mitZeile(10, "--3.4e38"), erwartet(10, "0")},
      {"a sign after the sign", mitZeile(10, "+-1"), erwartet(10, "0")},
      {"hexadecimal as atof reads it", mitZeile(10, "0x1p4"), erwartet(10, "16")},
      {"a sign after 0x", mitZeile(10, "0x-5"), erwartet(10, "0")},
      {"infinity after 0x", mitZeile(10, "0xinf"), erwartet(10, "0")},
  };
  for (const Fall& f : faelle)
    EXPECT_EQ(beschreiben(fahrerakteLesen(f.inhalt)), f.zeilen) << f.name;
}

TEST(FahrerakteLesen, WhatIsWrittenIsReadBack) {
  FahrerakteWerte w{};
  for (int i = 0; i < kFahrerakteZeilen; ++i) w[i] = (i % 2 ? -1 : 1) * (i * 1000 + 7);
  w[9] = 123456.7f;
  w[14] = 0.1f;
  const FahrerakteDatei d = fahrerakteLesen(fahrerakteText(w));
  for (int i = 0; i < kFahrerakteZeilen; ++i) {
    ASSERT_TRUE(d.zeilen[i].has_value()) << i;
    if (kFahrerakte[i].art == Zaehlerart::Int) {
      EXPECT_EQ(d.zeilen[i]->ganz, w[i]) << i;
    }
  }
  EXPECT_EQ(d.zeilen[9]->zahl, 123457.0);
  EXPECT_FLOAT_EQ(static_cast<float>(d.zeilen[14]->zahl), 0.1f);
}

void storeMitBeispiel() {
  D::setHaltestellen(3);
  D::setHaltestellenzuSpaet(1);
  D::setEinnahmen(12.5f);
  D::setFahrstil(0.75f);
}

TEST(FahrerakteSpeichern, WritesTheStoreRecordByteForByte) {
  TempVerzeichnis verzeichnis;
  storeMitBeispiel();
  Memory::getInstance().FahrerakteSpeichern();
  EXPECT_EQ(dateiInhalt(kDatei), kBeispiel);
  EXPECT_EQ(fs::directory_iterator(verzeichnis.pfad())->path().filename(), kDatei)
      << "a temporary file was left behind";
}

TEST(FahrerakteSpeichern, IntegerLinesAreExactOverTheWhole32BitRange) {
  const std::int32_t werte[] = {std::numeric_limits<std::int32_t>::max(),
                                std::numeric_limits<std::int32_t>::min(),
                                16777217,
                                -16777217,
                                16777219,
                                123456789,
                                1000000,
                                -1};
  TempVerzeichnis verzeichnis;
  FahrerakteWerte record{};
  std::string erwartet;
  int n = 0;
  for (int zeile = 0; zeile < kFahrerakteZeilen; ++zeile) {
    const FahrerakteFeld& feld = kFahrerakte[zeile];
    if (zeile > 0) erwartet += "\r\n";
    if (feld.art != Zaehlerart::Int) {
      erwartet += "0";
      continue;
    }
    // The stop count must stay above 0 for the save to happen.
    const std::int32_t wert = zeile == 0 ? werte[0] : werte[n++ % std::size(werte)];
    feld.setInt(wert);
    record[zeile] = wert;
    erwartet += std::to_string(wert);
  }
  D::setEinnahmen(0);
  D::setFahrstil(0);
  EXPECT_EQ(fahrerakteAusStore(), record);
  Memory::getInstance().FahrerakteSpeichern();
  EXPECT_EQ(dateiInhalt(kDatei), erwartet);
}

TEST(FahrerakteSpeichern, NoFileWithoutAStopServed) {
  for (int haltestellen : {0, -1}) {
    TempVerzeichnis verzeichnis;
    D::setHaltestellen(haltestellen);
    Memory::getInstance().FahrerakteSpeichern();
    EXPECT_FALSE(fs::exists(kDatei)) << haltestellen;
    dateiSchreiben(kDatei, "alt");
    Memory::getInstance().FahrerakteSpeichern();
    EXPECT_EQ(dateiInhalt(kDatei), "alt") << haltestellen;
  }
}

}  // namespace
