// The logbook page in a real browser against the stand-in in drive mode:
// its table holds the trips the server wrote, a filter narrows them, the
// plots are drawn, a trip's detail opens by keyboard, and the trip being
// driven grows with the live stream. Nothing is loaded from elsewhere. In
// German it speaks German and writes numbers and times the German way, and
// axe-core finds nothing serious on it.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { barrieren, bis, schliessen, starten, warte } from "./umgebung.mjs";

let u;
before(async () => {
  u = await starten();
  // Three trips: two of line 62, one of line 5; the fourth is driven now.
  for (const wechsel of ["set trip 8", "set linie 5", "set linie 62"]) {
    await warte(1500);
    await u.standin.befehl(wechsel);
  }
  const fertig = await bis(async () => (await api("/api/logbook/trips")).trips
      .filter((f) => f.ended !== null).length === 3, 8000);
  if (!fertig) throw new Error("the logbook wrote no three trips");
});
after(async () => { await schliessen(u); });

async function api(pfad) {
  return (await fetch(u.adresse + pfad)).json();
}

const wert = async (element) => JSON.parse(await element.getAttribute("data-value"));

async function oeffnen() {
  const seite = await u.browser.newPage();
  const fremd = [];
  seite.on("request", (r) => { if (!r.url().startsWith(u.adresse)) fremd.push(r.url()); });
  const fehler = [];
  seite.on("pageerror", (e) => fehler.push(String(e)));
  await seite.goto(u.adresse + "/logbook");
  return { seite, fremd, fehler };
}

test("the table holds the trips of the file, newest first, each value as the JSON has it", async () => {
  const { seite, fremd, fehler } = await oeffnen();
  const json = await api("/api/logbook/trips");
  const zeilen = seite.locator("#fahrten tr[data-trip-id]");
  assert.ok(await bis(async () => (await zeilen.count()) === json.trips.length), "rows");
  for (let i = 0; i < json.trips.length; ++i) {
    const zeile = zeilen.nth(i);
    const fahrt = json.trips[i];
    assert.equal(Number(await zeile.getAttribute("data-trip-id")), fahrt.id);
    for (const pfad of ["line", "block", "trip", "differences.stops", "differences.distance", "differences.takings"]) {
      const zelle = zeile.locator(`[data-field="trip.${pfad}"]`);
      const soll = pfad.split(".").reduce((t, n) => t[n], fahrt);
      assert.deepEqual(await wert(zelle), soll, `${fahrt.id} ${pfad}`);
    }
  }
  // The trip being driven joins its line's sums when it is first written,
  // which may fall between the page's read and the test's: the two are
  // taken again (the page reloaded) until they have read the same file.
  const linien = seite.locator("#linien tr[data-line]");
  const abweichung = async () => {
    const summen = await api("/api/logbook/lines");
    if (await linien.count() !== summen.lines.length) return "number of lines";
    for (let i = 0; i < summen.lines.length; ++i)
      for (const pfad of ["line", "trips", "stops", "punctuality", "takings_per_km"]) {
        const zeigt = await wert(linien.nth(i).locator(`[data-field="summary.${pfad}"]`));
        if (JSON.stringify(zeigt) !== JSON.stringify(summen.lines[i][pfad]))
          return `line ${summen.lines[i].line} ${pfad}: page ${zeigt}, JSON ${summen.lines[i][pfad]}`;
      }
    return "";
  };
  let zuletzt = await abweichung();
  for (let versuch = 0; zuletzt !== "" && versuch < 3; ++versuch) {
    await seite.reload();
    await linien.first().waitFor();
    zuletzt = await abweichung();
  }
  assert.equal(zuletzt, "", "the line sums differ from the JSON's");
  assert.deepEqual(fremd, []);
  assert.deepEqual(fehler, []);
  await seite.close();
});

test("a filter by line narrows the table, the sums and the CSV link", async () => {
  const { seite } = await oeffnen();
  await seite.getByLabel("Line", { exact: true }).fill("5");
  await seite.getByRole("button", { name: "Show" }).click();
  const zeilen = seite.locator("#fahrten tr[data-trip-id]");
  assert.ok(await bis(async () => (await zeilen.count()) === 1), "one trip of line 5");
  assert.equal(await wert(zeilen.first().locator('[data-field="trip.line"]')), 5);
  assert.equal(await seite.locator("#linien tr[data-line]").count(), 1);
  assert.match(await seite.locator("#csv").getAttribute("href"), /trips\.csv\?line=5$/);
  assert.match(seite.url(), /\?line=5$/);
  // A date range that holds no trip.
  await seite.getByLabel("From", { exact: true }).fill("2001-01-01");
  await seite.getByLabel("To", { exact: true }).fill("2001-01-31");
  await seite.getByRole("button", { name: "Show" }).click();
  assert.ok(await bis(async () => (await zeilen.count()) === 0), "none in 2001");
  await seite.getByRole("button", { name: "All trips" }).click();
  assert.ok(await bis(async () => (await zeilen.count()) >= 3), "all again");
  await seite.close();
});

test("the plots per day are drawn", async () => {
  const { seite } = await oeffnen();
  for (const id of ["einnahmenTage", "puenktlichkeitTage"]) {
    const leinwand = seite.locator(`#${id}`);
    assert.ok(await bis(async () => (await leinwand.getAttribute("data-points")) === "1"), id);
    // Pixels of the bars (the accent colour) are there.
    const gemalt = await leinwand.evaluate((c) => {
      const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
      let n = 0;
      for (let i = 0; i < d.length; i += 4) if (d[i] > 200 && d[i + 1] > 150 && d[i + 2] < 100) ++n;
      return n;
    });
    assert.ok(gemalt > 50, `${id}: ${gemalt} pixels of bars`);
    assert.match(await leinwand.getAttribute("aria-label"), /1 days, highest/);
  }
  await seite.close();
});

test("a trip's detail opens from the keyboard and lists its values", async () => {
  const { seite } = await oeffnen();
  // A trip that has ended: the one being driven changes between the page's
  // reading and the test's.
  const id = (await api("/api/logbook/trips")).trips.find((t) => t.ended !== null).id;
  const knopf = seite.locator(`#fahrten tr[data-trip-id="${id}"] button.details`);
  assert.ok(await bis(async () => (await knopf.count()) === 1));
  await knopf.focus();
  await seite.keyboard.press("Enter");
  const detail = seite.locator("#detail");
  assert.ok(await bis(() => detail.isVisible()), "detail shown");
  const json = await api(`/api/logbook/trips/${id}`);
  for (const pfad of ["line", "block", "trip", "differences.distance", "end_reason"])
    assert.deepEqual(await wert(detail.locator(`[data-field="detail.${pfad}"]`)),
                     pfad.split(".").reduce((t, n) => t[n], json.trip), pfad);
  await seite.keyboard.press("Enter");  // the focus is on Close now
  assert.ok(await bis(async () => !(await detail.isVisible())), "closed");
  await seite.close();
});

test("the trip being driven grows with the live stream", async () => {
  const { seite } = await oeffnen();
  const strecke = seite.locator('[data-field="current.differences.distance"]');
  assert.ok(await bis(async () => (await strecke.getAttribute("data-value")) !== null
      && (await wert(strecke)) > 0), "a distance");
  assert.equal(await wert(seite.locator('[data-field="current.line"]')), 62);
  assert.equal(await wert(seite.locator('[data-field="current.trip"]')), 8);
  const vorher = await wert(strecke);
  assert.ok(await bis(async () => (await wert(strecke)) > vorher + 3), "it grows");
  assert.equal(await wert(seite.locator('[data-field="logbook.state"]')), "writing");
  await seite.close();
});

test("the live page links to it, and it fits a phone held upright", async () => {
  const seite = await u.browser.newPage();
  await seite.setViewportSize({ width: 390, height: 844 });
  await seite.goto(u.adresse + "/");
  await seite.getByRole("link", { name: "Logbook", exact: true }).click();
  await seite.waitForURL(u.adresse + "/logbook");
  assert.ok(await bis(async () => (await seite.locator("#fahrten tr[data-trip-id]").count()) > 0));
  const breite = await seite.evaluate(() => document.documentElement.scrollWidth);
  assert.ok(breite <= 390, `the page is ${breite} px wide`);
  await seite.close();
});

test("in German: German texts, numbers and times, the switch remembered, nothing serious for axe-core", async () => {
  const deutsch = await u.kontext({ locale: "de-DE" });
  try {
    const seite = await deutsch.newPage();
    await seite.goto(u.adresse + "/logbook");
    const zeile = seite.locator("#fahrten tr[data-trip-id]").last();
    assert.ok(await bis(async () => (await zeile.count()) === 1), "rows");
    assert.equal(await seite.evaluate(() => document.documentElement.lang), "de");
    assert.equal(await seite.locator("h1").textContent(), "Fahrtenbuch");
    assert.equal(await seite.title(), "Fahrtenbuch");
    assert.equal(await seite.getByRole("button", { name: "Anzeigen" }).count(), 1);
    assert.equal(await seite.getByLabel("Linie", { exact: true }).count(), 1);
    // The oldest trip has ended by a change of trip.
    assert.equal(await zeile.locator('[data-field="trip.end_reason"]').textContent(), "Fahrt gewechselt");
    const strecke = zeile.locator('[data-field="trip.differences.distance"]');
    const km = await strecke.textContent();
    assert.match(km, /^\d{1,3}(\.\d{3})*,\d$/, km);
    assert.ok(Math.abs(Number(km.replace(/\./g, "").replace(",", ".")) - (await wert(strecke)) / 1000) < 0.051, km);
    const beginn = zeile.locator('[data-field="trip.started"]');
    const zeit = await beginn.textContent();
    const utc = new Date(await wert(beginn));
    const stunde = String(utc.getHours()).padStart(2, "0");
    const minute = String(utc.getMinutes()).padStart(2, "0");
    assert.match(zeit, new RegExp(`^\\d{2}\\.\\d{2}\\.\\d{2,4}, ${stunde}:${minute}$`), zeit);
    // Late stops per trip: a number on every line (punctuality has none
    // where no stop was served yet).
    const jeFahrt = seite.locator('#linien [data-field="summary.late_per_trip"]').first();
    assert.match(await jeFahrt.textContent(), /^\d+,\d\d$/);

    await zeile.locator("button.details").click();
    assert.ok(await bis(() => seite.locator("#detail").isVisible()), "detail shown");
    assert.deepEqual(await barrieren(seite), [], "the logbook page with a trip's detail open");

    // Switched to English on the page: the texts and the detail follow, and
    // the choice holds after a reload.
    await seite.getByRole("combobox", { name: "Sprache" }).selectOption("en");
    assert.equal(await seite.locator("h1").textContent(), "Logbook");
    assert.ok(await bis(async () => (await strecke.textContent()) === km.replace(",", ".")), "English decimals");
    assert.equal(await seite.locator('[data-field="detail.end_reason"]').textContent(), "trip changed");
    await seite.reload();
    assert.equal(await seite.getByRole("combobox", { name: "Language" }).inputValue(), "en");
    assert.equal(await seite.locator("h1").textContent(), "Logbook");
    await seite.close();
  } finally {
    await deutsch.close();
  }
});

test("a trip's detail draws its track and lists its stops, a line says where it runs late, a phone shows cards", async () => {
  // The trip being driven serves a stop every 5 s; once it has two it ends.
  const laufend = async () => (await api("/api/logbook/current")).trip;
  assert.ok(await bis(async () => ((await laufend())?.differences?.stops ?? 0) >= 2, 20000), "two stops");
  const { line, trip, started } = await laufend();
  await u.standin.befehl(`set trip ${trip + 1}`);
  let id = null;
  assert.ok(await bis(async () => {
    const f = (await api("/api/logbook/trips")).trips.find((x) => x.started === started && x.ended !== null);
    id = f ? f.id : null;
    return id !== null;
  }, 8000), "the trip ended");
  const json = await api(`/api/logbook/trips/${id}`);
  assert.ok(json.stops.length >= 2 && json.track.length >= 2, JSON.stringify(json.stops));

  const seite = await u.browser.newPage();
  await seite.setViewportSize({ width: 390, height: 844 });
  await seite.goto(u.adresse + "/logbook");
  const zeile = seite.locator(`#fahrten tr[data-trip-id="${id}"]`);
  assert.ok(await bis(async () => (await zeile.count()) === 1), "its row");
  // A card: when, line, trip, late stops, distance, takings and the way to
  // the rest; the other values are not shown on it.
  for (const pfad of ["started", "line", "trip", "differences.late", "differences.distance", "differences.takings"])
    assert.ok(await zeile.locator(`[data-field="trip.${pfad}"]`).isVisible(), pfad);
  for (const pfad of ["block", "differences.early", "differences.accidents"])
    assert.ok(!(await zeile.locator(`[data-field="trip.${pfad}"]`).isVisible()), pfad);
  assert.equal(await zeile.locator('[data-field="trip.differences.late"]').getAttribute("data-label"), "Late");
  assert.ok(await seite.evaluate(() => document.documentElement.scrollWidth) <= 390, "fits the phone");

  await zeile.locator("button.details").click();
  const bild = seite.locator("#spurBild");
  assert.ok(await bis(async () => (await bild.getAttribute("data-points")) === String(json.track.length)), "track");
  assert.equal(await bild.getAttribute("data-stops"), String(json.stops.length));
  // The track's line (its colour) and the stops' dots are drawn.
  const gemalt = await bild.evaluate((c) => {
    const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let spur = 0, halt = 0;
    for (let i = 0; i < d.length; i += 4) {
      if (d[i] < 110 && d[i + 1] > 150 && d[i + 2] > 220) ++spur;
      if (d[i + 3] > 200 && ((d[i] > 200 && d[i + 2] < 120) || (d[i] < 90 && d[i + 1] > 170 && d[i + 2] < 140))) ++halt;
    }
    return { spur, halt };
  });
  assert.ok(gemalt.spur > 20 && gemalt.halt > 10, JSON.stringify(gemalt));
  assert.match(await bild.getAttribute("aria-label"), new RegExp(`${json.stops.length} stops`));
  const halte = seite.locator('#halte tr[data-field="stop"]');
  assert.equal(await halte.count(), json.stops.length);
  const letzter = json.stops[json.stops.length - 1];
  assert.deepEqual(await wert(halte.last().locator('[data-field="stop.late_so_far"]')), letzter.late_so_far);
  assert.deepEqual(await wert(halte.last().locator('[data-field="stop.gap_s"]')), letzter.gap_s);
  assert.deepEqual(await barrieren(seite), [], "a trip's detail on a phone");

  // Where the line runs late: with two trips of it, too few to rank.
  await seite.locator(`#linien tr[data-line="${line}"] button`).click();
  const hinweis = seite.locator('[data-field="late.note"]');
  assert.ok(await bis(() => hinweis.isVisible()), "the line's view");
  assert.equal(await wert(hinweis), false);
  assert.match(await hinweis.textContent(), /^Too few trips to rank its stops/);
  assert.equal(await seite.locator('#spaet-halte tr').count(), 0);
  await seite.getByRole("combobox", { name: "Language" }).selectOption("de");
  assert.match(await hinweis.textContent(), /^Zu wenige Fahrten für eine Rangfolge/);
  assert.equal(await halte.first().locator('[data-field="stop.punctuality"]').textContent() !== "", true);
  assert.deepEqual(await barrieren(seite), [], "where it runs late, in German");
  await seite.getByRole("combobox", { name: "Sprache" }).selectOption("en");
  await seite.close();
});
