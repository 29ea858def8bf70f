#include "core/Hinweise.h"

#include <algorithm>
#include <mutex>

#include "core/Konsole.h"

namespace {

struct Eintrag {
  Hinweisart art;
  const char* code;
  const char* kurzEn;
  const char* kurzDe;
  const char* abschnitt;  // the same heading in both systems' guides
};

constexpr Eintrag kHinweise[] = {
    {Hinweisart::FahrtenbuchPausiert, "logbook_paused", "Logbook paused", "Fahrtenbuch pausiert",
     "notice-logbook-paused"},
    {Hinweisart::FahrtenbuchBelegt, "logbook_locked", "Logbook locked by another program",
     "Fahrtenbuch von anderem Programm gesperrt", "notice-logbook-locked"},
    {Hinweisart::FahrtenbuchNeuer, "logbook_newer_version", "Logbook of a newer version",
     "Fahrtenbuch einer neueren Version", "notice-logbook-of-a-newer-version"},
    {Hinweisart::AkteUebersprungen, "record_lines_skipped", "Record lines skipped",
     "Zeilen der Fahrerakte übersprungen", "notice-record-lines-skipped"},
    {Hinweisart::BefehlsportBelegt, "command_port_unavailable", "Port taken", "Port belegt",
     "notice-port-taken"},
    {Hinweisart::WebportBelegt, "web_port_unavailable", "Port taken", "Port belegt",
     "notice-port-taken"},
    {Hinweisart::FremderName, "foreign_name_refused", "Foreign name refused",
     "Fremder Name abgewiesen", "notice-foreign-name-refused"},
};

const Eintrag& eintrag(Hinweisart art) {
  for (const Eintrag& e : kHinweise)
    if (e.art == art) return e;
  return kHinweise[0];
}

struct Gezeigt {
  Hinweis hinweis;
  std::chrono::steady_clock::time_point ablauf;  // max: until lifted
};

std::mutex sperre;
std::vector<Gezeigt> gezeigt;  // in the table's order

std::string zeile(const Hinweis& h) {
  return "notice: " + hinweisText(h, false) + " (" + hinweisCode(h.art) + ")";
}

// Under the lock: notices whose time has run out go, each with its line.
void abgelaufeneEntfernen(std::chrono::steady_clock::time_point jetzt) {
  for (auto i = gezeigt.begin(); i != gezeigt.end();) {
    if (i->ablauf > jetzt) {
      ++i;
      continue;
    }
    konsolenzeile(std::string("notice: ") + hinweisCode(i->hinweis.art) + " cleared");
    i = gezeigt.erase(i);
  }
}

std::size_t rang(Hinweisart art) { return static_cast<std::size_t>(art); }

std::string port(const Hinweisangaben& a, bool de) {
  std::string text = de ? "Port " + a.ort + " konnte nicht belegt werden (" + a.ursache + "). "
                        : "Port " + a.ort + " could not be bound (" + a.ursache + "). ";
  if (a.halterPid != 0)
    text += de ? "Ihn hält " + a.halter + " (pid " + std::to_string(a.halterPid) +
                     "): dieses Programm beenden, oder die andere Kopie des Servers. "
               : "It is held by " + a.halter + " (pid " + std::to_string(a.halterPid) +
                     "): end that program, or the other copy of the server. ";
  else
    text += de ? "Welches Programm ihn hält, sagt das System nicht: ein anderes Programm oder "
                 "eine andere Kopie des Servers, die beenden. "
               : "The system does not say which program holds it: another program or another "
                 "copy of the server; end it. ";
  return text + (de ? "Der Server versucht es alle 3 Sekunden wieder."
                    : "The server tries again every 3 seconds.");
}

}  // namespace

void hinweisSetzen(Hinweisart art, Hinweisangaben angaben, std::chrono::seconds haelt) {
  const auto jetzt = std::chrono::steady_clock::now();
  const auto ablauf =
      haelt.count() > 0 ? jetzt + haelt : std::chrono::steady_clock::time_point::max();
  const std::lock_guard<std::mutex> halten(sperre);
  abgelaufeneEntfernen(jetzt);
  auto stelle = std::find_if(gezeigt.begin(), gezeigt.end(),
                             [art](const Gezeigt& g) { return rang(g.hinweis.art) >= rang(art); });
  if (stelle != gezeigt.end() && stelle->hinweis.art == art) {
    stelle->ablauf = ablauf;
    if (haelt.count() > 0 || stelle->hinweis.angaben == angaben) return;
    stelle->hinweis.angaben = std::move(angaben);
    konsolenzeile(zeile(stelle->hinweis));
    return;
  }
  stelle = gezeigt.insert(
      stelle, Gezeigt{Hinweis{art, std::move(angaben), std::chrono::system_clock::now()}, ablauf});
  konsolenzeile(zeile(stelle->hinweis));
}

void hinweisAufheben(Hinweisart art) {
  const std::lock_guard<std::mutex> halten(sperre);
  const auto stelle = std::find_if(gezeigt.begin(), gezeigt.end(),
                                   [art](const Gezeigt& g) { return g.hinweis.art == art; });
  if (stelle == gezeigt.end()) return;
  gezeigt.erase(stelle);
  konsolenzeile(std::string("notice: ") + hinweisCode(art) + " cleared");
}

std::vector<Hinweis> hinweise() {
  const std::lock_guard<std::mutex> halten(sperre);
  if (gezeigt.empty()) return {};
  abgelaufeneEntfernen(std::chrono::steady_clock::now());
  std::vector<Hinweis> liste;
  liste.reserve(gezeigt.size());
  for (const Gezeigt& g : gezeigt) liste.push_back(g.hinweis);
  return liste;
}

std::optional<Hinweisangaben> hinweisAngaben(Hinweisart art) {
  for (const Hinweis& h : hinweise())
    if (h.art == art) return h.angaben;
  return std::nullopt;
}

const char* hinweisCode(Hinweisart art) { return eintrag(art).code; }

std::string hinweisKurz(const Hinweis& h, bool de) {
  const Eintrag& e = eintrag(h.art);
  std::string kurz = de ? e.kurzDe : e.kurzEn;
  if (h.art == Hinweisart::BefehlsportBelegt || h.art == Hinweisart::WebportBelegt)
    kurz = (de ? "Port " : "Port ") + h.angaben.ort + (de ? " belegt" : " taken");
  return kurz;
}

const char* hinweisAnker(Hinweisart art) { return eintrag(art).abschnitt; }

std::vector<Hinweisart> alleHinweisarten() {
  std::vector<Hinweisart> arten;
  for (const Eintrag& e : kHinweise) arten.push_back(e.art);
  return arten;
}

std::string hinweisText(const Hinweis& h, bool de) {
  const Hinweisangaben& a = h.angaben;
  switch (h.art) {
    case Hinweisart::FahrtenbuchPausiert:
      return de ? "Das Fahrtenbuch pausiert: " + a.ort + " kann nicht geschrieben werden (" +
                      a.ursache +
                      "). Was gefahren wird, bleibt im Speicher und wird geschrieben, sobald es "
                      "geht: Platz auf dem Datenträger schaffen, oder dem Server das Schreiben in "
                      "seinem Ordner erlauben."
                : "The logbook is paused: " + a.ort + " cannot be written (" + a.ursache +
                      "). What is driven is kept in memory and written once it can be: free space "
                      "on the disk, or let the server write in its folder.";
    case Hinweisart::FahrtenbuchBelegt:
      return de ? "Ein anderes Programm hält " + a.ort +
                      " gesperrt (ein Datenbankprogramm, eine Sicherung, ein Cloud-Ordner). Es "
                      "schließen; das Fahrtenbuch versucht es jede Sekunde wieder und verliert "
                      "nichts."
                : "Another program holds " + a.ort +
                      " locked (a database viewer, a backup, a cloud folder). Close it; the "
                      "logbook tries again every second and loses nothing.";
    case Hinweisart::FahrtenbuchNeuer:
      return de ? a.ort + " stammt von einer neueren Version des Servers (" + a.ursache +
                      "); diese zeigt es nur und schreibt nichts hinein. Den Server "
                      "aktualisieren, oder die Datei beiseitelegen, um ein neues zu beginnen."
                : a.ort + " was written by a newer version of the server (" + a.ursache +
                      "); this one only shows it and writes nothing. Update the server, or move "
                      "the file away to start a new one.";
    case Hinweisart::AkteUebersprungen:
      if (a.ort.empty())
        return de ? "Beim Wiederherstellen der Fahrerakte wurden Zeilen übersprungen (" +
                        a.ursache +
                        "); das Spiel behielt dafür seine Werte. Die Datei konnte nicht "
                        "beiseitegelegt werden: den Ordner beschreibbar machen."
                  : "Lines of the driver record were skipped on restore (" + a.ursache +
                        "); the game kept its own values for them. The file could not be kept "
                        "aside: make the folder writable.";
      return de ? "Beim Wiederherstellen der Fahrerakte wurden Zeilen übersprungen (" + a.ursache +
                      "); das Spiel behielt dafür seine Werte. Die Datei liegt als " + a.ort +
                      ": die Zeilen prüfen, dann die Datei löschen."
                : "Lines of the driver record were skipped on restore (" + a.ursache +
                      "); the game kept its own values for them. The file is kept as " + a.ort +
                      ": check those lines, then delete the file.";
    case Hinweisart::BefehlsportBelegt:
    case Hinweisart::WebportBelegt:
      return port(a, de);
    case Hinweisart::FremderName:
      return de ? "Anfragen unter dem Namen \"" + a.ort +
                      "\" wurden abgewiesen: der Server antwortet nur unter den Namen und "
                      "Adressen dieses Rechners, damit keine fremde Website ihn über den Browser "
                      "erreicht. Die Seite unter der Adresse dieses Rechners öffnen."
                : "Requests under the name \"" + a.ort +
                      "\" were refused: the server answers only under this computer's own names "
                      "and addresses, so that no other web site reaches it through the browser. "
                      "Open the page under this computer's address.";
  }
  return {};
}
