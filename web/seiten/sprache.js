// The pages' languages, German and English: every text of every page, once
// per language, in the one table TEXTE; which language a page speaks; and
// numbers and times written the way that language writes them. JSON keys and
// the data-field paths stay English whatever the page speaks.
//
// The language: ?lang=de|en in the page's address (the overlay builder adds
// it), else the one chosen on the page and remembered on the device, else
// the first of the browser's languages that is German or English, else
// English.
//
// In the HTML, an element with data-text="key" gets the text as its
// content; data-text-label, data-text-title and data-text-alt set its
// aria-label, title and alt. {name} in a text is filled from the values
// given to t().
"use strict";

const TEXTE = {
  de: {
    "seite.titel": "Omsi 2 Begleiter",
    "overlay.titel": "Omsi 2 Overlay",
    "sprache.wahl": "Sprache",
    "status.attached": "verbunden",
    "status.not-attached": "nicht verbunden",
    "status.stale": "veraltet",
    "status.reconnecting": "verbinde neu",
    "status.no-connection": "keine Verbindung",
    "wert.an": "an",
    "wert.aus": "aus",
    "karte.fahrt": "Fahrt",
    "karte.befehle": "Simulator",
    "karte.akte": "Fahrerakte",
    "karte.spur": "Strecke",
    "karte.spur.dauer": "letzte 5 Minuten",
    "karte.einnahmen": "Einnahmen der Schicht",
    "karte.einnahmen.seit": "seit {zeit}",
    "bild.spur": "Gefahrene Strecke des Busses",
    "bild.einnahmen": "Einnahmen im Verlauf der Schicht",
    "befehl.pause": "Pause",
    "befehl.resume": "Weiter",
    "befehl.collisions-off": "Kollisionen aus",
    "befehl.free-play": "Freies Spiel",
    "befehl.focus": "Fenster nach vorn",
    "befehl.gesendet": "{befehl}: gesendet",
    "befehl.abgelehnt": "{befehl}: abgelehnt ({status})",
    "befehl.keine-verbindung": "{befehl}: keine Verbindung",
    "befehl.abgebrochen": "{befehl}: abgebrochen",
    "frage.collisions-off": "Die Kollisionen bleiben aus, bis Omsi neu gestartet wird.",
    "frage.collisions-off.ja": "Kollisionen ausschalten",
    "frage.free-play": "Das freie Spiel bleibt an, bis Omsi neu gestartet wird.",
    "frage.free-play.ja": "Freies Spiel einschalten",
    "frage.nein": "Abbrechen",
    "fuss.sitzung": "Sitzung",
    "fuss.werte": "Werte",
    "fuss.ms-alt": "ms alt",
    "fuss.overlay": "Overlay für Streams",
    "anbindung.hilfe": "Was tun?",
    "fuss.diagnose": "Diagnose",
    "diagnose.titel": "Diagnose",
    "diagnose.zurueck": "Live-Seite",
    "diagnose.hinweis": "Alles, was ein Fehlerbericht braucht. Kopieren und in den Bericht einfügen.",
    "diagnose.kopieren": "Alles kopieren",
    "diagnose.kopiert": "Kopiert.",
    "diagnose.markiert": "Markiert: mit Strg+C kopieren.",
    "diagnose.fehler": "Der Server antwortet nicht.",
    "handy.titel": "Auf dem Handy öffnen",
    "handy.scannen": "Code mit der Kamera des Handys scannen (im selben Netz wie dieser PC):",
    "handy.code": "QR-Code für {adresse}",
    "handy.keine": "Dieser PC hat keine Netzwerkadresse außer der eigenen (127.0.0.1): Ein Handy erreicht ihn erst, wenn er mit einem Netz verbunden ist (WLAN oder Kabel).",
    "handy.fehler": "Die Adressen dieses PCs sind gerade nicht zu lesen.",
    "abgewiesen.text": "Unter dem Namen „{name}“ gibt dieser PC keine Werte heraus und nimmt keine Befehle an (Schutz vor fremden Webseiten). Öffne die Seite unter seiner Adresse:",
    "handy.startbild": "Auf dem Handy legt „Zum Startbildschirm hinzufügen“ im Browsermenü das Bus-Symbol der Seite auf den Startbildschirm.",
    "hinweis.titel": "Das Handy erreicht die Seite nicht?",
    "hinweis.netz": "Handy und PC sind im selben Netz (dasselbe WLAN, nicht mobile Daten).",
    "hinweis.firewall": "Die Firewall lässt omsi-server in privaten Netzen zu (Windows fragt beim ersten Start; unter Linux TCP 4042 öffnen).",
    "hinweis.oeffentlich": "Unter Windows ist das Heimnetz als „Privat“ eingestuft, nicht als „Öffentlich“.",
    "hinweis.mehr": "Mehr dazu:",
    "hinweis.windows": "Anleitung für Windows",
    "hinweis.linux": "Anleitung für Linux",
    "bau.titel": "Overlay bauen",
    "bau.felder": "Werte und ihre Reihenfolge",
    "bau.hoch": "{feld} nach oben",
    "bau.runter": "{feld} nach unten",
    "bau.namen": "Namen zeigen",
    "bau.sprache": "Sprache des Overlays",
    "bau.vorschau": "Vorschau",
    "bau.vorschau.titel": "Vorschau des Overlays",
    "bau.adresse": "Adresse für die Browserquelle",
    "bau.kopieren": "Adresse kopieren",
    "bau.kopiert": "Adresse kopiert.",
    "bau.markiert": "Adresse markiert: mit Strg+C kopieren.",
    "bau.leer": "Kein Wert gewählt: das Overlay zeigt seine Vorgabe.",
    "feld.trip.line": "Linie",
    "feld.trip.block": "Umlauf",
    "feld.trip.trip": "Fahrt",
    "feld.trip.timetable": "Fahrplan",
    "feld.position.x": "x",
    "feld.position.y": "y",
    "feld.position.tile": "Kachel",
    "feld.position.zeile45": "Wert 45",
    "feld.position.zeile47": "Wert 47",
    "feld.record.stops": "Haltestellen bedient",
    "feld.record.late": "Verspätet",
    "feld.record.early": "Zu früh",
    "feld.record.distance": "Strecke",
    "feld.record.accidents": "Unfälle",
    "feld.record.hit_and_run": "Fahrerflucht",
    "feld.record.serious_accidents": "Schwere Unfälle",
    "feld.record.injured_pedestrians": "Verletzte Fußgänger",
    "feld.record.tickets": "Fahrscheine verkauft",
    "feld.record.takings": "Einnahmen",
    "feld.record.comfort1": "Fahrgastkomfort 1",
    "feld.record.comfort2": "Fahrgastkomfort 2",
    "feld.record.ticket_rating1": "Fahrscheinverkauf 1",
    "feld.record.ticket_rating2": "Fahrscheinverkauf 2",
    "feld.record.driving_style": "Fahrstil",
    "feld.switches.collisions_off": "Kollisionen aus",
    "feld.switches.free_play": "Freies Spiel",
    "feld.session": "Sitzung",
    "feld.age_ms": "Alter",
    "feld.attached": "Simulator",
    // The logbook page.
    "seite.fahrtenbuch": "Fahrtenbuch",
    "buch.titel": "Fahrtenbuch",
    "buch.live": "Live-Seite",
    "buch.jetzt": "Jetzt unterwegs",
    "buch.keine-fahrt": "Gerade wird keine Fahrt gefahren.",
    "buch.seit": "Seit",
    "buch.filter": "Angezeigte Fahrten",
    "buch.von": "Von",
    "buch.bis": "Bis",
    "buch.linie": "Linie",
    "buch.umlauf": "Umlauf",
    "buch.fahrt": "Fahrt",
    "buch.zeigen": "Anzeigen",
    "buch.alle": "Alle Fahrten",
    "buch.csv": "CSV herunterladen",
    "buch.linien": "Je Linie",
    "buch.linien.beschreibung": "Summen je Linie der angezeigten Fahrten",
    "buch.tage": "Je Tag",
    "buch.einnahmen-je-tag": "Einnahmen je Tag",
    "buch.puenktlichkeit-je-tag": "Pünktlichkeit je Tag",
    "buch.fahrten": "Fahrten",
    "buch.fahrten.beschreibung": "Fahrten, neueste zuerst",
    "buch.neuer": "Neuere",
    "buch.aelter": "Ältere",
    "buch.details": "Details",
    "buch.ereignisse": "Ereignisse",
    "buch.keine-ereignisse": "Keine Ereignisse auf dieser Fahrt.",
    "buch.keine-fahrten": "Keine Fahrten in diesem Zeitraum.",
    "buch.schliessen": "Schließen",
    "buch.beginn": "Beginn",
    "buch.ende": "Ende",
    "buch.schluss": "Schluss",
    "buch.offen": "wird gefahren",
    "buch.anzahl": "Fahrten",
    "buch.haltestellen": "Haltestellen bedient",
    "buch.verspaetet": "Verspätet",
    "buch.zu-frueh": "Zu früh",
    "buch.puenktlichkeit": "Pünktlichkeit",
    "buch.verspaetet-je-fahrt": "Verspätete Halte je Fahrt",
    "buch.strecke": "Strecke",
    "buch.einnahmen": "Einnahmen",
    "buch.einnahmen-je-km": "Einnahmen je km",
    "buch.unfaelle": "Unfälle",
    "buch.fahrscheine": "Fahrscheine verkauft",
    "buch.fahrplan": "Fahrplan",
    "buch.startkachel": "Startkachel",
    "buch.zielkachel": "Zielkachel",
    "buch.seite": "Fahrten {von}–{bis} von {gesamt}",
    "buch.bild.leer": "Keine Fahrten in diesem Zeitraum.",
    "buch.bild.inhalt": "{titel}: {tage} Tage, höchstens {hoechstens} am {tag}",
    "buch.nicht-lesbar": "Das Fahrtenbuch ist gerade nicht zu lesen",
    "buch.einheit.distance": "km",
    "buch.einheit.punctuality": "%",
    "buch.zustand.writing": "schreibt",
    "buch.zustand.locked": "von einem anderen Programm gesperrt",
    "buch.zustand.paused": "angehalten: die Datei lässt sich nicht schreiben",
    "buch.zustand.read_only": "nur lesen: Datei einer neueren Version",
    "buch.zustand.off": "aus",
    "buch.grund.changed": "Fahrt gewechselt",
    "buch.grund.new_drive": "neu begonnen",
    "buch.grund.session_ended": "Simulator beendet",
    "buch.grund.server_ended": "Server beendet",
    "buch.grund.unexpected": "unerwartet beendet",
    "buch.art.accident": "Unfall",
    "buch.art.hit_and_run": "Fahrerflucht",
    "buch.art.serious_accident": "Schwerer Unfall",
    "buch.art.injured_pedestrian": "Verletzter Fußgänger",
    "buch.art.pause": "Pause",
    "buch.art.resume": "Weiter",
    "buch.art.collisions_off": "Kollisionen aus",
    "buch.art.free_play": "Freies Spiel",
    "buch.art.focus": "Fenster nach vorn",
    "buch.quelle.port_4041": "Port 4041",
    "buch.quelle.web": "Webseite",
    "buch.quelle.nc_file": "Datei „nc“",
    "buch.halte-csv": "Halte als CSV herunterladen",
    "buch.wo-spaet": "Wo es sich verspätet",
    "buch.wo-spaet.kurz": "Wo verspätet?",
    "buch.wo-spaet.beschreibung": "Haltestellen der Linie nach Ort zusammengefasst, die am häufigsten verspäteten zuerst",
    "buch.wo-spaet.hinweis": "Aus {fahrten} Fahrten; Halte derselben Kachel im Umkreis von {radius} m gelten als eine Haltestelle.",
    "buch.wo-spaet.zu-wenige": "Zu wenige Fahrten für eine Rangfolge: {fahrten} Fahrten mit Halten, nötig sind mindestens {mindestens}.",
    "buch.kachel": "Kachel",
    "buch.bedient": "Bedient",
    "buch.anteil-spaet": "Anteil verspätet",
    "buch.spur": "Strecke der Fahrt",
    "buch.spur.inhalt": "Strecke der Fahrt: {punkte} Punkte auf {kacheln} Kacheln, {halte} Halte, davon {spaet} verspätet",
    "buch.keine-spur": "Für diese Fahrt ist keine Strecke aufgezeichnet.",
    "buch.puenktlich": "Pünktlich",
    "buch.unfall": "Unfall",
    "buch.halte": "Halte",
    "buch.halte.beschreibung": "Die Halte der Fahrt, älteste zuerst",
    "buch.keine-halte": "Auf dieser Fahrt wurde keine Haltestelle bedient.",
    "buch.zeit": "Zeit",
    "buch.verspaetet-bisher": "Verspätet bisher",
    "buch.abstand": "Abstand",
  },
  en: {
    "seite.titel": "Omsi 2 companion",
    "overlay.titel": "Omsi 2 overlay",
    "sprache.wahl": "Language",
    "status.attached": "attached",
    "status.not-attached": "not attached",
    "status.stale": "stale",
    "status.reconnecting": "reconnecting",
    "status.no-connection": "no connection",
    "wert.an": "on",
    "wert.aus": "off",
    "karte.fahrt": "Trip",
    "karte.befehle": "Simulator",
    "karte.akte": "Driver record",
    "karte.spur": "Track",
    "karte.spur.dauer": "last 5 minutes",
    "karte.einnahmen": "Takings over the shift",
    "karte.einnahmen.seit": "since {zeit}",
    "bild.spur": "Track of the bus",
    "bild.einnahmen": "Takings over time",
    "befehl.pause": "Pause",
    "befehl.resume": "Resume",
    "befehl.collisions-off": "Collisions off",
    "befehl.free-play": "Free play",
    "befehl.focus": "Window to front",
    "befehl.gesendet": "{befehl}: sent",
    "befehl.abgelehnt": "{befehl}: refused ({status})",
    "befehl.keine-verbindung": "{befehl}: no connection",
    "befehl.abgebrochen": "{befehl}: cancelled",
    "frage.collisions-off": "Collisions stay off until Omsi is restarted.",
    "frage.collisions-off.ja": "Switch collisions off",
    "frage.free-play": "Free play stays on until Omsi is restarted.",
    "frage.free-play.ja": "Switch free play on",
    "frage.nein": "Cancel",
    "fuss.sitzung": "Session",
    "fuss.werte": "values",
    "fuss.ms-alt": "ms old",
    "fuss.overlay": "overlay for streaming",
    "anbindung.hilfe": "What to do",
    "fuss.diagnose": "Diagnosis",
    "diagnose.titel": "Diagnosis",
    "diagnose.zurueck": "Live page",
    "diagnose.hinweis": "Everything a bug report needs. Copy it and paste it into the report.",
    "diagnose.kopieren": "Copy all",
    "diagnose.kopiert": "Copied.",
    "diagnose.markiert": "Selected: copy it with Ctrl+C.",
    "diagnose.fehler": "The server does not answer.",
    "handy.titel": "Open on a phone",
    "handy.scannen": "Scan the code with the phone's camera (in the same network as this PC):",
    "handy.code": "QR code for {adresse}",
    "handy.keine": "This PC has no network address but its own (127.0.0.1): a phone can reach it only once it is connected to a network (WiFi or cable).",
    "handy.fehler": "This PC's addresses cannot be read just now.",
    "abgewiesen.text": "Under the name “{name}” this PC gives out no values and takes no commands (a guard against other web sites). Open the page under its address:",
    "handy.startbild": "On the phone, \u201cAdd to Home screen\u201d in the browser's menu puts the page's bus icon on the home screen.",
    "hinweis.titel": "The phone cannot reach the page?",
    "hinweis.netz": "The phone and the PC are in the same network (the same WiFi, not mobile data).",
    "hinweis.firewall": "The firewall lets omsi-server in on private networks (Windows asks at the first start; on Linux open TCP 4042).",
    "hinweis.oeffentlich": "On Windows the home network is marked Private, not Public.",
    "hinweis.mehr": "More:",
    "hinweis.windows": "Windows guide",
    "hinweis.linux": "Linux guide",
    "bau.titel": "Build an overlay",
    "bau.felder": "Values and their order",
    "bau.hoch": "Move {feld} up",
    "bau.runter": "Move {feld} down",
    "bau.namen": "Show labels",
    "bau.sprache": "Language of the overlay",
    "bau.vorschau": "Preview",
    "bau.vorschau.titel": "Preview of the overlay",
    "bau.adresse": "Address for the browser source",
    "bau.kopieren": "Copy address",
    "bau.kopiert": "Address copied.",
    "bau.markiert": "Address selected: copy it with Ctrl+C.",
    "bau.leer": "No value chosen: the overlay shows its default.",
    "feld.trip.line": "Line",
    "feld.trip.block": "Block",
    "feld.trip.trip": "Trip",
    "feld.trip.timetable": "Timetable",
    "feld.position.x": "x",
    "feld.position.y": "y",
    "feld.position.tile": "Tile",
    "feld.position.zeile45": "Value 45",
    "feld.position.zeile47": "Value 47",
    "feld.record.stops": "Stops served",
    "feld.record.late": "Late",
    "feld.record.early": "Early",
    "feld.record.distance": "Distance",
    "feld.record.accidents": "Accidents",
    "feld.record.hit_and_run": "Hit and run",
    "feld.record.serious_accidents": "Serious accidents",
    "feld.record.injured_pedestrians": "Injured pedestrians",
    "feld.record.tickets": "Tickets sold",
    "feld.record.takings": "Takings",
    "feld.record.comfort1": "Comfort 1",
    "feld.record.comfort2": "Comfort 2",
    "feld.record.ticket_rating1": "Ticket sales 1",
    "feld.record.ticket_rating2": "Ticket sales 2",
    "feld.record.driving_style": "Driving style",
    "feld.switches.collisions_off": "Collisions off",
    "feld.switches.free_play": "Free play",
    "feld.session": "Session",
    "feld.age_ms": "Age",
    "feld.attached": "Simulator",
    // The logbook page.
    "seite.fahrtenbuch": "Logbook",
    "buch.titel": "Logbook",
    "buch.live": "Live page",
    "buch.jetzt": "Driving now",
    "buch.keine-fahrt": "No trip is being driven.",
    "buch.seit": "Since",
    "buch.filter": "Trips to show",
    "buch.von": "From",
    "buch.bis": "To",
    "buch.linie": "Line",
    "buch.umlauf": "Block",
    "buch.fahrt": "Trip",
    "buch.zeigen": "Show",
    "buch.alle": "All trips",
    "buch.csv": "Download CSV",
    "buch.linien": "Per line",
    "buch.linien.beschreibung": "Sums per line of the trips shown",
    "buch.tage": "Per day",
    "buch.einnahmen-je-tag": "Takings per day",
    "buch.puenktlichkeit-je-tag": "Punctuality per day",
    "buch.fahrten": "Trips",
    "buch.fahrten.beschreibung": "Trips, newest first",
    "buch.neuer": "Newer",
    "buch.aelter": "Older",
    "buch.details": "Details",
    "buch.ereignisse": "Events",
    "buch.keine-ereignisse": "No events on this trip.",
    "buch.keine-fahrten": "No trips in this range.",
    "buch.schliessen": "Close",
    "buch.beginn": "Started",
    "buch.ende": "Ended",
    "buch.schluss": "End",
    "buch.offen": "being driven",
    "buch.anzahl": "Trips",
    "buch.haltestellen": "Stops served",
    "buch.verspaetet": "Late",
    "buch.zu-frueh": "Early",
    "buch.puenktlichkeit": "Punctuality",
    "buch.verspaetet-je-fahrt": "Late stops per trip",
    "buch.strecke": "Distance",
    "buch.einnahmen": "Takings",
    "buch.einnahmen-je-km": "Takings per km",
    "buch.unfaelle": "Accidents",
    "buch.fahrscheine": "Tickets sold",
    "buch.fahrplan": "Timetable",
    "buch.startkachel": "Start tile",
    "buch.zielkachel": "End tile",
    "buch.seite": "Trips {von}–{bis} of {gesamt}",
    "buch.bild.leer": "No trips in this range.",
    "buch.bild.inhalt": "{titel}: {tage} days, highest {hoechstens} on {tag}",
    "buch.nicht-lesbar": "The logbook cannot be read now",
    "buch.einheit.distance": "km",
    "buch.einheit.punctuality": "%",
    "buch.zustand.writing": "writing",
    "buch.zustand.locked": "locked by another program",
    "buch.zustand.paused": "paused: the file cannot be written",
    "buch.zustand.read_only": "read only: a newer version's file",
    "buch.zustand.off": "off",
    "buch.grund.changed": "trip changed",
    "buch.grund.new_drive": "new drive",
    "buch.grund.session_ended": "simulator closed",
    "buch.grund.server_ended": "server ended",
    "buch.grund.unexpected": "ended unexpectedly",
    "buch.art.accident": "Accident",
    "buch.art.hit_and_run": "Hit and run",
    "buch.art.serious_accident": "Serious accident",
    "buch.art.injured_pedestrian": "Injured pedestrian",
    "buch.art.pause": "Pause",
    "buch.art.resume": "Resume",
    "buch.art.collisions_off": "Collisions off",
    "buch.art.free_play": "Free play",
    "buch.art.focus": "Window to front",
    "buch.quelle.port_4041": "port 4041",
    "buch.quelle.web": "web page",
    "buch.quelle.nc_file": "file “nc”",
    "buch.halte-csv": "Download stops CSV",
    "buch.wo-spaet": "Where it runs late",
    "buch.wo-spaet.kurz": "Where late?",
    "buch.wo-spaet.beschreibung": "Stops of the line grouped by place, the most often late first",
    "buch.wo-spaet.hinweis": "From {fahrten} trips; stops on the same tile within {radius} m count as one stop.",
    "buch.wo-spaet.zu-wenige": "Too few trips to rank its stops: {fahrten} trips with stops, at least {mindestens} needed.",
    "buch.kachel": "Tile",
    "buch.bedient": "Served",
    "buch.anteil-spaet": "Late share",
    "buch.spur": "Track",
    "buch.spur.inhalt": "Track: {punkte} points on {kacheln} tiles, {halte} stops, {spaet} of them late",
    "buch.keine-spur": "No track was recorded for this trip.",
    "buch.puenktlich": "On time",
    "buch.unfall": "Accident",
    "buch.halte": "Stops",
    "buch.halte.beschreibung": "The trip's stops, oldest first",
    "buch.keine-halte": "No stop was served on this trip.",
    "buch.zeit": "Time",
    "buch.verspaetet-bisher": "Late so far",
    "buch.abstand": "Gap",
  },
};

const SPRACHEN = Object.keys(TEXTE);
const SPRACHE_GEMERKT = "omsi-sprache";

function gemerkteSprache() {
  try {
    return localStorage.getItem(SPRACHE_GEMERKT);
  } catch {
    return null;  // storage refused (a private window, an overlay's browser)
  }
}

function spracheErmitteln() {
  const imAdresse = new URLSearchParams(location.search).get("lang");
  if (SPRACHEN.includes(imAdresse)) return imAdresse;
  const gemerkt = gemerkteSprache();
  if (SPRACHEN.includes(gemerkt)) return gemerkt;
  for (const angabe of navigator.languages || [navigator.language]) {
    const haupt = String(angabe).toLowerCase().split("-")[0];
    if (SPRACHEN.includes(haupt)) return haupt;
  }
  return "en";
}

let sprache = spracheErmitteln();

// The browser's own variant of the language when it has one (de-AT, en-GB),
// else the language's most common: the format of numbers and times.
function gebiet() {
  for (const angabe of navigator.languages || []) {
    if (String(angabe).toLowerCase().split("-")[0] === sprache) return angabe;
  }
  return sprache === "de" ? "de-DE" : "en-US";
}

function t(schluessel, werte = {}) {
  const text = TEXTE[sprache][schluessel] ?? TEXTE.en[schluessel] ?? schluessel;
  return text.replace(/\{(\w+)\}/g, (_, name) => (name in werte ? String(werte[name]) : ""));
}

const zahlFormate = new Map();
// `wert` with exactly `stellen` decimals and the language's separators:
// 1.234,5 in German, 1,234.5 in English.
function zahl(wert, stellen = 0) {
  const schluessel = gebiet() + stellen;
  if (!zahlFormate.has(schluessel)) {
    zahlFormate.set(schluessel, new Intl.NumberFormat(gebiet(), {
      minimumFractionDigits: stellen, maximumFractionDigits: stellen,
    }));
  }
  return zahlFormate.get(schluessel).format(wert);
}

// The time of day of `datum` in hours and minutes: 24-hour in German.
function uhrzeit(datum) {
  return new Intl.DateTimeFormat(gebiet(), { hour: "numeric", minute: "2-digit" }).format(datum);
}

// The day and the time of `datum` (local time): 13.12.2026, 15:04 in
// German, 12/13/2026, 3:04 PM in English.
function datumUhrzeit(datum) {
  return new Intl.DateTimeFormat(gebiet(), { dateStyle: "short", timeStyle: "short" }).format(datum);
}

// A calendar day given as YYYY-MM-DD, written the language's way.
function kalendertag(text) {
  const [jahr, monat, tagImMonat] = String(text).split("-").map(Number);
  return new Intl.DateTimeFormat(gebiet(), { dateStyle: "short" })
    .format(new Date(jahr, monat - 1, tagImMonat));
}

// Writes the texts of the current language into `wurzel` and below.
function texteAnwenden(wurzel = document) {
  if (wurzel === document) {
    document.documentElement.lang = sprache;
    const titel = document.querySelector("title[data-text]");
    if (titel) document.title = t(titel.dataset.text);
  }
  for (const element of wurzel.querySelectorAll("[data-text]")) element.textContent = t(element.dataset.text);
  for (const [merkmal, ziel] of [["textLabel", "aria-label"], ["textTitle", "title"], ["textAlt", "alt"]]) {
    const auswahl = "[data-" + merkmal.replace(/[A-Z]/g, (b) => "-" + b.toLowerCase()) + "]";
    for (const element of wurzel.querySelectorAll(auswahl)) element.setAttribute(ziel, t(element.dataset[merkmal]));
  }
}

// Switches the page to `neu`, remembers it on this device and tells the
// page's parts (event "sprachwechsel") to write what they write themselves.
function spracheSetzen(neu) {
  if (!SPRACHEN.includes(neu)) return;
  sprache = neu;
  try {
    localStorage.setItem(SPRACHE_GEMERKT, neu);
  } catch {
    // Not remembered; the page speaks it all the same.
  }
  texteAnwenden();
  dispatchEvent(new Event("sprachwechsel"));
}

// A <select> of the languages, set to the current one and switching on change.
function sprachwahlVerbinden(auswahl) {
  auswahl.value = sprache;
  auswahl.addEventListener("change", () => spracheSetzen(auswahl.value));
}
