// The overlay for streaming software: the fields named in ?fields=, large,
// on a transparent background, their names (unless ?labels=0) and numbers
// in the language of ?lang= (see web/seiten/sprache.js).
"use strict";

function gewaehlteFelder() {
  const parameter = new URLSearchParams(location.search);
  const liste = (parameter.get("fields") || "").split(",").map((f) => f.trim()).filter((f) => f);
  return { felder: liste.length ? liste : OVERLAY_VORGABE, namen: parameter.get("labels") !== "0" };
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
      name.textContent = feldName(pfad);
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

texteAnwenden();
aufbauen();
let zustand = { attached: false };
let verbunden = false;
function zeigen() {
  felderSchreiben(document, zustand, verbunden);
  document.body.dataset.state = statusSchluessel(zustand, verbunden);
}
stromOeffnen((neu) => {
  zustand = neu;
  zeigen();
}, (offen) => {
  verbunden = offen;
  zeigen();
});
