// Any bytes as one request through the request handling, against a store
// filled with values taken from the same bytes. No simulator runs and no
// display is reachable, so the store is all a reply can show: every reply
// must be exactly what the first command word of the request asks for.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "Pruefen.h"
#include "core/Datenmanager.h"
#include "server/ServerOmsi.h"

using D = Datenmanager;
using fuzz::gedruckt;
using fuzz::pruefen;

// "fahrerakte" waits for a stop count other than -1; this fuzzer never sets
// -1, so any wait at all is a fault.
struct ServerOmsiTestzugang {
  static void schlafenVerbieten() {
    ServerOmsi::schlafen = [](std::chrono::seconds) {
      fuzz::verstoss("fahrerakte waited although the stop count is known");
    };
  }
};

namespace {

// What the fuzzer stored, to compare the reply and the store with.
struct Stand {
  std::int32_t akteGanz[15] = {};
  float akteKomma[15] = {};
  float x = 0, y = 0, zeile45 = 0, zeile47 = 0;
  std::int32_t kachel = 0;
  std::int32_t sollPausieren = 0;
  bool kollisionAus = false, freiesSpiel = false;
};

// The record in reply order, each field through its own setter.
struct AkteSetzer {
  void (*ganz)(std::int32_t);
  void (*komma)(float);
};
const AkteSetzer kAkte[15] = {{&D::setHaltestellen, nullptr},
                              {&D::setHaltestellenzuSpaet, nullptr},
                              {&D::setHaltestellenzuFrueh, nullptr},
                              {&D::setGefahreneStrecke, nullptr},
                              {&D::setUnfaelle, nullptr},
                              {&D::setFahrerflucht, nullptr},
                              {&D::setSchwereUnfaelle, nullptr},
                              {&D::setVerletzteFussgaenger, nullptr},
                              {&D::setTicketsVerkauft, nullptr},
                              {nullptr, &D::setEinnahmen},
                              {&D::setFahrgastkomfort1, nullptr},
                              {&D::setFahrgastkomfort2, nullptr},
                              {&D::setFahrscheinverkaufBewertung1, nullptr},
                              {&D::setFahrscheinverkaufBewertung2, nullptr},
                              {nullptr, &D::setFahrstil}};

Stand speichern(FuzzedDataProvider& daten) {
  Stand s;
  for (int i = 0; i < 15; ++i) {
    if (kAkte[i].ganz != nullptr) {
      s.akteGanz[i] = fuzz::ganzzahl(daten);
      if (i == 0 && s.akteGanz[i] == -1) s.akteGanz[i] = -2;  // -1 means "wait"
      kAkte[i].ganz(s.akteGanz[i]);
    } else {
      s.akteKomma[i] = fuzz::kommazahl(daten);
      kAkte[i].komma(s.akteKomma[i]);
    }
  }
  s.x = fuzz::kommazahl(daten);
  s.y = fuzz::kommazahl(daten);
  s.zeile45 = fuzz::kommazahl(daten);
  s.zeile47 = fuzz::kommazahl(daten);
  s.kachel = fuzz::ganzzahl(daten);
  s.sollPausieren = fuzz::ganzzahl(daten);
  s.kollisionAus = daten.ConsumeBool();
  s.freiesSpiel = daten.ConsumeBool();
  D::setX(s.x);
  D::setY(s.y);
  D::setZeile45(s.zeile45);
  D::setZeile47(s.zeile47);
  D::setKachel(s.kachel);
  D::setSollPausieren(s.sollPausieren);
  D::setKollisionAus(s.kollisionAus);
  D::setFreiesSpiel(s.freiesSpiel);
  D::setLinie(fuzz::ganzzahl(daten));
  D::setUmlauf(fuzz::ganzzahl(daten));
  D::setTrip(fuzz::ganzzahl(daten));
  D::setFahrplanaktivInt(fuzz::ganzzahl(daten));
  return s;
}

std::vector<std::string> teilen(const std::string& text, std::string_view trenner) {
  std::vector<std::string> teile;
  std::size_t anfang = 0;
  for (std::size_t pos; (pos = text.find(trenner, anfang)) != std::string::npos;
       anfang = pos + trenner.size())
    teile.push_back(text.substr(anfang, pos - anfang));
  teile.push_back(text.substr(anfang));
  return teile;
}

bool ziffern(std::string_view t) {
  if (t.empty()) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  return true;
}

// "%d": an optional minus and digits without leading zeros.
bool ganzForm(std::string_view t) {
  if (!t.empty() && t.front() == '-') t.remove_prefix(1);
  return ziffern(t) && (t.size() == 1 || t.front() != '0');
}

// "%f": digits, a point, six decimals; or printf's NaN and infinity.
bool festForm(std::string_view t) {
  if (t == "nan" || t == "-nan" || t == "inf" || t == "-inf") return true;
  if (!t.empty() && t.front() == '-') t.remove_prefix(1);
  const std::size_t punkt = t.find('.');
  return punkt != std::string_view::npos && ziffern(t.substr(0, punkt)) && t.size() - punkt == 7 &&
         ziffern(t.substr(punkt + 1));
}

void festFeld(const std::string& feld, float wert, const std::string& antwort) {
  pruefen(festForm(feld), "float field not in the %f form", antwort);
  pruefen(feld == gedruckt("%f", static_cast<double>(wert)), "float field is not the stored value",
          antwort);
}

void ganzFeld(const std::string& feld, std::int32_t wert, const std::string& antwort) {
  pruefen(ganzForm(feld), "int field not in the %d form", antwort);
  pruefen(feld == gedruckt("%d", wert), "int field is not the stored value", antwort);
}

bool gleich(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

void koordinatenPruefen(const std::string& antwort, const Stand& s) {
  const auto felder = teilen(antwort, "#");
  pruefen(felder.size() == 5, "koordinaten: not 5 fields", antwort);
  festFeld(felder[0], s.x, antwort);
  festFeld(felder[1], s.y, antwort);
  ganzFeld(felder[2], s.kachel, antwort);
  festFeld(felder[3], s.zeile45, antwort);
  festFeld(felder[4], s.zeile47, antwort);
  pruefen(gleich(D::getX(), s.x) && gleich(D::getY(), s.y) && D::getKachel() == s.kachel &&
              gleich(D::getZeile45(), s.zeile45) && gleich(D::getZeile47(), s.zeile47),
          "koordinaten changed the store without a simulator");
}

void fahreraktePruefen(const std::string& antwort, const Stand& s) {
  const auto felder = teilen(antwort, "####");
  pruefen(felder.size() == 15, "fahrerakte: not 15 fields", antwort);
  for (int i = 0; i < 15; ++i) {
    if (kAkte[i].ganz != nullptr)
      ganzFeld(felder[i], s.akteGanz[i], antwort);
    else
      festFeld(felder[i], s.akteKomma[i], antwort);
  }
}

void getTripPruefen(const std::string& antwort) {
  const auto felder = teilen(antwort, "#");
  pruefen(felder.size() == 4, "getTrip: not 4 fields", antwort);
  const std::int32_t gespeichert[] = {D::getLinie(), D::getUmlauf(), D::getTrip(),
                                      D::getFahrplanaktivInt()};
  for (int i = 0; i < 4; ++i) ganzFeld(felder[i], gespeichert[i], antwort);
}

// The control flags after the request: changed only by the command that
// sets them.
void steuerungPruefen(std::string_view befehl, const Stand& s) {
  std::int32_t pause = s.sollPausieren;
  bool kollision = s.kollisionAus, frei = s.freiesSpiel;
  if (befehl == "pauseMachen") pause = 1;
  if (befehl == "entpausieren") pause = 0;
  if (befehl == "kollisionaus") kollision = true;
  if (befehl == "FreiesSpiel") frei = true;
  pruefen(D::isSollPausieren() == pause, "pause request not as the command left it");
  pruefen(D::isKollisionAus() == kollision, "collision flag not as the command left it");
  pruefen(D::isFreiesSpiel() == frei, "free-play flag not as the command left it");
}

// The command words in the order in which they win.
constexpr std::string_view kBefehle[] = {"koordinaten", "fahrerakte",   "omsiFokusieren",
                                         "pauseMachen", "entpausieren", "kollisionaus",
                                         "FreiesSpiel", "getTrip"};

std::string_view ersterBefehl(const std::string& anfrage) {
  for (std::string_view wort : kBefehle)
    if (anfrage.find(wort) != std::string::npos) return wort;
  return {};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // No window can be found, so nothing is attached and no key is pressed.
  unsetenv("DISPLAY");
  ServerOmsiTestzugang::schlafenVerbieten();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t laenge) {
  FuzzedDataProvider daten(bytes, laenge);
  const Stand stand = speichern(daten);
  const std::string anfrage(reinterpret_cast<const char*>(bytes), laenge);
  const std::string antwort = ServerOmsi::AnfrageBearbeiten(anfrage);
  const std::string_view befehl = ersterBefehl(anfrage);

  pruefen(antwort.empty() == befehl.empty(),
          "reply empty although a command word was sent, or the reverse", antwort);
  if (befehl == "koordinaten")
    koordinatenPruefen(antwort, stand);
  else if (befehl == "fahrerakte")
    fahreraktePruefen(antwort, stand);
  else if (befehl == "getTrip")
    getTripPruefen(antwort);
  else if (!befehl.empty())
    pruefen(antwort == "Erfolgreich", "command reply is not Erfolgreich", antwort);
  steuerungPruefen(befehl, stand);
  return 0;
}
