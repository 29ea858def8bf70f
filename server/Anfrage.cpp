// Request handling: command words, their actions and the reply formats.
#include <array>
#include <string_view>
#include <thread>

#include "core/Datenmanager.h"
#include "core/Zahlentext.h"
#include "files/Fahrerakte.h"
#include "server/ServerOmsi.h"
#include "simulator/Memory.h"
#include "simulator/Steuerbefehle.h"

void (*ServerOmsi::schlafen)(std::chrono::seconds) = [](std::chrono::seconds dauer) {
  std::this_thread::sleep_for(dauer);
};

namespace {

constexpr char kErfolgreich[] = "Erfolgreich";
constexpr int kHoechstensWarten = 4;

std::string verbinden(std::initializer_list<std::string> teile, std::string_view trenner) {
  std::string text;
  bool erstes = true;
  for (const std::string& teil : teile) {
    if (!erstes) text += trenner;
    text += teil;
    erstes = false;
  }
  return text;
}

std::string koordinaten() {
  Memory::gueltigeAnbindung().positionAktualisieren();
  using D = Datenmanager;
  return verbinden({festText(D::getX()), festText(D::getY()), ganzText(D::getKachel()),
                    festText(D::getZeile45()), festText(D::getZeile47())},
                   "#");
}

std::string fahrerakteAntwort() {
  std::string text;
  for (int zeile = 0; zeile < kFahrerakteZeilen; ++zeile) {
    const FahrerakteFeld& feld = kFahrerakte[zeile];
    if (zeile > 0) text += "####";
    text += feld.art == Zaehlerart::Int ? ganzText(feld.getInt()) : festText(feld.getFloat());
  }
  return text;
}

// The five commands act exactly as the web front's do: one place for both.
template <Steuerbefehl befehl>
std::string steuern() {
  steuerbefehlAusfuehren(befehl, Herkunft::Port4041);
  return kErfolgreich;
}

std::string getTrip() {
  Memory::gueltigeAnbindung().linieAktualisieren();
  using D = Datenmanager;
  return verbinden(
      {ServerOmsi::ConvertInt(D::getLinie()), ServerOmsi::ConvertInt(D::getUmlauf()),
       ServerOmsi::ConvertInt(D::getTrip()), ServerOmsi::ConvertInt(D::getFahrplanaktivInt())},
      "#");
}

struct Befehl {
  std::string_view wort;
  std::string (*ausfuehren)();
};

}  // namespace

std::string ServerOmsi::AnfrageBearbeiten(const std::string& anfrage) {
  // The order decides when a request holds several words.
  static constexpr std::array<Befehl, 8> kBefehle = {{
      {"koordinaten", &koordinaten},
      {"fahrerakte", nullptr},
      {"omsiFokusieren", &steuern<Steuerbefehl::Fokussieren>},
      {"pauseMachen", &steuern<Steuerbefehl::Pausieren>},
      {"entpausieren", &steuern<Steuerbefehl::Fortsetzen>},
      {"kollisionaus", &steuern<Steuerbefehl::KollisionenAus>},
      {"FreiesSpiel", &steuern<Steuerbefehl::FreiesSpiel>},
      {"getTrip", &getTrip},
  }};
  for (const Befehl& befehl : kBefehle) {
    if (anfrage.find(befehl.wort) == std::string::npos) continue;
    if (befehl.ausfuehren != nullptr) return befehl.ausfuehren();
    // The stop count is -1 until the polling loop has read a record.
    for (int gewartet = 0; gewartet < kHoechstensWarten && Datenmanager::getHaltestellen() == -1;
         ++gewartet)
      schlafen(std::chrono::seconds(1));
    return fahrerakteAntwort();
  }
  return std::string();
}

std::string ServerOmsi::ConvertInt(int wert) { return ganzText(wert); }
