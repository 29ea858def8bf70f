// Every live value, its unit and how it is written: one table for the page,
// the overlay and the overlay builder. Keys are JSON paths of /api/state;
// the names are texts of web/seiten/sprache.js ("feld." and the path).
"use strict";

const FELDER = {
  "trip.line": { format: "int" },
  "trip.block": { format: "int" },
  "trip.trip": { format: "int" },
  "trip.timetable": { format: "onoff" },
  "position.x": { unit: "m", format: "fix1" },
  "position.y": { unit: "m", format: "fix1" },
  "position.tile": { format: "int" },
  "position.zeile45": { format: "fix2" },
  "position.zeile47": { format: "fix2" },
  "record.stops": { format: "int" },
  "record.late": { format: "int" },
  "record.early": { format: "int" },
  "record.distance": { unit: "m", format: "int" },
  "record.accidents": { format: "int" },
  "record.hit_and_run": { format: "int" },
  "record.serious_accidents": { format: "int" },
  "record.injured_pedestrians": { format: "int" },
  "record.tickets": { format: "int" },
  "record.takings": { format: "fix2" },
  "record.comfort1": { format: "int" },
  "record.comfort2": { format: "int" },
  "record.ticket_rating1": { format: "int" },
  "record.ticket_rating2": { format: "int" },
  "record.driving_style": { unit: "%", format: "fix1" },
  "switches.collisions_off": { format: "onoff" },
  "switches.free_play": { format: "onoff" },
  "session": { format: "text" },
  "age_ms": { format: "int" },
  "attached": { format: "status" },
};

// What the overlay shows when its address names no fields.
const OVERLAY_VORGABE = ["trip.line", "trip.trip", "record.stops", "record.distance", "record.takings"];

// A field's name in the page's language (web/seiten/sprache.js); an
// unknown path is its own name.
function feldName(pfad) {
  return FELDER[pfad] ? t("feld." + pfad) : pfad;
}

// The value at a dotted path of the state, or undefined.
function wertBei(zustand, pfad) {
  return pfad.split(".").reduce((teil, name) => (teil == null ? undefined : teil[name]), zustand);
}

// A state older than this counts as stale although the simulator is attached.
const VERALTET_MS = 1000;

// What the status shows, as a key of its own ("attached", "not-attached",
// "stale", "reconnecting", "no-connection"), whatever the language:
// `verbunden` is true while the stream is open, "reconnecting" after it
// failed, false before the first connection.
function statusSchluessel(zustand, verbunden) {
  if (verbunden === "reconnecting") return "reconnecting";
  if (!verbunden) return "no-connection";
  if (!zustand.attached) return "not-attached";
  return zustand.age_ms > VERALTET_MS ? "stale" : "attached";
}

function formatieren(pfad, wert) {
  if (wert === undefined || wert === null) return "–";
  switch ((FELDER[pfad] || {}).format) {
    case "int": return zahl(Math.round(wert));
    case "fix1": return zahl(Number(wert), 1);
    case "fix2": return zahl(Number(wert), 2);
    case "onoff": return t(wert ? "wert.an" : "wert.aus");
    default: return String(wert);
  }
}

// Writes the state into every element with a data-field attribute.
function felderSchreiben(wurzel, zustand, verbunden) {
  for (const element of wurzel.querySelectorAll("[data-field]")) {
    const pfad = element.dataset.field;
    const status = pfad === "attached" ? statusSchluessel(zustand, verbunden) : null;
    const text = status ? t("status." + status) : formatieren(pfad, wertBei(zustand, pfad));
    if (element.textContent !== text) element.textContent = text;
    if (status) element.dataset.state = status;
  }
}

// The pause before the next attempt after `versuch` failed ones: doubling
// from 1 s up to 30 s, each drawn from its upper half, so that pages that
// lost the server together do not all come back at the same moment.
function rueckzug(versuch) {
  const grenze = Math.min(30000, 1000 * 2 ** versuch);
  return grenze / 2 + Math.random() * (grenze / 2);
}

// Opens the event stream; `neu(zustand)` for every state, `verbindung(x)`
// when the connection comes (true) or goes ("reconnecting"). EventSource
// tries again by itself only after a network error, never after an answer
// such as 503 (all streams taken): every failure closes it here and a new
// one is opened after the back-off.
function stromOeffnen(neu, verbindung) {
  let versuch = 0;
  const oeffnen = () => {
    const quelle = new EventSource("/api/events");
    quelle.onopen = () => {
      versuch = 0;
      verbindung(true);
    };
    quelle.onmessage = (ereignis) => neu(JSON.parse(ereignis.data));
    quelle.onerror = () => {
      quelle.close();
      verbindung("reconnecting");
      setTimeout(oeffnen, rueckzug(versuch++));
    };
  };
  oeffnen();
}

// A canvas made ready to draw on in CSS pixels, sharp at the screen's pixel
// density, and cleared: its 2D context and its size.
function leinwand(canvas) {
  const dichte = window.devicePixelRatio || 1;
  const breite = canvas.clientWidth, hoehe = canvas.clientHeight;
  if (canvas.width !== Math.round(breite * dichte) || canvas.height !== Math.round(hoehe * dichte)) {
    canvas.width = Math.round(breite * dichte);
    canvas.height = Math.round(hoehe * dichte);
  }
  const g = canvas.getContext("2d");
  g.setTransform(dichte, 0, 0, dichte, 0, 0);
  g.clearRect(0, 0, breite, hoehe);
  return { g, breite, hoehe };
}
