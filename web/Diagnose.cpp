#include "web/Diagnose.h"

#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <system_error>

#include "core/Konsole.h"
#include "core/Ports.h"
#include "fahrtenbuch/Fahrtenbuch.h"
#include "files/Fahrerakteablage.h"
#include "files/Sicherungsablage.h"
#include "platform/Netz.h"
#include "platform/Zugriff.h"
#include "simulator/Anbindungsstatus.h"
#include "web/Fahrtenbuchrouten.h"
#include "web/JsonText.h"
#include "web/Routen.h"
#include "web/Zustand.h"

namespace {

std::mutex sperre;
std::string programm = "unknown";

std::int64_t epochMs(std::chrono::system_clock::time_point zeit) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(zeit.time_since_epoch()).count();
}

// A file of the working folder: its full path for this machine, its name
// for another device.
std::string ort(const std::filesystem::path& ordner, const char* datei, bool voll) {
  return voll ? (ordner / datei).string() : std::string(datei);
}

nlohmann::ordered_json verlauf() {
  nlohmann::ordered_json liste = nlohmann::ordered_json::array();
  for (const Anbindungswechsel& w : Anbindungsstatus::verlauf())
    liste.push_back({{"since", epochMs(w.seit)},
                     {"reason", grundCode(w.befund.grund)},
                     {"text", grundText(w.befund, false)}});
  return liste;
}

// A port: bound, or why not and who holds it; `sonst` is its number while
// it has not been tried (the web port a request came through is bound).
nlohmann::ordered_json port(Portrolle rolle, int sonst) {
  const Portlage lage = portlage(rolle);
  nlohmann::ordered_json p;
  p["port"] = lage.port != 0 ? lage.port : sonst;
  p["state"] = lage.port == 0 ? "not_tried" : lage.gebunden ? "bound" : "not_bound";
  p["error"] =
      lage.fehler.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(lage.fehler);
  p["holder"] = lage.inhaberPid == 0
                    ? nlohmann::ordered_json(nullptr)
                    : nlohmann::ordered_json{{"pid", lage.inhaberPid}, {"program", lage.inhaber}};
  return p;
}

// The last console lines, with their time. Only for this machine: a line
// may name a folder (which may hold the user's name), and another device
// sees none of them.
nlohmann::ordered_json konsole(bool voll) {
  if (!voll) return nullptr;
  nlohmann::ordered_json liste = nlohmann::ordered_json::array();
  for (const Konsolenzeile& z : letzteKonsolenzeilen())
    liste.push_back({{"time", epochMs(z.zeit)}, {"line", z.text}});
  return liste;
}

}  // namespace

void programmAngabenSetzen(std::string angaben) {
  const std::lock_guard<std::mutex> halten(sperre);
  programm = std::move(angaben);
}

Antwort diagnoseAntwort(const Anfrage& anfrage, Verteiler&) {
  const bool voll = anfrage.vonDiesemRechner;
  std::error_code fehler;
  const std::filesystem::path ordner = std::filesystem::current_path(fehler);
  nlohmann::ordered_json d;
  {
    const std::lock_guard<std::mutex> halten(sperre);
    d["program"] = programm;
  }
  d["system"] = plattform::betriebssystem();
  d["this_device"] = voll;
  d["working_folder"] =
      voll && !fehler ? nlohmann::ordered_json(ordner.string()) : nlohmann::ordered_json(nullptr);
  d["files"] = {{"record", ort(ordner, Fahrerakteablage::kDatei, voll && !fehler)},
                {"checkpoint", ort(ordner, Sicherungsablage::kDatei, voll && !fehler)},
                {"logbook", ort(ordner, Fahrtenbuch::kDatei, voll && !fehler)}};
  d["ports"] = {{"commands", port(Portrolle::Befehle, 4041)},
                {"web", port(Portrolle::Web, anfrage.lokalerPort)}};
  d["addresses"] = plattform::lokaleAdressen();
  const Anbindung anbindung = Anbindungsstatus::lesen();
  d["attachment"] = anbindungLesen(anbindung.befund, anbindung.seit);
  d["attachment_history"] = verlauf();
  const Fahrtenbuch::Stand buch = Fahrtenbuch::stand();
  d["logbook"] = {{"state", fahrtenbuchLageText(buch.lage)},
                  {"cause", buch.ursache.empty() ? nlohmann::ordered_json(nullptr)
                                                 : nlohmann::ordered_json(buch.ursache)}};
  d["notices"] = hinweiseLesen();
  d["console"] = konsole(voll);
  return jsonAntwort(jsonText(d));
}
