// The logbook page: the trips as a table with filters and paging (on an
// upright phone a card per trip), sums per line and where a line runs late,
// plots per day, one trip's detail with its track, stops and events, and
// the trip being driven now, which grows with the live event stream. Every value sits
// in an element whose data-field names it (and data-value holds it raw).
// Texts, numbers and times in the page's language (sprache.js).
"use strict";

const SEITE = 50;
// The running counts a trip's differences hold.
const LAUFEND = ["stops", "late", "early", "distance", "accidents", "hit_and_run",
  "serious_accidents", "injured_pedestrians", "tickets", "takings"];

const seite = { filter: new URLSearchParams(location.search), ab: 0, gesamt: 0 };
let laufende = null;  // /api/logbook/current's trip
let live = null;      // the newest state of the event stream
let laufendeGeholt = 0;

// A name from one of the logbook's lists of texts (states, reasons, kinds,
// sources), or the raw value where the list has none.
function benannt(liste, wert) {
  const schluessel = `buch.${liste}.${wert}`;
  const text = t(schluessel);
  return text === schluessel ? String(wert) : text;
}

const zeitText = (utc) => datumUhrzeit(new Date(utc));

// A value as the page shows it, by the last name of its path.
function formatiert(schluessel, wert) {
  if (wert === undefined || wert === null) return "–";
  switch (schluessel) {
    case "distance": return zahl(wert / 1000, 1);
    case "takings": case "takings_per_km": return zahl(wert, 2);
    case "late_per_trip": return zahl(wert, 2);
    case "punctuality": return zahl(wert * 100, 1);
    case "started": case "ended": case "time": return zeitText(wert);
    case "end_reason": return benannt("grund", wert);
    case "timetable": return t(wert ? "wert.an" : "wert.aus");
    case "kind": return benannt("art", wert);
    case "source": return benannt("quelle", wert);
    case "state": return benannt("zustand", wert);
    default: return typeof wert === "number" ? zahl(Math.round(wert)) : String(wert);
  }
}

function feldSetzen(element, wert) {
  const pfad = element.dataset.field;
  const text = formatiert(pfad.slice(pfad.lastIndexOf(".") + 1), wert);
  if (element.textContent !== text) element.textContent = text;
  element.dataset.value = wert === undefined ? "" : JSON.stringify(wert);
}

// Writes `objekt` into every element under `wurzel` whose data-field starts
// with `vorsilbe` and a dot.
function felderFuellen(wurzel, vorsilbe, objekt) {
  for (const element of wurzel.querySelectorAll(`[data-field^="${vorsilbe}."]`))
    feldSetzen(element, wertBei(objekt, element.dataset.field.slice(vorsilbe.length + 1)));
}

function zelle(zeile, pfad, wert, vorsilbe = "trip") {
  const td = document.createElement("td");
  td.dataset.field = `${vorsilbe}.${pfad}`;
  feldSetzen(td, wert);
  zeile.append(td);
}

function meldung(text) {
  document.getElementById("meldung").textContent = text;
}

async function holen(pfad, parameter) {
  const antwort = await fetch(pfad + (parameter && parameter.toString() ? "?" + parameter : ""));
  if (!antwort.ok) {
    const fehler = await antwort.json().catch(() => ({}));
    throw new Error(fehler.error || String(antwort.status));
  }
  return antwort.json();
}

// What a trip's card on a phone names each value by; those without one are
// left to the detail.
const KARTE = {
  "trip.started": () => t("buch.beginn"),
  "trip.line": () => t("buch.linie"),
  "trip.trip": () => t("buch.fahrt"),
  "trip.differences.late": () => t("buch.verspaetet"),
  "trip.differences.distance": () => `${t("buch.strecke")} (${t("buch.einheit.distance")})`,
  "trip.differences.takings": () => t("buch.einnahmen"),
};

function karteBeschriften(zeile) {
  for (const td of zeile.querySelectorAll("td[data-field]")) {
    const name = KARTE[td.dataset.field];
    if (name) td.dataset.label = name();
    else td.classList.add("nebensache");
  }
}

function fahrtenZeigen(antwort) {
  seite.gesamt = antwort.total;
  const koerper = document.getElementById("fahrten");
  const zeilen = antwort.trips.map((fahrt) => {
    const zeile = document.createElement("tr");
    zeile.dataset.tripId = fahrt.id;
    zelle(zeile, "started", fahrt.started);
    for (const name of ["line", "block", "trip"]) zelle(zeile, name, fahrt[name]);
    for (const name of ["stops", "late", "early", "distance", "takings", "accidents"])
      zelle(zeile, `differences.${name}`, fahrt.differences[name]);
    const ende = document.createElement("td");
    ende.dataset.field = "trip.end_reason";
    ende.dataset.value = JSON.stringify(fahrt.end_reason);
    ende.textContent = fahrt.ended === null ? t("buch.offen") : formatiert("end_reason", fahrt.end_reason);
    const knopfZelle = document.createElement("td");
    const knopf = document.createElement("button");
    knopf.type = "button";
    knopf.className = "details";
    knopf.textContent = t("buch.details");
    knopf.setAttribute("aria-label",
      `${t("buch.details")}: ${t("buch.linie")} ${fahrt.line}, ${zeitText(fahrt.started)}`);
    knopf.addEventListener("click", () => detailZeigen(fahrt.id));
    knopfZelle.append(knopf);
    zeile.append(ende, knopfZelle);
    karteBeschriften(zeile);
    return zeile;
  });
  if (!zeilen.length) {
    const zeile = document.createElement("tr");
    const leer = document.createElement("td");
    leer.colSpan = 12;
    leer.textContent = t("buch.keine-fahrten");
    zeile.append(leer);
    zeilen.push(zeile);
  }
  koerper.replaceChildren(...zeilen);
  const bis = Math.min(seite.ab + antwort.trips.length, seite.gesamt);
  const text = document.querySelector('[data-field="trips.page"]');
  text.textContent = t("buch.seite", { von: zahl(seite.gesamt ? seite.ab + 1 : 0), bis: zahl(bis),
    gesamt: zahl(seite.gesamt) });
  text.dataset.value = JSON.stringify(seite.gesamt);
  document.getElementById("neuer").disabled = seite.ab === 0;
  document.getElementById("aelter").disabled = bis >= seite.gesamt;
}

function linienZeigen(antwort) {
  const zeilen = antwort.lines.map((linie) => {
    const zeile = document.createElement("tr");
    zeile.dataset.line = linie.line;
    for (const name of ["line", "trips", "stops", "punctuality", "late_per_trip", "takings_per_km", "accidents"])
      zelle(zeile, name, linie[name], "summary");
    const knopfZelle = document.createElement("td");
    const knopf = document.createElement("button");
    knopf.type = "button";
    knopf.className = "details";
    knopf.textContent = t("buch.wo-spaet.kurz");
    knopf.setAttribute("aria-label", `${t("buch.wo-spaet.kurz")} ${t("buch.linie")} ${linie.line}`);
    knopf.addEventListener("click", () => spaetZeigen(linie.line));
    knopfZelle.append(knopf);
    zeile.append(knopfZelle);
    return zeile;
  });
  document.getElementById("linien").replaceChildren(...zeilen);
  const liste = document.getElementById("linienliste");
  liste.replaceChildren(...antwort.lines.map((l) => Object.assign(document.createElement("option"), { value: l.line })));
}

// Bars of `wert(tag)` per day, scaled to `hoechstens` (at least the largest).
function balkenZeichnen(canvas, tage, wert, hoechstens, format, titel) {
  const { g, breite, hoehe } = leinwand(canvas);
  const stil = getComputedStyle(document.body);
  const rand = { links: 12, rechts: 12, oben: 24, unten: 22 };
  const punkte = tage.filter((tag) => wert(tag) !== null);
  canvas.dataset.points = String(punkte.length);
  if (!punkte.length) {
    canvas.setAttribute("aria-label", `${titel}: ${t("buch.bild.leer")}`);
    g.fillStyle = stil.getPropertyValue("--leise");
    g.font = "14px system-ui, sans-serif";
    g.fillText(t("buch.bild.leer"), rand.links, hoehe / 2);
    return;
  }
  const max = Math.max(hoechstens, ...punkte.map(wert), 1e-9);
  const spalte = (breite - rand.links - rand.rechts) / tage.length;
  const flaeche = hoehe - rand.oben - rand.unten;
  g.fillStyle = stil.getPropertyValue("--akzent");
  tage.forEach((tag, i) => {
    const w = wert(tag);
    if (w === null) return;
    const h = Math.max(1, (w / max) * flaeche);
    g.fillRect(rand.links + i * spalte + spalte * 0.15, hoehe - rand.unten - h, spalte * 0.7, h);
  });
  g.strokeStyle = stil.getPropertyValue("--linie");
  g.beginPath();
  g.moveTo(rand.links, hoehe - rand.unten + 0.5);
  g.lineTo(breite - rand.rechts, hoehe - rand.unten + 0.5);
  g.stroke();
  g.fillStyle = stil.getPropertyValue("--text");
  g.font = "13px system-ui, sans-serif";
  g.fillText(format(max), rand.links, 16);
  g.fillText(kalendertag(tage[0].day), rand.links, hoehe - 6);
  const letzter = kalendertag(tage[tage.length - 1].day);
  g.fillText(letzter, breite - rand.rechts - g.measureText(letzter).width, hoehe - 6);
  const bester = punkte.reduce((a, b) => (wert(b) > wert(a) ? b : a));
  canvas.setAttribute("aria-label", t("buch.bild.inhalt",
    { titel, tage: zahl(punkte.length), hoechstens: format(wert(bester)), tag: kalendertag(bester.day) }));
}

let tageZuletzt = [];
function tageZeichnen(tage = tageZuletzt) {
  tageZuletzt = tage;
  balkenZeichnen(document.getElementById("einnahmenTage"), tage, (tag) => tag.takings, 0,
    (w) => zahl(w, 2), t("buch.einnahmen-je-tag"));
  balkenZeichnen(document.getElementById("puenktlichkeitTage"), tage, (tag) => tag.punctuality, 1,
    (w) => zahl(w * 100, 0) + " %", t("buch.puenktlichkeit-je-tag"));
}

let spaetZuletzt = null;  // the line whose stops are shown, as fetched

async function spaetZeigen(linie) {
  try {
    spaetSchreiben(await holen(`/api/logbook/lines/${linie}/stops`));
    document.getElementById("spaet").hidden = false;
    document.getElementById("spaet-titel").scrollIntoView({ block: "nearest" });
    document.getElementById("spaet-schliessen").focus();
  } catch (fehler) {
    meldung(`${t("buch.nicht-lesbar")}: ${fehler.message}`);
  }
}

// Where a line runs late: its stops by place, the most often late first;
// with too few trips only a note saying so.
function spaetSchreiben(antwort) {
  spaetZuletzt = antwort;
  const bereich = document.getElementById("spaet");
  feldSetzen(bereich.querySelector('[data-field="late.line"]'), antwort.line);
  const hinweis = bereich.querySelector('[data-field="late.note"]');
  hinweis.textContent = antwort.enough_trips
    ? t("buch.wo-spaet.hinweis", { fahrten: zahl(antwort.trips), radius: zahl(antwort.radius_m) })
    : t("buch.wo-spaet.zu-wenige", { fahrten: zahl(antwort.trips), mindestens: zahl(antwort.minimum_trips) });
  hinweis.dataset.value = JSON.stringify(antwort.enough_trips);
  const zeilen = antwort.stops.map((h) => {
    const zeile = document.createElement("tr");
    zeile.dataset.field = "late.stop";
    zelle(zeile, "position.tile", h.position.tile, "late");
    for (const achse of ["x", "y"]) {
      const td = document.createElement("td");
      td.dataset.field = `late.position.${achse}`;
      td.dataset.value = JSON.stringify(h.position[achse]);
      td.textContent = zahl(h.position[achse], 0);
      zeile.append(td);
    }
    for (const name of ["served", "late", "early"]) zelle(zeile, name, h[name], "late");
    zelle(zeile, "punctuality", h.late_share, "late");
    return zeile;
  });
  document.getElementById("spaet-halte").replaceChildren(...zeilen);
}

// The punctuality of a stop row in words: late, early, on time (with the
// number where one pass served several).
function halteUrteil(h) {
  const teile = [];
  for (const [name, schluessel] of [["late", "buch.verspaetet"], ["early", "buch.zu-frueh"], ["on_time", "buch.puenktlich"]])
    if (h[name] > 0) teile.push(h.served > 1 ? `${zahl(h[name])} ${t(schluessel)}` : t(schluessel));
  return teile.join(", ");
}

function halteArt(h) {
  return h.late > 0 ? "late" : h.early > 0 ? "early" : "on_time";
}

function halteSchreiben(halte) {
  const zeilen = halte.map((h) => {
    const zeile = document.createElement("tr");
    zeile.dataset.field = "stop";
    zeile.dataset.kind = halteArt(h);
    zelle(zeile, "time", h.time, "stop");
    zelle(zeile, "served", h.served, "stop");
    const urteil = document.createElement("td");
    urteil.dataset.field = "stop.punctuality";
    urteil.dataset.value = JSON.stringify(halteArt(h));
    urteil.textContent = halteUrteil(h);
    zeile.append(urteil);
    zelle(zeile, "late_so_far", h.late_so_far, "stop");
    const abstand = document.createElement("td");
    abstand.dataset.field = "stop.gap_s";
    abstand.dataset.value = JSON.stringify(h.gap_s);
    abstand.textContent = zahl(h.gap_s, 0);
    zeile.append(abstand);
    return zeile;
  });
  if (!zeilen.length) {
    const zeile = document.createElement("tr");
    const leer = document.createElement("td");
    leer.colSpan = 5;
    leer.textContent = t("buch.keine-halte");
    zeile.append(leer);
    zeilen.push(zeile);
  }
  document.getElementById("halte").replaceChildren(...zeilen);
}

// The track, tile by tile side by side, each in the simulator's own
// coordinates of that tile (there is no map of the world behind them);
// stops as dots coloured late, early or on time, accidents as crosses.
function spurZeichnen(antwort = detailZuletzt) {
  const canvas = document.getElementById("spurBild");
  if (!antwort || canvas.clientWidth === 0) return;
  const { g, breite, hoehe } = leinwand(canvas);
  const stil = getComputedStyle(document.body);
  const farbe = (name) => stil.getPropertyValue(name);
  const orte = [
    ...antwort.track.map((p) => ({ ...p, art: "spur" })),
    ...antwort.stops.filter((h) => h.position).map((h) => ({ ...h.position, art: halteArt(h) })),
    ...antwort.events.filter((e) => e.increase !== null && e.position && e.position.tile !== null)
      .map((e) => ({ ...e.position, art: "unfall" })),
  ];
  const kacheln = [...new Set(orte.map((o) => o.tile))];
  canvas.dataset.points = String(antwort.track.length);
  canvas.dataset.stops = String(antwort.stops.length);
  canvas.dataset.tiles = String(kacheln.length);
  if (!orte.length) {
    canvas.setAttribute("aria-label", `${t("buch.spur")}: ${t("buch.keine-spur")}`);
    g.fillStyle = farbe("--leise");
    g.font = "14px system-ui, sans-serif";
    g.fillText(t("buch.keine-spur"), 12, hoehe / 2);
    return;
  }
  const rand = 14;
  const feld = breite / kacheln.length;
  kacheln.forEach((kachel, i) => {
    const hier = orte.filter((o) => o.tile === kachel);
    const xs = hier.map((o) => o.x), ys = hier.map((o) => o.y);
    const minX = Math.min(...xs), maxX = Math.max(...xs), minY = Math.min(...ys), maxY = Math.max(...ys);
    const massstab = Math.min((feld - 2 * rand) / Math.max(maxX - minX, 1),
      (hoehe - 2 * rand - 16) / Math.max(maxY - minY, 1));
    // North up: y grows upwards in the simulator's plane.
    const px = (o) => i * feld + rand + (o.x - minX) * massstab;
    const py = (o) => hoehe - rand - (o.y - minY) * massstab;
    g.fillStyle = farbe("--leise");
    g.font = "12px system-ui, sans-serif";
    g.fillText(`${t("buch.kachel")} ${kachel}`, i * feld + rand, 12);
    const spur = hier.filter((o) => o.art === "spur");
    g.strokeStyle = farbe("--spur");
    g.lineWidth = 2;
    g.beginPath();
    spur.forEach((o, n) => (n ? g.lineTo(px(o), py(o)) : g.moveTo(px(o), py(o))));
    g.stroke();
    // Each point too: a tile the bus only crossed may hold a single one.
    g.fillStyle = farbe("--spur");
    for (const o of spur) {
      g.beginPath();
      g.arc(px(o), py(o), 3, 0, 2 * Math.PI);
      g.fill();
    }
    for (const o of hier) {
      if (o.art === "spur") continue;
      if (o.art === "unfall") {
        g.strokeStyle = farbe("--text");
        g.beginPath();
        g.moveTo(px(o) - 5, py(o) - 5); g.lineTo(px(o) + 5, py(o) + 5);
        g.moveTo(px(o) + 5, py(o) - 5); g.lineTo(px(o) - 5, py(o) + 5);
        g.stroke();
        continue;
      }
      g.fillStyle = farbe(o.art === "late" ? "--schlecht" : o.art === "early" ? "--akzent" : "--gut");
      g.beginPath();
      g.arc(px(o), py(o), 4, 0, 2 * Math.PI);
      g.fill();
    }
  });
  const spaet = antwort.stops.filter((h) => h.late > 0).length;
  canvas.setAttribute("aria-label", t("buch.spur.inhalt", { punkte: zahl(antwort.track.length),
    kacheln: zahl(kacheln.length), halte: zahl(antwort.stops.length), spaet: zahl(spaet) }));
}

let detailZuletzt = null;  // the trip whose detail is open, as fetched

async function detailZeigen(id) {
  try {
    detailSchreiben(await holen(`/api/logbook/trips/${id}`));
    document.getElementById("detail").hidden = false;
    spurZeichnen();
    document.getElementById("detail-titel").scrollIntoView({ block: "nearest" });
    document.getElementById("schliessen").focus();
  } catch (fehler) {
    meldung(`${t("buch.nicht-lesbar")}: ${fehler.message}`);
  }
}

function detailSchreiben(antwort) {
  detailZuletzt = antwort;
  const detail = document.getElementById("detail");
  felderFuellen(detail, "detail", antwort.trip);
  const liste = document.getElementById("ereignisse");
  const eintraege = antwort.events.map((e) => {
    const eintrag = document.createElement("li");
    eintrag.dataset.field = "event";
    eintrag.dataset.kind = e.kind;
    const zeit = document.createElement("span");
    zeit.dataset.field = "event.time";
    feldSetzen(zeit, e.time);
    const art = document.createElement("strong");
    art.dataset.field = "event.kind";
    feldSetzen(art, e.kind);
    eintrag.append(zeit, " ", art);
    if (e.source) {
      const herkunft = document.createElement("span");
      herkunft.dataset.field = "event.source";
      feldSetzen(herkunft, e.source);
      eintrag.append(" (", herkunft, ")");
    }
    if (e.increase !== null) {
      const anzahl = document.createElement("span");
      anzahl.dataset.field = "event.count";
      feldSetzen(anzahl, e.count);
      eintrag.append(" #", anzahl);
    }
    return eintrag;
  });
  if (!eintraege.length) {
    const leer = document.createElement("li");
    leer.textContent = t("buch.keine-ereignisse");
    eintraege.push(leer);
  }
  liste.replaceChildren(...eintraege);
  halteSchreiben(antwort.stops);
  spurZeichnen(antwort);
}

function filterParameter() {
  const p = new URLSearchParams();
  for (const name of ["from", "to", "line"]) {
    const wert = seite.filter.get(name);
    if (wert) p.set(name, wert);
  }
  return p;
}

async function laden() {
  const filter = filterParameter();
  const seitenParameter = new URLSearchParams(filter);
  seitenParameter.set("limit", SEITE);
  seitenParameter.set("offset", seite.ab);
  document.getElementById("csv").href = "/api/logbook/trips.csv" + (filter.toString() ? "?" + filter : "");
  document.getElementById("halte-csv").href = "/api/logbook/stops.csv" + (filter.toString() ? "?" + filter : "");
  try {
    const [fahrten, linien, tage] = await Promise.all([
      holen("/api/logbook/trips", seitenParameter),
      holen("/api/logbook/lines", filter),
      holen("/api/logbook/days", filter),
    ]);
    fahrtenZeigen(fahrten);
    linienZeigen(linien);
    tageZeichnen(tage.days);
    meldung("");
  } catch (fehler) {
    meldung(`${t("buch.nicht-lesbar")}: ${fehler.message}`);
  }
}

function filterFormular() {
  const formular = document.getElementById("filter");
  for (const name of ["from", "to", "line"]) formular.elements[name].value = seite.filter.get(name) || "";
  formular.addEventListener("submit", (ereignis) => {
    ereignis.preventDefault();
    seite.filter = new URLSearchParams();
    for (const name of ["from", "to", "line"])
      if (formular.elements[name].value) seite.filter.set(name, formular.elements[name].value);
    seite.ab = 0;
    history.replaceState(null, "", "?" + seite.filter);
    laden();
  });
  formular.addEventListener("reset", () => {
    seite.filter = new URLSearchParams();
    seite.ab = 0;
    history.replaceState(null, "", location.pathname);
    laden();
  });
}

// The trip being driven: the logbook's own, its differences grown by the
// live record while the stream shows the same simulator and trip.
function laufendeZeigen() {
  const fahrt = laufende;
  document.querySelector('[data-field="current.none"]').hidden = fahrt !== null;
  document.querySelector('dl[data-field="current"]').hidden = fahrt === null;
  if (!fahrt) return;
  let mehr = fahrt.differences;
  if (gleicheFahrt(fahrt, live) && fahrt.start_record) {
    mehr = {};
    for (const name of LAUFEND) mehr[name] = Math.max(0, live.record[name] - fahrt.start_record[name]);
  }
  felderFuellen(document, "current", { ...fahrt, differences: mehr });
}

function gleicheFahrt(fahrt, zustand) {
  return Boolean(fahrt && zustand && zustand.attached && zustand.session === fahrt.session &&
    zustand.trip.line === fahrt.line && zustand.trip.block === fahrt.block && zustand.trip.trip === fahrt.trip);
}

async function laufendeHolen() {
  laufendeGeholt = Date.now();
  try {
    const antwort = await holen("/api/logbook/current");
    const vorher = laufende;
    laufende = antwort.trip;
    const status = document.querySelector('[data-field="logbook.state"]');
    feldSetzen(status, antwort.state);
    status.dataset.state = antwort.state;
    // Another trip than before: the one before has ended and is in the table.
    if (vorher && (!laufende || vorher.started !== laufende.started)) laden();
    laufendeZeigen();
  } catch (fehler) {
    meldung(`${t("buch.nicht-lesbar")}: ${fehler.message}`);
  }
}

function neuerZustand(zustand) {
  live = zustand;
  laufendeZeigen();
  // The stream shows a trip the logbook has not told of yet (or the end of
  // the one it told of): asked again, at most once a second.
  const abweichend = zustand.attached ? !gleicheFahrt(laufende, zustand) || !laufende.start_record : laufende !== null;
  if (abweichend && Date.now() - laufendeGeholt > 1000) laufendeHolen();
}

texteAnwenden();
sprachwahlVerbinden(document.getElementById("sprache"));
// Another language: what the page wrote itself is written again in it.
addEventListener("sprachwechsel", () => {
  laden();
  laufendeHolen();
  if (detailZuletzt) detailSchreiben(detailZuletzt);
  if (spaetZuletzt) spaetSchreiben(spaetZuletzt);
});
filterFormular();
document.getElementById("neuer").addEventListener("click", () => {
  seite.ab = Math.max(0, seite.ab - SEITE);
  laden();
});
document.getElementById("aelter").addEventListener("click", () => {
  seite.ab += SEITE;
  laden();
});
document.getElementById("schliessen").addEventListener("click", () => {
  document.getElementById("detail").hidden = true;
  detailZuletzt = null;
});
document.getElementById("spaet-schliessen").addEventListener("click", () => {
  document.getElementById("spaet").hidden = true;
  spaetZuletzt = null;
});
addEventListener("resize", () => {
  tageZeichnen();
  spurZeichnen();
});
laden();
laufendeHolen();
stromOeffnen(neuerZustand, () => {});
