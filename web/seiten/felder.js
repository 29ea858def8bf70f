// What every live value is called, its unit and how it is written: one
// table for the page and the overlay. Keys are JSON paths of /api/state.
"use strict";

const FELDER = {
  "trip.line": { label: "Line", format: "int" },
  "trip.block": { label: "Block", format: "int" },
  "trip.trip": { label: "Trip", format: "int" },
  "trip.timetable": { label: "Timetable", format: "onoff" },
  "position.x": { label: "x", unit: "m", format: "fix1" },
  "position.y": { label: "y", unit: "m", format: "fix1" },
  "position.tile": { label: "Tile", format: "int" },
  "position.zeile45": { label: "Value 45", format: "fix2" },
  "position.zeile47": { label: "Value 47", format: "fix2" },
  "record.stops": { label: "Stops served", format: "int" },
  "record.late": { label: "Late", format: "int" },
  "record.early": { label: "Early", format: "int" },
  "record.distance": { label: "Distance", unit: "m", format: "int" },
  "record.accidents": { label: "Accidents", format: "int" },
  "record.hit_and_run": { label: "Hit and run", format: "int" },
  "record.serious_accidents": { label: "Serious accidents", format: "int" },
  "record.injured_pedestrians": { label: "Injured pedestrians", format: "int" },
  "record.tickets": { label: "Tickets sold", format: "int" },
  "record.takings": { label: "Takings", format: "fix2" },
  "record.comfort1": { label: "Comfort 1", format: "int" },
  "record.comfort2": { label: "Comfort 2", format: "int" },
  "record.ticket_rating1": { label: "Ticket sales 1", format: "int" },
  "record.ticket_rating2": { label: "Ticket sales 2", format: "int" },
  "record.driving_style": { label: "Driving style", unit: "%", format: "fix1" },
  "switches.collisions_off": { label: "Collisions off", format: "onoff" },
  "switches.free_play": { label: "Free play", format: "onoff" },
  "session": { label: "Session", format: "text" },
  "age_ms": { label: "Age", unit: "ms", format: "int" },
  "attached": { label: "Simulator", format: "status" },
};

// The value at a dotted path of the state, or undefined.
function wertBei(zustand, pfad) {
  return pfad.split(".").reduce((teil, name) => (teil == null ? undefined : teil[name]), zustand);
}

// A state older than this counts as stale although the simulator is attached.
const VERALTET_MS = 1000;

// `verbunden`: true while the stream is open, "reconnecting" after it
// failed, false before the first connection.
function statusText(zustand, verbunden) {
  if (verbunden === "reconnecting") return "reconnecting";
  if (!verbunden) return "no connection";
  if (!zustand.attached) return "not attached";
  return zustand.age_ms > VERALTET_MS ? "stale" : "attached";
}

function formatieren(pfad, wert) {
  if (wert === undefined || wert === null) return "–";
  switch ((FELDER[pfad] || {}).format) {
    case "int": return Math.round(wert).toLocaleString("en-US");
    case "fix1": return Number(wert).toFixed(1);
    case "fix2": return Number(wert).toFixed(2);
    case "onoff": return wert ? "on" : "off";
    default: return String(wert);
  }
}

// Writes the state into every element with a data-field attribute.
function felderSchreiben(wurzel, zustand, verbunden) {
  for (const element of wurzel.querySelectorAll("[data-field]")) {
    const pfad = element.dataset.field;
    const text = pfad === "attached" ? statusText(zustand, verbunden)
                                     : formatieren(pfad, wertBei(zustand, pfad));
    if (element.textContent !== text) element.textContent = text;
    if (pfad === "attached") element.dataset.state = text.replace(" ", "-");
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
