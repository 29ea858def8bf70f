// The overlay builder on the live page: which values the overlay shows, in
// which order, with or without their names and in which language; a live
// preview of the overlay and its address to copy into the streaming
// software's browser source.
"use strict";

const bau = {
  reihenfolge: Object.keys(FELDER),
  gewaehlt: new Set(OVERLAY_VORGABE),
};

function bauAdresse() {
  const felder = bau.reihenfolge.filter((pfad) => bau.gewaehlt.has(pfad));
  const teile = [];
  if (felder.length) teile.push("fields=" + felder.join(","));
  if (!document.getElementById("bau-namen").checked) teile.push("labels=0");
  teile.push("lang=" + document.getElementById("bau-sprache").value);
  return location.origin + "/overlay?" + teile.join("&");
}

// The preview runs an overlay of its own (an event stream): only while the
// builder is open.
function bauZeigen() {
  const adresse = bauAdresse();
  document.getElementById("bau-adresse").value = adresse;
  const leer = bau.reihenfolge.every((pfad) => !bau.gewaehlt.has(pfad));
  document.getElementById("bau-meldung").textContent = leer ? t("bau.leer") : "";
  const vorschau = document.getElementById("bau-vorschau");
  const ziel = document.getElementById("baukasten").open ? adresse : "about:blank";
  if (vorschau.getAttribute("src") !== ziel) vorschau.setAttribute("src", ziel);
}

function bauVerschieben(pfad, schritt) {
  const von = bau.reihenfolge.indexOf(pfad);
  const nach = von + schritt;
  if (nach < 0 || nach >= bau.reihenfolge.length) return;
  bau.reihenfolge.splice(von, 1);
  bau.reihenfolge.splice(nach, 0, pfad);
  bauListe();
  // The focus stays on the button that moved the row, so it can be pressed again.
  const knopf = document.querySelector(`#bau-felder [data-feld="${pfad}"][data-schritt="${schritt}"]`);
  (knopf.disabled ? document.querySelector(`#bau-felder input[data-feld="${pfad}"]`) : knopf).focus();
}

function bauKnopf(pfad, schritt, index) {
  const knopf = document.createElement("button");
  knopf.type = "button";
  knopf.className = "klein-knopf";
  knopf.dataset.feld = pfad;
  knopf.dataset.schritt = schritt;
  knopf.textContent = schritt < 0 ? "↑" : "↓";
  knopf.setAttribute("aria-label", t(schritt < 0 ? "bau.hoch" : "bau.runter", { feld: feldName(pfad) }));
  knopf.disabled = index + schritt < 0 || index + schritt >= bau.reihenfolge.length;
  knopf.addEventListener("click", () => bauVerschieben(pfad, schritt));
  return knopf;
}

function bauListe() {
  const liste = document.getElementById("bau-felder");
  liste.replaceChildren(...bau.reihenfolge.map((pfad, index) => {
    const zeile = document.createElement("li");
    const etikett = document.createElement("label");
    const wahl = document.createElement("input");
    wahl.type = "checkbox";
    wahl.dataset.feld = pfad;
    wahl.checked = bau.gewaehlt.has(pfad);
    wahl.addEventListener("change", () => {
      if (wahl.checked) bau.gewaehlt.add(pfad);
      else bau.gewaehlt.delete(pfad);
      bauZeigen();
    });
    etikett.append(wahl, " " + feldName(pfad));
    zeile.append(etikett, bauKnopf(pfad, -1, index), bauKnopf(pfad, 1, index));
    return zeile;
  }));
  bauZeigen();
}

async function bauKopieren() {
  const feld = document.getElementById("bau-adresse");
  const meldung = document.getElementById("bau-meldung");
  try {
    // Only where the page counts as secure (opened as 127.0.0.1 or localhost).
    await navigator.clipboard.writeText(feld.value);
    meldung.textContent = t("bau.kopiert");
    return;
  } catch {
    // Opened under the network address: the older way below.
  }
  feld.focus();
  feld.select();
  meldung.textContent = document.execCommand("copy") ? t("bau.kopiert") : t("bau.markiert");
}

function baukastenAufbauen() {
  document.getElementById("bau-sprache").value = sprache;
  for (const id of ["bau-namen", "bau-sprache"])
    document.getElementById(id).addEventListener("change", bauZeigen);
  document.getElementById("baukasten").addEventListener("toggle", bauZeigen);
  document.getElementById("bau-kopieren").addEventListener("click", bauKopieren);
  addEventListener("sprachwechsel", bauListe);
  bauListe();
}
