// The live page: fields, plots and commands, fed by the event stream.
"use strict";

const SPUR_DAUER_MS = 5 * 60 * 1000;
const spur = [];       // {x, y, tile, t}
const einnahmen = [];  // {t, wert}
let zustand = null;
let verbunden = false;

function akteAufbauen() {
  const liste = document.getElementById("akte");
  for (const [pfad, feld] of Object.entries(FELDER)) {
    if (!pfad.startsWith("record.")) continue;
    const zeile = document.createElement("div");
    const name = document.createElement("dt");
    name.dataset.text = "feld." + pfad;
    name.textContent = feldName(pfad);
    const wert = document.createElement("dd");
    const zahl = document.createElement("span");
    zahl.dataset.field = pfad;
    zahl.textContent = "–";
    wert.append(zahl);
    if (feld.unit) wert.append(" " + feld.unit);
    zeile.append(name, wert);
    liste.append(zeile);
  }
}

// Maps values in [min, max] onto [rand, laenge - rand].
function skala(min, max, laenge, rand) {
  const spanne = Math.max(max - min, 1e-9);
  return (wert) => rand + ((wert - min) / spanne) * (laenge - 2 * rand);
}

function spurZeichnen() {
  const { g, breite, hoehe } = leinwand(document.getElementById("spur"));
  if (spur.length === 0) return;
  const xs = spur.map((p) => p.x), ys = spur.map((p) => p.y);
  let minX = Math.min(...xs), maxX = Math.max(...xs), minY = Math.min(...ys), maxY = Math.max(...ys);
  // The same scale on both axes, so the track keeps its shape.
  const spanne = Math.max(maxX - minX, maxY - minY, 20);
  const mitteX = (minX + maxX) / 2, mitteY = (minY + maxY) / 2;
  const seite = Math.min(breite, hoehe) - 24;
  const fx = (x) => breite / 2 + ((x - mitteX) / spanne) * seite;
  const fy = (y) => hoehe / 2 - ((y - mitteY) / spanne) * seite;
  const letzter = spur[spur.length - 1];
  g.lineWidth = 3;
  g.lineJoin = "round";
  g.strokeStyle = getComputedStyle(document.body).getPropertyValue("--spur");
  // Coordinates count within a tile: the pieces on earlier tiles are drawn
  // faintly, the current tile's piece in full.
  for (const aktuell of [false, true]) {
    g.globalAlpha = aktuell ? 1 : 0.3;
    g.beginPath();
    spur.forEach((p, i) => {
      if ((p.tile === letzter.tile) !== aktuell) return;
      if (i === 0 || p.tile !== spur[i - 1].tile) g.moveTo(fx(p.x), fy(p.y));
      else g.lineTo(fx(p.x), fy(p.y));
    });
    g.stroke();
  }
  g.globalAlpha = 1;
  g.fillStyle = getComputedStyle(document.body).getPropertyValue("--akzent");
  g.beginPath();
  g.arc(fx(letzter.x), fy(letzter.y), 6, 0, 2 * Math.PI);
  g.fill();
}

function einnahmenZeichnen() {
  const { g, breite, hoehe } = leinwand(document.getElementById("einnahmen"));
  if (einnahmen.length === 0) return;
  const t0 = einnahmen[0].t, t1 = Math.max(einnahmen[einnahmen.length - 1].t, t0 + 60000);
  const max = Math.max(...einnahmen.map((p) => p.wert), 1);
  const fx = skala(t0, t1, breite, 12), fy = (w) => hoehe - skala(0, max, hoehe, 16)(w);
  g.strokeStyle = getComputedStyle(document.body).getPropertyValue("--linie");
  g.lineWidth = 1;
  g.beginPath();
  g.moveTo(12, hoehe - 16);
  g.lineTo(breite - 12, hoehe - 16);
  g.stroke();
  g.strokeStyle = getComputedStyle(document.body).getPropertyValue("--akzent");
  g.lineWidth = 3;
  g.beginPath();
  einnahmen.forEach((p, i) => (i === 0 ? g.moveTo(fx(p.t), fy(p.wert)) : g.lineTo(fx(p.t), fy(p.wert))));
  g.stroke();
  g.fillStyle = getComputedStyle(document.body).getPropertyValue("--text");
  g.font = "14px system-ui, sans-serif";
  g.fillText(formatieren("record.takings", max), 16, 20);
  const seit = document.getElementById("einnahmen-seit");
  const text = t("karte.einnahmen.seit", { zeit: uhrzeit(new Date(einnahmen[0].t)) });
  if (seit.textContent !== text) seit.textContent = text;
}

function merken(neu) {
  const t = Date.now();
  if (!neu.attached) return;
  // A value not read yet (null) is no point of the track or the takings.
  const p = neu.position;
  if (p) {
    const letzter = spur[spur.length - 1];
    if (!letzter || letzter.x !== p.x || letzter.y !== p.y || letzter.tile !== p.tile)
      spur.push({ x: p.x, y: p.y, tile: p.tile, t });
    while (spur.length && spur[0].t < t - SPUR_DAUER_MS) spur.shift();
  }
  if (neu.record) {
    const letzte = einnahmen[einnahmen.length - 1];
    if (!letzte || letzte.wert !== neu.record.takings) einnahmen.push({ t, wert: neu.record.takings });
  }
}

// The server's reason for not reading the game, in the page's language,
// with the guide's section that says what to do; nothing while it reads.
function anbindungZeigen() {
  const kasten = document.getElementById("anbindung");
  const a = zustand && zustand.attachment;
  kasten.hidden = !a || a.reason === "reading";
  if (kasten.hidden) return;
  kasten.dataset.reason = a.reason;
  document.getElementById("anbindung-text").textContent = a.text[sprache] ?? a.text.en;
  const hilfe = document.getElementById("anbindung-hilfe");
  hilfe.hidden = !a.help;
  if (a.help) hilfe.href = a.help;
}

// The server's notices in the page's language, each with the guide's
// section; drawn anew only when they or the language changed, so that a
// link keeps its focus while events come.
let hinweiseGezeigt = "";
function hinweiseZeigen() {
  const hinweise = (zustand && zustand.notices) || [];
  const schluessel = JSON.stringify([sprache, hinweise]);
  if (schluessel === hinweiseGezeigt) return;
  hinweiseGezeigt = schluessel;
  document.getElementById("hinweise").hidden = hinweise.length === 0;
  document.getElementById("hinweise-liste").replaceChildren(...hinweise.map((h) => {
    const eintrag = document.createElement("li");
    eintrag.dataset.code = h.code;
    const text = document.createElement("span");
    text.textContent = h.text[sprache] ?? h.text.en;
    const hilfe = document.createElement("a");
    hilfe.href = h.help;
    hilfe.textContent = t("anbindung.hilfe");
    eintrag.append(text, hilfe);
    return eintrag;
  }));
}

function zeigen() {
  if (zustand) felderSchreiben(document, zustand, verbunden);
  else felderSchreiben(document, { attached: false }, verbunden);
  anbindungZeigen();
  hinweiseZeigen();
  // The last values stay in view, dimmed, until the stream is back.
  document.body.dataset.verbindung = verbunden === true ? "offen" : "getrennt";
}

let zeichnenGeplant = false;
function zeichnen() {
  if (zeichnenGeplant) return;
  zeichnenGeplant = true;
  requestAnimationFrame(() => {
    zeichnenGeplant = false;
    spurZeichnen();
    einnahmenZeichnen();
  });
}

async function befehlSenden(knopf) {
  const meldung = document.getElementById("meldung");
  const befehl = knopf.textContent;
  knopf.disabled = true;
  try {
    const antwort = await fetch("/api/" + knopf.dataset.command, { method: "POST" });
    meldung.textContent = antwort.ok ? t("befehl.gesendet", { befehl })
                                     : t("befehl.abgelehnt", { befehl, status: antwort.status });
  } catch (fehler) {
    meldung.textContent = t("befehl.keine-verbindung", { befehl });
  } finally {
    knopf.disabled = false;
  }
}

// Collisions off and free play last until the simulator is restarted: they
// are asked about once more; the others act at the first tap.
function befehlGeben(knopf) {
  if (!("confirm" in knopf.dataset)) return befehlSenden(knopf);
  const dialog = document.getElementById("bestaetigen");
  document.getElementById("frage").textContent = t("frage." + knopf.dataset.command);
  document.getElementById("ja").textContent = t("frage." + knopf.dataset.command + ".ja");
  dialog.returnValue = "";
  dialog.onclose = () => {
    if (dialog.returnValue === "ja") befehlSenden(knopf);
    else document.getElementById("meldung").textContent = t("befehl.abgebrochen", { befehl: knopf.textContent });
    knopf.focus();
  };
  dialog.showModal();
}

// What /api/info said last, for a change of language.
let info = null;

function codesZeigen() {
  const codes = document.getElementById("codes");
  if (!info) {
    const fehler = document.createElement("p");
    fehler.textContent = t("handy.fehler");
    codes.replaceChildren(fehler);
    return;
  }
  document.getElementById("scannen").hidden = info.addresses.length === 0;
  if (!info.addresses.length) {
    const keine = document.createElement("p");
    keine.textContent = t("handy.keine");
    codes.replaceChildren(keine);
    return;
  }
  codes.replaceChildren(...info.addresses.map((adresse) => {
    const url = "http://" + adresse + ":" + info.port + "/";
    const figur = document.createElement("figure");
    const bild = document.createElement("img");
    bild.src = "/api/qr?address=" + encodeURIComponent(adresse);
    bild.alt = t("handy.code", { adresse: url });
    bild.dataset.address = adresse;
    const link = document.createElement("a");
    link.href = link.textContent = url;
    const unter = document.createElement("figcaption");
    unter.append(link);
    figur.append(bild, unter);
    return figur;
  }));
}

function abgewiesenZeigen(adresse) {
  const karte = document.getElementById("abgewiesen");
  karte.hidden = !adresse;
  if (!adresse) return;
  document.getElementById("abgewiesen-text").textContent =
    t("abgewiesen.text", { name: location.hostname });
  const link = document.getElementById("abgewiesen-adresse");
  link.href = link.textContent = adresse;
}

// On the PC the page shows how to reach it from a phone, and until a phone
// (or any other device) has opened it, what to check when it cannot.
// Asked again when the stream comes back and when the page is looked at
// again, never on a timer.
async function erreichbarkeitZeigen() {
  try {
    const antwort = await fetch("/api/info");
    // Under a name the server does not take as its own: says why, and
    // where the page works (the address its QR code shows).
    abgewiesenZeigen(antwort.status === 403 ? antwort.headers.get("X-Working-Address") : null);
    info = antwort.ok ? await antwort.json() : null;
  } catch (fehler) {
    info = null;
  }
  const aufDemRechner = !info || info.this_device;
  document.getElementById("erreichen").hidden = !aufDemRechner;
  document.getElementById("hinweis").hidden = !aufDemRechner || !info || info.other_device_seen;
  if (aufDemRechner) codesZeigen();
}

texteAnwenden();
akteAufbauen();
zeigen();
for (const knopf of document.querySelectorAll("button[data-command]"))
  knopf.addEventListener("click", () => befehlGeben(knopf));
sprachwahlVerbinden(document.getElementById("sprache"));
addEventListener("sprachwechsel", () => {
  if (!document.getElementById("abgewiesen").hidden)
    abgewiesenZeigen(document.getElementById("abgewiesen-adresse").href);
  zeigen();
  zeichnen();
  if (info) codesZeigen();
});
addEventListener("resize", zeichnen);
document.addEventListener("visibilitychange", () => {
  if (document.visibilityState === "visible") erreichbarkeitZeigen();
});
baukastenAufbauen();
erreichbarkeitZeigen();
stromOeffnen((neu) => {
  zustand = neu;
  merken(neu);
  zeigen();
  zeichnen();
}, (offen) => {
  if (offen === true && verbunden !== true && verbunden !== false) erreichbarkeitZeigen();
  verbunden = offen;
  zeigen();
});
