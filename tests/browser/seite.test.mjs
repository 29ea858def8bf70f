// The page and the overlay in a real browser against the stand-in in drive
// mode: values arrive and change, every live element names a JSON path of
// the state, a click on "Pause" reaches the simulator's pause byte, the page
// fits a phone held upright, the overlay shows the chosen fields on a
// transparent background.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { bis, schliessen, starten } from "./umgebung.mjs";

let u;
before(async () => { u = await starten(); });
after(async () => { await schliessen(u); });

const text = (seite, pfad) => seite.locator(`[data-field="${pfad}"]`).first().textContent();

function wertBei(zustand, pfad) {
  return pfad.split(".").reduce((teil, name) => (teil == null ? undefined : teil[name]), zustand);
}

test("the page shows live values and every field names a path of the state", async () => {
  const seite = await u.browser.newPage();
  await seite.goto(u.adresse + "/");
  assert.ok(await bis(async () => (await text(seite, "attached")) === "attached"), "status");
  const strecke = await text(seite, "record.distance");
  const x = await text(seite, "position.x");
  assert.ok(await bis(async () => (await text(seite, "record.distance")) !== strecke), "distance");
  assert.ok(await bis(async () => (await text(seite, "position.x")) !== x), "position");
  assert.match(await text(seite, "session"), /^\d+-\d+$/);

  const zustand = await (await fetch(u.adresse + "/api/state")).json();
  const pfade = await seite.$$eval("[data-field]", (e) => e.map((x) => x.dataset.field));
  for (const pfad of pfade) assert.notEqual(wertBei(zustand, pfad), undefined, pfad);
  // Every value of the state has its element.
  const blaetter = (teil, vorne) => Object.entries(teil).flatMap(([k, v]) =>
      v !== null && typeof v === "object" ? blaetter(v, vorne + k + ".") : [vorne + k]);
  assert.deepEqual([...new Set(pfade)].sort(), blaetter(zustand, "").sort());
  // The track and the takings are drawn from the values that arrived.
  assert.ok(await bis(() => seite.evaluate(() => spur.length > 3)), "track");
  await seite.close();
});

test("a click on Pause reaches the simulator, Resume lets it go on", async () => {
  const seite = await u.browser.newPage();
  await seite.goto(u.adresse + "/");
  assert.equal(await u.standin.lies("pause"), 0);
  await seite.getByRole("button", { name: "Pause" }).click();
  assert.ok(await bis(async () => (await u.standin.lies("pause")) === 1, 2000), "pause byte");
  await seite.getByRole("button", { name: "Resume" }).click();
  assert.ok(await bis(async () => (await u.standin.lies("pause")) === 0, 2000), "resume");
  await seite.getByRole("button", { name: "Collisions off" }).click();
  assert.ok(await bis(async () => (await text(seite, "switches.collisions_off")) === "on"));
  assert.ok(await bis(async () => (await u.standin.lies("kollision1")) === 0, 2000), "collisions");
  await seite.close();
});

test("the page fits a phone held upright", async () => {
  const seite = await u.browser.newPage();
  await seite.setViewportSize({ width: 390, height: 844 });
  await seite.goto(u.adresse + "/");
  assert.ok(await bis(async () => (await text(seite, "attached")) === "attached"));
  const breite = await seite.evaluate(() => document.documentElement.scrollWidth);
  assert.ok(breite <= 390, `the page is ${breite} px wide`);
  const knopf = await seite.getByRole("button", { name: "Pause" }).boundingBox();
  assert.ok(knopf.height >= 40, "buttons large enough to touch");
  await seite.close();
});

test("the overlay shows the chosen fields, changing, on a transparent background", async () => {
  const seite = await u.browser.newPage();
  await seite.goto(u.adresse + "/overlay?fields=record.distance,trip.line&labels=0");
  const pfade = await seite.$$eval("[data-field]", (e) => e.map((x) => x.dataset.field));
  assert.deepEqual(pfade, ["record.distance", "trip.line"]);
  assert.equal(await seite.locator(".name").count(), 0);
  const strecke = await text(seite, "record.distance");
  assert.ok(await bis(async () => (await text(seite, "record.distance")) !== strecke), "distance");
  const grund = await seite.evaluate(() =>
      [getComputedStyle(document.documentElement).backgroundColor,
       getComputedStyle(document.body).backgroundColor]);
  assert.deepEqual(grund, ["rgba(0, 0, 0, 0)", "rgba(0, 0, 0, 0)"]);
  const groesse = await seite.locator(".wert").first().evaluate((e) => parseFloat(getComputedStyle(e).fontSize));
  assert.ok(groesse >= 32, `type of ${groesse} px`);
  await seite.close();
});

test("a page and an overlay that met a full house come back by themselves", async () => {
  // Every stream place taken, as by 32 overlays and phones.
  const gehalten = [];
  for (;;) {
    const halt = new AbortController();
    const antwort = await fetch(u.adresse + "/api/events", { signal: halt.signal });
    if (antwort.status !== 200) {
      assert.equal(antwort.status, 503);
      assert.equal(antwort.headers.get("retry-after"), "5");
      break;
    }
    gehalten.push(halt);
    assert.ok(gehalten.length <= 64, "no limit on streams");
  }
  const seite = await u.browser.newPage();
  await seite.goto(u.adresse + "/");
  const overlay = await u.browser.newPage();
  await overlay.goto(u.adresse + "/overlay");
  assert.ok(await bis(async () => (await text(seite, "attached")) === "reconnecting"), "reconnecting");
  assert.equal(await seite.evaluate(() => document.body.dataset.verbindung), "getrennt");
  const blass = await seite.locator('main [data-field="record.distance"]').evaluate(
      (e) => Number(getComputedStyle(e).opacity));
  assert.ok(blass < 1, "old values are dimmed");
  assert.ok(await bis(() => overlay.evaluate(() => document.body.dataset.state === "reconnecting")));
  await new Promise((fertig) => setTimeout(fertig, 2000));
  for (const halt of gehalten) halt.abort();
  // The back-off has grown to a few seconds by now; both try again alone.
  assert.ok(await bis(async () => (await text(seite, "attached")) === "attached", 20000), "page back");
  assert.equal(await seite.evaluate(() => document.body.dataset.verbindung), "offen");
  assert.ok(await bis(() => overlay.evaluate(() => document.body.dataset.state === "attached"), 20000),
            "overlay back");
  await seite.close();
  await overlay.close();
});
