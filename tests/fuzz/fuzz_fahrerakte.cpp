// The driver record's file: any bytes as the content of "savePlugin.cfg",
// parsed and compared line by line with what the C library's strtod and
// strtoll make of the same line; a record written from values taken from the
// input and read back; and the restore path on a real file with no simulator
// attached, which must leave the file as it was.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "Pruefen.h"
#include "files/Fahrerakte.h"
#include "files/Sicherungspunkt.h"
#include "simulator/Memory.h"

namespace fs = std::filesystem;
using fuzz::gedruckt;
using fuzz::pruefen;

namespace {

constexpr char kDateiname[] = "savePlugin.cfg";

// atof and atoi of one line, from the C library; a line's NUL ends it there.
double referenzZahl(std::string_view zeile) {
  const std::string text(zeile);
  return std::strtod(text.c_str(), nullptr);
}

std::optional<std::int32_t> referenzGanz(std::string_view zeile) {
  const std::string text(zeile);
  errno = 0;
  const long long wert = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE || wert < INT32_MIN || wert > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(wert);
}

bool bitgleich(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

std::string zeilenText(int zeile, std::string_view text) {
  return "line " + std::to_string(zeile + 1) + ": " + std::string(text);
}

// One line against the documented rules and against the C library.
void zeilePruefen(int i, std::string_view text, const std::optional<FahrerakteEintrag>& eintrag) {
  const bool ganz = kFahrerakte[i].art == Zaehlerart::Int;
  const double zahl = referenzZahl(text);
  const std::optional<std::int32_t> atoi = ganz ? referenzGanz(text) : std::nullopt;
  bool gilt = zahl < 1000000.0;
  if (ganz) gilt = gilt && atoi.has_value();
  if (i == 9) gilt = gilt && zahl >= -static_cast<double>(FLT_MAX);
  if (eintrag) {
    pruefen(eintrag->zahl < 1000000.0 && !std::isnan(eintrag->zahl),
            "kept entry is 1000000 or more, or NaN", zeilenText(i, text));
    if (i == 9)
      pruefen(eintrag->zahl >= -static_cast<double>(FLT_MAX), "kept revenue below the float range",
              zeilenText(i, text));
  }
  pruefen(eintrag.has_value() == gilt, "line kept or skipped unlike atof/atoi would have it",
          zeilenText(i, text));
  if (!eintrag) return;
  // The sign of a zero is not compared: "-" and "-x" read as -0, atof's +0.
  pruefen(eintrag->zahl == zahl, "number differs from atof", zeilenText(i, text));
  if (ganz) pruefen(eintrag->ganz == *atoi, "integer differs from atoi", zeilenText(i, text));
}

void lesenPruefen(std::string_view inhalt) {
  const FahrerakteDatei datei = fahrerakteLesen(inhalt);
  int i = 0;
  for (; i < kFahrerakteZeilen && !inhalt.empty(); ++i) {
    const std::size_t lf = inhalt.find('\n');
    zeilePruefen(i, inhalt.substr(0, lf), datei.zeilen[i]);
    inhalt.remove_prefix(lf == std::string_view::npos ? inhalt.size() : lf + 1);
  }
  for (; i < kFahrerakteZeilen; ++i)
    pruefen(!datei.zeilen[i], "entry for a line the file does not have");
}

// Text and parse of a record made from the input.
void rundreisePruefen(FuzzedDataProvider& daten) {
  FahrerakteWerte werte{};
  std::string erwartet;
  for (int i = 0; i < kFahrerakteZeilen; ++i) {
    const bool ganz = kFahrerakte[i].art == Zaehlerart::Int;
    werte[i] =
        ganz ? fuzz::ganzzahl(daten) : (i == 9 ? fuzz::kommazahl(daten) : fuzz::doppelzahl(daten));
    if (i > 0) erwartet += "\r\n";
    erwartet +=
        ganz ? gedruckt("%d", static_cast<std::int32_t>(werte[i])) : gedruckt("%g", werte[i]);
  }
  const std::string text = fahrerakteText(werte);
  pruefen(text == erwartet, "record text is not %d / %g lines joined by CR LF", text);
  const FahrerakteDatei datei = fahrerakteLesen(text);
  for (int i = 0; i < kFahrerakteZeilen; ++i) {
    const bool ganz = kFahrerakte[i].art == Zaehlerart::Int;
    const double gelesen = ganz ? werte[i] : referenzZahl(gedruckt("%g", werte[i]));
    const bool bleibt = gelesen < 1000000.0 && (i != 9 || gelesen >= -static_cast<double>(FLT_MAX));
    pruefen(datei.zeilen[i].has_value() == bleibt, "written line kept or skipped wrongly", text);
    if (!bleibt) continue;
    if (ganz)
      pruefen(datei.zeilen[i]->ganz == static_cast<std::int32_t>(werte[i]),
              "integer did not come back", text);
    else
      pruefen(bitgleich(datei.zeilen[i]->zahl, gelesen), "float did not come back as its %g text",
              text);
  }
}

// The same bytes as the checkpoint "savePlugin.cfg.laufend": one that parses
// is exactly what would be written for it, so nothing damaged is restored.
void sicherungspunktPruefen(std::string_view inhalt) {
  const std::optional<Sicherungspunkt> punkt = sicherungspunktLesen(inhalt);
  if (!punkt) return;
  pruefen(sicherungspunktText(*punkt) == inhalt, "checkpoint taken that is not as written",
          std::string(inhalt));
  pruefen(punkt->simulator.id != 0 && punkt->simulator.id != 0xFFFFFFFFu,
          "checkpoint of no process taken", std::string(inhalt));
}

// A working directory of the fuzzer's own for the restore path, entered
// only around each call so that libFuzzer's relative paths stay valid.
class Arbeitsverzeichnis {
 public:
  Arbeitsverzeichnis() {
    char muster[] = "/tmp/fuzz_fahrerakte.XXXXXX";
    pruefen(::mkdtemp(muster) != nullptr, "no temporary directory");
    pfad_ = muster;
  }
  ~Arbeitsverzeichnis() {
    std::error_code fehler;
    fs::remove_all(pfad_, fehler);
  }
  Arbeitsverzeichnis(const Arbeitsverzeichnis&) = delete;
  Arbeitsverzeichnis& operator=(const Arbeitsverzeichnis&) = delete;
  const fs::path& pfad() const { return pfad_; }

 private:
  fs::path pfad_;
};

Arbeitsverzeichnis* verzeichnis = nullptr;

std::string dateiInhalt(const fs::path& pfad) {
  std::ifstream datei(pfad, std::ios::binary);
  std::ostringstream inhalt;
  inhalt << datei.rdbuf();
  return inhalt.str();
}

void ladenPruefen(std::string_view inhalt) {
  const fs::path datei = verzeichnis->pfad() / kDateiname;
  {
    std::ofstream schreiben(datei, std::ios::binary | std::ios::trunc);
    schreiben.write(inhalt.data(), static_cast<std::streamsize>(inhalt.size()));
    pruefen(static_cast<bool>(schreiben), "could not write the record file");
  }
  const int vorher = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  pruefen(vorher >= 0 && ::chdir(verzeichnis->pfad().c_str()) == 0,
          "could not enter the directory");
  Memory().FahrerakteLaden();
  pruefen(::fchdir(vorher) == 0, "could not go back");
  ::close(vorher);
  pruefen(fs::exists(datei), "record file removed although nothing could be written");
  pruefen(dateiInhalt(datei) == inhalt, "record file changed although nothing could be written");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static Arbeitsverzeichnis arbeitsverzeichnis;
  verzeichnis = &arbeitsverzeichnis;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t laenge) {
  const std::string_view inhalt(reinterpret_cast<const char*>(bytes), laenge);
  lesenPruefen(inhalt);
  sicherungspunktPruefen(inhalt);
  FuzzedDataProvider daten(bytes, laenge);
  rundreisePruefen(daten);
  ladenPruefen(inhalt);
  return 0;
}
