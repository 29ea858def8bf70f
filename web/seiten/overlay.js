// The overlay for streaming software: the fields named in ?fields=, large,
// on a transparent background.
"use strict";

const VORGABE = ["trip.line", "trip.trip", "record.stops", "record.distance", "record.takings"];

function gewaehlteFelder() {
  const parameter = new URLSearchParams(location.search);
  const liste = (parameter.get("fields") || "").split(",").map((f) => f.trim()).filter((f) => f);
  return { felder: liste.length ? liste : VORGABE, namen: parameter.get("labels") !== "0" };
}

function aufbauen() {
  const { felder, namen } = gewaehlteFelder();
  const wurzel = document.getElementById("felder");
  for (const pfad of felder) {
    const zeile = document.createElement("div");
    zeile.className = "feld";
    if (namen) {
      const name = document.createElement("span");
      name.className = "name";
      name.textContent = (FELDER[pfad] || { label: pfad }).label;
      zeile.append(name);
    }
    const wert = document.createElement("span");
    wert.className = "wert";
    wert.dataset.field = pfad;
    wert.textContent = "–";
    zeile.append(wert);
    const einheit = (FELDER[pfad] || {}).unit;
    if (einheit) {
      const e = document.createElement("span");
      e.className = "einheit";
      e.textContent = einheit;
      zeile.append(e);
    }
    wurzel.append(zeile);
  }
}

aufbauen();
let zustand = { attached: false };
let verbunden = false;
stromOeffnen((neu) => {
  zustand = neu;
  felderSchreiben(document, zustand, verbunden);
  document.body.dataset.state = statusText(zustand, verbunden).replace(" ", "-");
}, (offen) => {
  verbunden = offen;
  felderSchreiben(document, zustand, verbunden);
  document.body.dataset.state = statusText(zustand, verbunden).replace(" ", "-");
});
