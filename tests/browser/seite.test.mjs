// The page and the overlay in a real browser against the stand-in in drive
// mode: values arrive and change, every live element names a JSON path of
// the state, the commands reach the simulator (the two lasting ones after a
// confirm step), the page speaks German and English with each one's number
// format, shows QR codes of its LAN address that a real decoder reads, is
// installable, fits a phone held upright, builds overlay addresses, and has
// no serious accessibility faults.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { execFile, spawn } from "node:child_process";
import { chmodSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { get as httpGet } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { promisify } from "node:util";
import { alsRoot, barrieren, bis, hostStarten, schliessen, standinStarten, starten } from "./umgebung.mjs";

const ausfuehren = promisify(execFile);

let u;
before(async () => { u = await starten(); });
after(async () => { await schliessen(u); });

const text = (seite, pfad) => seite.locator(`[data-field="${pfad}"]`).first().textContent();
const status = (seite) => seite.locator('[data-field="attached"]').first().getAttribute("data-state");
const angebunden = (seite) => bis(async () => (await status(seite)) === "attached");

function wertBei(zustand, pfad) {
  return pfad.split(".").reduce((teil, name) => (teil == null ? undefined : teil[name]), zustand);
}

async function neueSeite(pfad = "/", kontext = u.browser, adresse = u.adresse) {
  const seite = await kontext.newPage();
  await seite.goto(adresse + pfad);
  return seite;
}

test("the page shows live values and every field names a path of the state", async () => {
  const seite = await neueSeite();
  assert.ok(await angebunden(seite), "status");
  assert.equal(await text(seite, "attached"), "attached");
  const strecke = await text(seite, "record.distance");
  const x = await text(seite, "position.x");
  assert.ok(await bis(async () => (await text(seite, "record.distance")) !== strecke), "distance");
  assert.ok(await bis(async () => (await text(seite, "position.x")) !== x), "position");
  assert.match(await text(seite, "session"), /^\d+-\d+$/);

  const zustand = await (await fetch(u.adresse + "/api/state")).json();
  const pfade = await seite.$$eval("[data-field]", (e) => e.map((x) => x.dataset.field));
  for (const pfad of pfade) assert.notEqual(wertBei(zustand, pfad), undefined, pfad);
  // Every value of the state has its element; the attachment's reason has
  // the banner (below) instead.
  const blaetter = (teil, vorne) => Object.entries(teil).flatMap(([k, v]) =>
      v !== null && typeof v === "object" ? blaetter(v, vorne + k + ".") : [vorne + k]);
  // The notices have their banner too.
  const { attachment, notices, ...felder } = zustand;
  assert.equal(attachment.reason, "reading");
  assert.deepEqual([...new Set(pfade)].sort(), blaetter(felder, "").sort());
  assert.equal(await seite.locator("#anbindung").isVisible(), false, "no banner while reading");
  // The track and the takings are drawn from the values that arrived.
  assert.ok(await bis(() => seite.evaluate(() => spur.length > 3)), "track");
  await seite.close();
});

test("under a name the server does not take as its own, the page says why and where it works", async () => {
  const seite = await u.browser.newPage();
  await seite.goto(`http://fremd.example:${u.port}/`);
  const karte = seite.locator("#abgewiesen");
  await karte.waitFor({ state: "visible" });
  assert.match(await seite.locator("#abgewiesen-text").textContent(), /“fremd\.example”/);
  const adresse = await seite.locator("#abgewiesen-adresse").getAttribute("href");
  assert.match(adresse, new RegExp(`^http://[\\d.]+:${u.port}/$`));
  // The address it names serves the interface.
  assert.equal((await fetch(adresse + "api/state")).status, 200);
  await seite.close();
  // Under its own address the note stays hidden.
  const eigene = await neueSeite();
  assert.ok(await angebunden(eigene));
  assert.equal(await eigene.locator("#abgewiesen").isHidden(), true);
  await eigene.close();
});

test("pause acts at once, the two lasting commands only once confirmed, all by keyboard too", async () => {
  const seite = await neueSeite();
  const dialog = seite.locator("dialog#bestaetigen");
  assert.equal(await u.standin.lies("pause"), 0);
  await seite.getByRole("button", { name: "Pause" }).click();
  assert.ok(await bis(async () => (await u.standin.lies("pause")) === 1, 2000), "pause byte");
  assert.equal(await dialog.isVisible(), false, "no question for a pause");
  // By keyboard: focus and Enter.
  await seite.getByRole("button", { name: "Resume" }).focus();
  await seite.keyboard.press("Enter");
  assert.ok(await bis(async () => (await u.standin.lies("pause")) === 0, 2000), "resume");

  await seite.getByRole("button", { name: "Collisions off" }).click();
  assert.ok(await dialog.isVisible(), "collisions off asks first");
  assert.match(await dialog.textContent(), /until Omsi is restarted/);
  await seite.keyboard.press("Escape");
  assert.ok(await bis(async () => (await seite.locator("#meldung").textContent()) === "Collisions off: cancelled"));
  await new Promise((fertig) => setTimeout(fertig, 600));  // three passes
  assert.equal(await u.standin.lies("kollision1"), 1, "nothing sent when cancelled");
  await seite.getByRole("button", { name: "Collisions off" }).click();
  await seite.getByRole("button", { name: "Switch collisions off" }).click();
  assert.ok(await bis(async () => (await text(seite, "switches.collisions_off")) === "on"));
  assert.ok(await bis(async () => (await u.standin.lies("kollision1")) === 0, 2000), "collisions");

  await seite.getByRole("button", { name: "Free play" }).click();
  assert.ok(await dialog.isVisible(), "free play asks first");
  await seite.getByRole("button", { name: "Switch free play on" }).click();
  assert.ok(await bis(async () => (await u.standin.lies("freiesSpiel")) === 1, 2000), "free play");
  await seite.close();
});

test("German and English: from the browser's languages, switched on the page, remembered", async () => {
  // Values that stand still, with thousands and decimals.
  await u.standin.befehl("set pause 1");
  await new Promise((fertig) => setTimeout(fertig, 300));
  for (const [name, wert] of [["gefahreneStrecke", 1234567], ["einnahmen", 1234.5], ["fahrstil", 92.5]])
    assert.equal(await u.standin.befehl(`set ${name} ${wert}`), "ok");
  const erwartet = {
    de: { titel: "Omsi 2 Begleiter", status: "verbunden", knopf: "Weiter", strecke: "1.234.567",
          einnahmen: "1.234,50", stil: "92,5", uhr: "15:04", strecke_name: "Strecke" },
    en: { titel: "Omsi 2 companion", status: "attached", knopf: "Resume", strecke: "1,234,567",
          einnahmen: "1,234.50", stil: "92.5", uhr: "3:04 PM", strecke_name: "Distance" },
  };
  const deutsch = await u.kontext({ locale: "de-DE" });
  try {
    for (const [sprache, kontext] of [["de", deutsch], ["en", u.browser]]) {
      const e = erwartet[sprache];
      const seite = await neueSeite("/", kontext);
      assert.ok(await bis(async () => (await text(seite, "record.distance")) === e.strecke), sprache);
      assert.equal(await seite.evaluate(() => document.documentElement.lang), sprache);
      assert.equal(await seite.locator("h1").textContent(), e.titel);
      assert.equal(await seite.title(), e.titel);
      assert.equal(await text(seite, "attached"), e.status);
      assert.equal(await text(seite, "record.takings"), e.einnahmen);
      assert.equal(await text(seite, "record.driving_style"), e.stil);
      assert.equal(await seite.getByRole("button", { name: e.knopf }).count(), 1);
      assert.equal(await seite.evaluate(() => uhrzeit(new Date(2024, 0, 1, 15, 4))), e.uhr);
      assert.match(await seite.locator("#einnahmen-seit").textContent(), /\d/);
      // The overlay in the language its address names.
      const overlay = await neueSeite(`/overlay?fields=record.distance&lang=${sprache}`, kontext);
      assert.ok(await bis(async () => (await text(overlay, "record.distance")) === e.strecke), "overlay");
      assert.equal(await overlay.locator(".name").textContent(), e.strecke_name);
      await overlay.close();
      await seite.close();
    }
    // Switched on the page to English, and still English after a reload.
    const seite = await neueSeite("/", deutsch);
    await seite.getByRole("combobox", { name: "Sprache" }).selectOption("en");
    assert.equal(await seite.locator("h1").textContent(), "Omsi 2 companion");
    assert.ok(await bis(async () => (await text(seite, "record.distance")) === "1,234,567"));
    await seite.reload();
    assert.ok(await bis(async () => (await text(seite, "record.distance")) === "1,234,567"), "remembered");
    assert.equal(await seite.getByRole("combobox", { name: "Language" }).inputValue(), "en");
    await seite.close();
  } finally {
    await deutsch.close();
    await u.standin.befehl("set pause 0");
  }
});

test("on the PC the page shows a QR code that decodes to its LAN address, and a hint until a phone came", async (t) => {
  const info = await (await fetch(u.adresse + "/api/info")).json();
  const seite = await neueSeite();
  await seite.locator("#erreichen").waitFor();
  if (!process.env.OMSI_TEST_LAN && info.addresses.length === 0) {
    assert.match(await seite.locator("#codes").textContent(), /no network address but its own/);
    t.skip("this machine has no LAN address and the test could make no network of its own");
    return;
  }
  const lan = process.env.OMSI_TEST_LAN || info.addresses[0];
  const erwartet = `http://${lan}:${u.port}/`;
  assert.ok(info.addresses.includes(lan), JSON.stringify(info));
  assert.ok(!info.addresses.some((a) => a.startsWith("127.")), "never loopback");
  const bild = seite.locator(`#codes img[data-address="${lan}"]`);
  await bild.waitFor();
  assert.ok(await bis(() => bild.evaluate((b) => b.complete && b.naturalWidth > 0)), "code loaded");
  assert.equal(await bild.getAttribute("alt"), `QR code for ${erwartet}`);
  assert.equal(await seite.locator(`#codes a[href="${erwartet}"]`).count(), 1);
  const datei = join(tmpdir(), `omsi-qr-${process.pid}.png`);
  await bild.screenshot({ path: datei });
  const { stdout } = await ausfuehren("zbarimg", ["--raw", "-q", datei]);
  assert.equal(stdout.trim(), erwartet, "what the phone's camera reads");
  // No QR code for an address that is not this machine's.
  assert.equal((await fetch(u.adresse + "/api/qr?address=127.0.0.1")).status, 404);
  assert.equal((await fetch(u.adresse + "/api/qr?address=192.0.2.77")).status, 404);

  const hinweis = seite.locator("#hinweis");
  assert.ok(await hinweis.isVisible(), "no other device yet: the hint");
  assert.equal(await hinweis.locator('a[href="/docs/windows.md"]').count(), 1);
  assert.equal((await fetch(u.adresse + "/docs/windows.md")).status, 200);
  if (!process.env.OMSI_TEST_TELEFON) {
    t.diagnostic("no phone on a network of its own: the hint's end is not tested");
    return await seite.close();
  }
  // The PC under its own LAN address is no other device.
  const unterLan = await u.browser.newPage();
  await unterLan.goto(erwartet);
  await unterLan.locator("#erreichen").waitFor();
  assert.ok(await unterLan.locator("#hinweis").isVisible());
  await unterLan.close();
  // The phone opens the page; it gets no codes, and the PC no more hint.
  const telefon = async (pfad) => (await ausfuehren("nsenter",
      ["-t", process.env.OMSI_TEST_TELEFON, "-n", "node", "-e",
       `fetch("${erwartet}${pfad}").then(async (r) => process.stdout.write(await r.text()))`])).stdout;
  assert.match(await telefon(""), /<html/);
  assert.equal(JSON.parse(await telefon("api/info")).this_device, false);
  await seite.reload();
  await seite.locator("#erreichen").waitFor();
  assert.ok(await bis(async () => !(await hinweis.isVisible())), "the hint has gone");
  assert.equal((await (await fetch(u.adresse + "/api/info")).json()).other_device_seen, true);
  await seite.close();
});

test("the manifest makes the page installable, its icons load in the sizes it states", async () => {
  const seite = await neueSeite();
  assert.equal(await seite.locator('link[rel="manifest"]').getAttribute("href"), "/manifest.webmanifest");
  const antwort = await fetch(u.adresse + "/manifest.webmanifest");
  assert.match(antwort.headers.get("content-type"), /^application\/manifest\+json/);
  const manifest = await antwort.json();
  assert.equal(manifest.display, "standalone");
  assert.equal(manifest.start_url, "/");
  for (const feld of ["name", "short_name", "theme_color", "background_color"])
    assert.ok(manifest[feld], feld);
  assert.deepEqual(manifest.icons.map((i) => i.sizes), ["any", "192x192", "512x512"]);
  for (const symbol of manifest.icons) {
    const groesse = await seite.evaluate((src) => new Promise((fertig) => {
      const bild = new Image();
      bild.onload = () => fertig(`${bild.naturalWidth}x${bild.naturalHeight}`);
      bild.onerror = () => fertig("error");
      bild.src = src;
    }), symbol.src);
    assert.notEqual(groesse, "error", symbol.src);
    if (symbol.sizes !== "any") assert.equal(groesse, symbol.sizes, symbol.src);
    const datei = await fetch(u.adresse + symbol.src);
    assert.equal(datei.headers.get("content-type").split(";")[0], symbol.type, symbol.src);
  }
  // Chromium's own reading: the manifest parses without a fault and nothing
  // stands in the way of installing the page.
  const cdp = await u.browser.newCDPSession(seite);
  const gelesen = await cdp.send("Page.getAppManifest");
  assert.deepEqual(gelesen.errors, []);
  // The test's browser profile is a private one, which installs nothing: that
  // one finding is the profile's, not the page's.
  const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
  assert.deepEqual(installabilityErrors.filter((f) => f.errorId !== "in-incognito"), []);
  await seite.close();
});

test("on a phone held upright nothing scrolls sideways and every button is a thumb high", async () => {
  const telefon = await u.kontext({ locale: "de-DE", viewport: { width: 390, height: 844 },
                                    isMobile: true, hasTouch: true });
  try {
    const seite = await neueSeite("/", telefon);
    assert.ok(await angebunden(seite));
    await seite.locator("#baukasten summary").click();
    await seite.locator("#bau-felder li").first().waitFor();
    for (const karte of [".fahrt", ".befehle", ".akte"]) {
      const kasten = await seite.locator(karte).boundingBox();
      assert.ok(kasten.x >= 0 && kasten.x + kasten.width <= 390, `${karte} within the screen`);
    }
    const breite = await seite.evaluate(() => document.documentElement.scrollWidth);
    assert.ok(breite <= 390, `the page is ${breite} px wide`);
    const klein = await seite.$$eval("button, select, summary, input", (alle) => alle
        .filter((e) => e.getClientRects().length && e.type !== "checkbox")
        .map((e) => [e.textContent.trim() || e.getAttribute("aria-label") || e.id, e.getBoundingClientRect().height])
        .filter(([, hoehe]) => hoehe < 44));
    assert.deepEqual(klein, []);
    // A checkbox is tapped through its label, which is as high.
    const zeile = await seite.locator("#bau-felder label").first().boundingBox();
    assert.ok(zeile.height >= 44, `label ${zeile.height} px`);
    await seite.close();
  } finally {
    await telefon.close();
  }
});

test("the overlay builder makes an address whose overlay shows the chosen fields in their order", async () => {
  const kontext = await u.kontext();
  await kontext.grantPermissions(["clipboard-read", "clipboard-write"], { origin: u.adresse });
  try {
    const seite = await neueSeite("/", kontext);
    await seite.getByText("Build an overlay").click();
    for (const pfad of await seite.$$eval("#bau-felder input:checked", (e) => e.map((x) => x.dataset.feld)))
      await seite.locator(`#bau-felder input[data-feld="${pfad}"]`).uncheck();
    await seite.getByRole("checkbox", { name: "Trip", exact: true }).check();
    await seite.getByRole("checkbox", { name: "Takings" }).check();
    // Takings up above the trip, by keyboard: the focus stays on the button.
    await seite.getByRole("button", { name: "Move Takings up" }).focus();
    const abstand = await seite.$$eval("#bau-felder input", (e) => {
      const felder = e.map((x) => x.dataset.feld);
      return felder.indexOf("record.takings") - felder.indexOf("trip.trip");
    });
    for (let i = 0; i < abstand; i++) await seite.keyboard.press("Enter");
    await seite.getByRole("checkbox", { name: "Show labels" }).uncheck();
    await seite.getByRole("combobox", { name: "Language of the overlay" }).selectOption("de");
    const adresse = await seite.getByRole("textbox", { name: "Address for the browser source" }).inputValue();
    assert.equal(adresse, `${u.adresse}/overlay?fields=record.takings,trip.trip&labels=0&lang=de`);
    // The preview is that overlay, live.
    assert.equal(await seite.locator("#bau-vorschau").getAttribute("src"), adresse);
    const vorschau = seite.frameLocator("#bau-vorschau");
    assert.ok(await bis(async () => (await vorschau.locator('[data-field="trip.trip"]').textContent()) !== "–"));
    await seite.getByRole("button", { name: "Copy address" }).click();
    assert.ok(await bis(async () => (await seite.locator("#bau-meldung").textContent()) === "Address copied."));
    assert.equal(await seite.evaluate(() => navigator.clipboard.readText()), adresse);

    const overlay = await kontext.newPage();
    await overlay.goto(adresse);
    assert.deepEqual(await overlay.$$eval("[data-field]", (e) => e.map((x) => x.dataset.field)),
                     ["record.takings", "trip.trip"]);
    assert.equal(await overlay.locator(".name").count(), 0);
    assert.ok(await bis(async () => /^\d[\d.]*,\d\d$/.test(await text(overlay, "record.takings"))), "German");
    await seite.close();
    await overlay.close();
  } finally {
    await kontext.close();
  }
});

// Another program's transaction on the logbook's file, held until
// freigeben() (Python's sqlite3, as a database viewer would hold it).
async function logbuchSperren() {
  const sperre = spawn("python3", ["-c", [
    "import sqlite3, sys",
    "c = sqlite3.connect(sys.argv[1], isolation_level=None, timeout=5)",
    "c.execute('BEGIN EXCLUSIVE')",
    "print('gesperrt', flush=True)",
    "sys.stdin.read()",
    "c.execute('COMMIT')",
  ].join("\n"), join(u.verzeichnis, "fahrtenbuch.sqlite")], { stdio: ["pipe", "pipe", "inherit"] });
  await new Promise((fertig, fehler) => {
    sperre.stdout.once("data", fertig);
    sperre.once("exit", () => fehler(new Error("the logbook could not be locked")));
  });
  return () => new Promise((fertig) => { sperre.once("exit", fertig); sperre.stdin.end(); });
}

// A request under a name that is not this machine's own, as a page that
// rebinds its name to this machine makes.
function fremdeAnfrage() {
  return new Promise((fertig, fehler) => {
    const anfrage = httpGet({ host: "127.0.0.1", port: u.port, path: "/api/state",
                              headers: { Host: `fremd.example:${u.port}` } }, (antwort) => {
      antwort.resume();
      antwort.on("end", () => fertig(antwort.statusCode));
    });
    anfrage.on("error", fehler);
  });
}

// The shared stand-in ended and another started in its place with
// `optionen` (see standinStarten); `zurueck()` brings a driving one back.
async function standinErsetzen(optionen, weitere) {
  await u.standin.beenden();
  u.standin = await standinStarten(optionen, weitere);
}
const zurueck = () => standinErsetzen(["--fahren"]);

// A file that "nobody" reads in place of Yama's ptrace_scope.
function scopeDatei(wert) {
  const ordner = mkdtempSync("/tmp/omsi-scope-");
  chmodSync(ordner, 0o755);
  writeFileSync(join(ordner, "ptrace_scope"), wert + "\n", { mode: 0o644 });
  return { pfad: join(ordner, "ptrace_scope"), weg: () => rmSync(ordner, { recursive: true }) };
}

// The web front run by "nobody" as the player's server, with the shared
// stand-in replaced by one of nobody's own that guards itself, as Yama
// guards a game the server did not start; `scope` is the scope it reads.
async function geschuetztesSpiel(scope) {
  await standinErsetzen(["--fahren", "--geschuetzt"], { niemand: true });
  const datei = scopeDatei(scope);
  const host = await hostStarten({ niemand: true, umgebung: { OMSI_PTRACE_SCOPE_DATEI: datei.pfad } });
  return { host, aus: async () => { await host.beenden(); datei.weg(); await zurueck(); } };
}

// What the banners under the header tell, one row a cause: how it is made
// real, `an()`, which answers how it is undone (`aus`) and, where the
// shared web front cannot see the cause, a web front of its own (`host`);
// the cause's entry in the state (`art` "simulator": the attachment's
// reason; "notice": one of the notices) with its code and its text in both
// languages, which the banner shows and the console prints in English; the
// guide's section the banner links. A row `alsRoot` runs the server as
// another user, which only root can.
const BANNER = [
  {
    name: "no game running",
    art: "simulator", code: "no_window",
    an: async () => { await u.standin.beenden(); return { aus: async () => { u.standin = await standinStarten(); } }; },
    text: () => ({
      en: 'No window "Omsi 2": the game is not running, or still starting.',
      de: 'Kein Fenster "Omsi 2": das Spiel läuft nicht oder startet noch.',
    }),
    hilfe: "/docs/linux.md#not-attached-no-window",
    abschnitt: /### Not attached: no window/,
  },
  {
    name: "the window of another program",
    art: "simulator", code: "foreign_window",
    an: async () => { await standinErsetzen(["--modul", "Anders.exe"]); return { aus: zurueck }; },
    text: (pid) => ({
      en: `The window "Omsi 2" belongs to omsi-standin, pid ${pid}, which holds no Omsi.exe: another program, or the game still loading.`,
      de: `Das Fenster "Omsi 2" gehört omsi-standin, pid ${pid}, das kein Omsi.exe enthält: ein anderes Programm, oder das Spiel lädt noch.`,
    }),
    hilfe: "/docs/linux.md#not-attached-another-programs-window",
    abschnitt: /### Not attached: another program's window/,
  },
  {
    name: "the game of another user",
    art: "simulator", code: "other_user", alsRoot: true,
    an: async () => { const host = await hostStarten({ niemand: true }); return { host, aus: host.beenden }; },
    text: (pid) => ({
      en: `The game (omsi-standin, pid ${pid}) runs as another user and may not be read. Run the game and the server as the same user.`,
      de: `Das Spiel (omsi-standin, pid ${pid}) läuft als anderer Benutzer und darf nicht gelesen werden. Spiel und Server als derselbe Benutzer starten.`,
    }),
    hilfe: "/docs/linux.md#not-attached-another-user",
    abschnitt: /### Not attached: another user/,
  },
  {
    name: "Yama's ptrace_scope 1",
    art: "simulator", code: "ptrace_scope", alsRoot: true,
    an: () => geschuetztesSpiel(1),
    text: (pid) => ({
      en: `The game (omsi-standin, pid ${pid}) may not be read, ptrace_scope = 1: only a program's own children may be read. Start the game through the server (omsi-server --launch -- %command%), or give the server the capability (sudo setcap cap_sys_ptrace+ep /usr/bin/omsi-server), or sudo sysctl kernel.yama.ptrace_scope=0.`,
      de: `Das Spiel (omsi-standin, pid ${pid}) darf nicht gelesen werden, ptrace_scope = 1: nur eigene Kindprozesse dürfen gelesen werden. Das Spiel über den Server starten (omsi-server --launch -- %command%), oder dem Server die Fähigkeit geben (sudo setcap cap_sys_ptrace+ep /usr/bin/omsi-server), oder sudo sysctl kernel.yama.ptrace_scope=0.`,
    }),
    hilfe: "/docs/linux.md#not-attached-ptrace_scope",
    abschnitt: /### Not attached: ptrace_scope/,
  },
  {
    name: "a game of the same user that refuses to be read",
    art: "simulator", code: "access_denied", alsRoot: true,
    an: () => geschuetztesSpiel(0),
    text: (pid) => ({
      en: `The game (omsi-standin, pid ${pid}) refuses to be read though it runs as the same user. Give the server the capability: sudo setcap cap_sys_ptrace+ep /usr/bin/omsi-server.`,
      de: `Das Spiel (omsi-standin, pid ${pid}) verweigert das Lesen, obwohl es demselben Benutzer gehört. Dem Server die Fähigkeit geben: sudo setcap cap_sys_ptrace+ep /usr/bin/omsi-server.`,
    }),
    hilfe: "/docs/linux.md#not-attached-access-refused",
    abschnitt: /### Not attached: access refused/,
  },
  {
    name: "no drive loaded",
    art: "simulator", code: "menu_or_loading",
    an: async () => {
      assert.equal(await u.standin.befehl("zaehler unlesbar"), "ok");
      return { aus: async () => u.standin.befehl("zaehler lesbar") };
    },
    text: (pid) => ({
      en: `Attached to the game (omsi-standin, pid ${pid}), no drive loaded: in a menu or loading a map. This is normal.`,
      de: `Mit dem Spiel verbunden (omsi-standin, pid ${pid}), keine Fahrt geladen: im Menü oder beim Laden einer Karte. Das ist normal.`,
    }),
    hilfe: "/docs/linux.md#attached-in-a-menu-or-loading",
    abschnitt: /### Attached: in a menu or loading/,
  },
  {
    // A web front whose patience ran out at once: the minute is not waited.
    name: "counters unreadable for long",
    art: "simulator", code: "unexpected_memory",
    an: async () => {
      const host = await hostStarten({ umgebung: { OMSI_GEDULD_MS: "0" } });
      assert.equal(await u.standin.befehl("zaehler unlesbar"), "ok");
      return { host, aus: async () => { await host.beenden(); await u.standin.befehl("zaehler lesbar"); } };
    },
    text: (pid) => ({
      en: `Attached to the game (omsi-standin, pid ${pid}), but its counters have not been readable for over a minute (not readable). Perhaps a game version whose memory places differ.`,
      de: `Mit dem Spiel verbunden (omsi-standin, pid ${pid}), aber seine Zähler sind seit über einer Minute nicht lesbar (nicht lesbar). Vielleicht eine Spielversion, deren Speicherstellen anders liegen.`,
    }),
    hilfe: "/docs/linux.md#attached-counters-unreadable-for-long",
    abschnitt: /### Attached: counters unreadable for long/,
  },
  {
    name: "the logbook locked by another program",
    art: "notice", code: "logbook_locked",
    an: async () => ({ aus: await logbuchSperren() }),
    text: () => ({
      en: "Another program holds fahrtenbuch.sqlite locked (a database viewer, a backup, a cloud folder). Close it; the logbook tries again every second and loses nothing.",
      de: "Ein anderes Programm hält fahrtenbuch.sqlite gesperrt (ein Datenbankprogramm, eine Sicherung, ein Cloud-Ordner). Es schließen; das Fahrtenbuch versucht es jede Sekunde wieder und verliert nichts.",
    }),
    hilfe: "/docs/linux.md#notice-logbook-locked",
    abschnitt: /### Notice: logbook locked/,
  },
  {
    name: "a request under a foreign name",
    art: "notice", code: "foreign_name_refused",
    an: async () => { assert.equal(await fremdeAnfrage(), 403); return {}; },
    text: () => ({
      en: "Requests under the name \"fremd.example\" were refused: the server answers only under this computer's own names and addresses, so that no other web site reaches it through the browser. Open the page under this computer's address.",
      de: "Anfragen unter dem Namen \"fremd.example\" wurden abgewiesen: der Server antwortet nur unter den Namen und Adressen dieses Rechners, damit keine fremde Website ihn über den Browser erreicht. Die Seite unter der Adresse dieses Rechners öffnen.",
    }),
    hilfe: "/docs/linux.md#notice-foreign-name-refused",
    abschnitt: /### Notice: foreign name refused/,
  },
];

const WAS_TUN = { en: "What to do", de: "Was tun?" };

// The cause's entry in the state of `host`, or nothing yet.
async function eintrag(host, fall) {
  const zustand = await host.zustand();
  if (fall.art === "simulator") return zustand.attachment.reason === fall.code ? zustand.attachment : null;
  return zustand.notices.find((n) => n.code === fall.code) ?? null;
}

async function seitenOeffnen(adresse, deutsch) {
  return { en: await neueSeite("/", u.browser, adresse), de: await neueSeite("/", deutsch, adresse) };
}

test("banners under the header tell why the game is not read and what else to do, in German and English, and link the fix", async () => {
  const deutsch = await u.kontext({ locale: "de-DE" });
  const gemeinsam = await seitenOeffnen(u.adresse, deutsch);
  try {
    for (const seite of Object.values(gemeinsam)) assert.ok(await angebunden(seite));
    // The banners sit right under the header, the attachment's first.
    assert.ok(await gemeinsam.en.evaluate(() =>
      document.querySelector("header").nextElementSibling.id === "anbindung" &&
      document.getElementById("anbindung").nextElementSibling.id === "hinweise"));
    for (const fall of BANNER) {
      if (fall.alsRoot && !alsRoot()) {
        console.log(`# ${fall.name}: not checked, running the server as another user needs root`);
        continue;
      }
      const { host = u.host, aus } = await fall.an();
      const seiten = host === u.host ? gemeinsam : await seitenOeffnen(host.adresse, deutsch);
      const kasten = (sprache) => seiten[sprache].locator(
          fall.art === "simulator" ? "#anbindung" : `#hinweise li[data-code="${fall.code}"]`);
      try {
        const text = fall.text(String(u.standin.prozess.pid));
        assert.ok(await bis(async () => (await eintrag(host, fall)) !== null, 10000), `${fall.name}: in the state`);
        assert.deepEqual((await eintrag(host, fall)).text, text, fall.name);
        const zeile = `${fall.art}: ${text.en} (${fall.code})`;
        assert.ok(await bis(() => host.konsole.includes(zeile)), `${fall.name}: console\n${host.konsole.join("\n")}`);
        for (const sprache of Object.keys(seiten)) {
          // The banner may still show the cause before this one.
          const gezeigt = async () => (await kasten(sprache).textContent()).replace(/\s*\n\s*/g, "");
          const erwartet = text[sprache] + WAS_TUN[sprache];
          await bis(async () => (await kasten(sprache).isVisible()) && (await gezeigt()) === erwartet, 10000);
          assert.ok(await kasten(sprache).isVisible(), `${fall.name}, ${sprache}: banner shown`);
          assert.equal(await gezeigt(), erwartet, `${fall.name}, ${sprache}`);
          assert.equal(await kasten(sprache).locator("a").getAttribute("href"), fall.hilfe, fall.name);
        }
        assert.deepEqual(await barrieren(seiten.de), [], `${fall.name}: page with its banner`);
        const hilfe = await fetch(host.adresse + fall.hilfe.split("#")[0]);
        assert.equal(hilfe.status, 200);
        assert.match(await hilfe.text(), fall.abschnitt);
      } finally {
        if (seiten !== gemeinsam) for (const seite of Object.values(seiten)) await seite.close();
        if (aus) await aus();
      }
      if (!aus || seiten !== gemeinsam) continue;
      for (const sprache of Object.keys(seiten))
        assert.ok(await bis(async () => !(await kasten(sprache).isVisible()), 10000), `${fall.name}, ${sprache}: banner gone`);
    }
  } finally {
    await u.standin.befehl("zaehler lesbar");
    for (const seite of Object.values(gemeinsam)) await seite.close();
    await deutsch.close();
  }
});

test("the diagnosis, linked from the footer, shows where the files live and copies all of it", async () => {
  const kontext = await u.kontext({ permissions: ["clipboard-read", "clipboard-write"] });
  try {
    const seite = await neueSeite("/", kontext);
    await seite.getByRole("link", { name: "Diagnosis" }).click();
    await seite.waitForURL(/\/diagnose$/);
    const bericht = seite.locator("#bericht");
    assert.ok(await bis(async () => /reason: reading/.test(await bericht.textContent())), "report");
    const text = await bericht.textContent();
    // This PC sees the full paths.
    assert.ok(text.includes(`record: ${u.verzeichnis}/savePlugin.cfg`), text);
    assert.ok(text.includes(`logbook: ${u.verzeichnis}/fahrtenbuch.sqlite`), text);
    assert.match(text, /^system: Linux /m);
    assert.match(text, /attachment_history:\n  - since: \d{4}-/);
    // Both ports with their state, the logbook's with its cause, the notices
    // and the console's last lines.
    assert.match(text, /^ports:\n  commands:\n    port: 4041\n    state: not_tried\n/m);
    assert.match(text, new RegExp(`^  web:\\n    port: ${u.port}\\n    state: bound\\n    error: null\\n    holder: null$`, "m"));
    assert.match(text, /^logbook:\n  state: writing\n  cause: null$/m);
    assert.match(text, /^notices:\n  - code: foreign_name_refused\n/m);
    assert.match(text, /^console:\n  - time: \d{4}-\d\d-\d\dT[\d:.]+Z\n    line: /m);
    assert.match(text, /^    line: simulator: Reading the game/m);
    await seite.getByRole("button", { name: "Copy all" }).click();
    assert.ok(await bis(async () => (await seite.locator("#kopiert").textContent()) === "Copied."));
    assert.equal(await seite.evaluate(() => navigator.clipboard.readText()), text);
    assert.deepEqual(await barrieren(seite), [], "diagnosis page");
    await seite.close();
  } finally {
    await kontext.close();
  }
});

test("axe-core finds nothing serious on the page, the builder, the question, the overlay", async () => {
  const deutsch = await u.kontext({ locale: "de-DE" });
  try {
    const seite = await neueSeite("/", deutsch);
    assert.ok(await angebunden(seite));
    await seite.locator("#baukasten summary").click();
    await seite.locator("#bau-felder li").first().waitFor();
    await seite.locator("#codes img, #codes p").first().waitFor();
    assert.deepEqual(await barrieren(seite), [], "page with its builder open");
    await seite.getByRole("button", { name: "Freies Spiel", exact: true }).click();
    assert.deepEqual(await barrieren(seite), [], "the confirm step");
    await seite.keyboard.press("Escape");
    const overlay = await neueSeite("/overlay", deutsch);
    assert.ok(await bis(() => overlay.evaluate(() => document.body.dataset.state === "attached")));
    assert.deepEqual(await barrieren(overlay), [], "overlay");
    await overlay.close();
    await seite.close();
  } finally {
    await deutsch.close();
  }
});

test("the overlay shows the chosen fields, changing, on a transparent background", async () => {
  const seite = await neueSeite("/overlay?fields=record.distance,trip.line&labels=0");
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
  const nehmen = async () => {
    for (;;) {
      const halt = new AbortController();
      const antwort = await fetch(u.adresse + "/api/events", { signal: halt.signal });
      if (antwort.status !== 200) {
        assert.equal(antwort.status, 503);
        assert.equal(antwort.headers.get("retry-after"), "5");
        return;
      }
      gehalten.push(halt);
      assert.ok(gehalten.length <= 64, "no limit on streams");
    }
  };
  await nehmen();
  // The streams of pages closed just before may hold their places a moment
  // longer (longer on a busy machine), and free them for the page below:
  // places freed are taken too, until none came free for a second and a half.
  for (let ruhig = 0; ruhig < 3;) {
    await new Promise((fertig) => setTimeout(fertig, 500));
    const vorher = gehalten.length;
    await nehmen();
    ruhig = gehalten.length === vorher ? ruhig + 1 : 0;
  }
  const seite = await neueSeite();
  const overlay = await neueSeite("/overlay");
  assert.ok(await bis(async () => (await status(seite)) === "reconnecting"), "reconnecting");
  assert.equal(await text(seite, "attached"), "reconnecting");
  assert.equal(await seite.evaluate(() => document.body.dataset.verbindung), "getrennt");
  const blass = await seite.locator('main [data-field="record.distance"]').evaluate(
      (e) => Number(getComputedStyle(e).opacity));
  assert.ok(blass < 1, "old values are dimmed");
  assert.ok(await bis(() => overlay.evaluate(() => document.body.dataset.state === "reconnecting")));
  await new Promise((fertig) => setTimeout(fertig, 2000));
  for (const halt of gehalten) halt.abort();
  // The back-off has grown to a few seconds by now; both try again alone.
  assert.ok(await bis(async () => (await status(seite)) === "attached", 20000), "page back");
  assert.equal(await seite.evaluate(() => document.body.dataset.verbindung), "offen");
  assert.ok(await bis(() => overlay.evaluate(() => document.body.dataset.state === "attached"), 20000),
            "overlay back");
  await seite.close();
  await overlay.close();
});
