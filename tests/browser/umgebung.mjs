// What the browser tests run against: the stand-in simulator in drive mode,
// the polling thread and the web front on a free port (omsi-web-host), and
// Debian's Chromium driven by Playwright, in English unless a test opens a
// context of its own in another language. Every process started here is
// ended by schliessen().
import { spawn } from "node:child_process";
import { chmodSync, chownSync, copyFileSync, mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { createRequire } from "node:module";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { basename, dirname, join, resolve } from "node:path";
import { createInterface } from "node:readline";
import { chromium } from "playwright-core";

export const CHROMIUM = process.env.OMSI_CHROMIUM || "/usr/bin/chromium";

// Without the networking switches Chromium reaches out to the internet at
// start, and a closed network refuses its connections.
const CHROMIUM_SCHALTER = [
  "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
  "--disable-background-networking", "--disable-component-update", "--disable-sync",
  // A name of another site that leads to this machine, as a rebinding
  // page's or a mistyped one would.
  "--host-resolver-rules=MAP fremd.example 127.0.0.1",
];

function freierPort() {
  return new Promise((fertig, fehler) => {
    const server = createServer();
    server.once("error", fehler);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => fertig(port));
    });
  });
}

const AXE = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

// axe-core's findings of impact serious or critical on `seite`, as
// "rule: element" lines.
export async function barrieren(seite) {
  await seite.evaluate(AXE);
  const ergebnis = await seite.evaluate(() => axe.run(document, { resultTypes: ["violations"] }));
  return ergebnis.violations.filter((v) => v.impact === "serious" || v.impact === "critical")
      .flatMap((v) => v.nodes.map((n) => `${v.id}: ${n.target.join(" ")}`));
}

export const warte = (ms) => new Promise((fertig) => setTimeout(fertig, ms));

// Waits up to `frist` ms for `bedingung()` (may be async) to hold.
export async function bis(bedingung, frist = 5000) {
  const ende = Date.now() + frist;
  for (;;) {
    if (await bedingung()) return true;
    if (Date.now() > ende) return false;
    await warte(50);
  }
}

// Lines a process writes to stdout, kept as they come.
function zeilenSammeln(prozess) {
  const zeilen = [];
  createInterface({ input: prozess.stdout }).on("line", (zeile) => zeilen.push(zeile));
  return zeilen;
}

// The stand-in, driven through its line protocol on stdin and stdout.
class Standin {
  constructor(pfad, optionen, weitere = {}) {
    this.prozess = spawn(pfad, optionen, { stdio: ["pipe", "pipe", "inherit"], ...weitere });
    this.zeilen = [];
    this.wartende = [];
    createInterface({ input: this.prozess.stdout }).on("line", (zeile) => {
      const wartend = this.wartende.shift();
      if (wartend) wartend(zeile);
      else this.zeilen.push(zeile);
    });
  }
  naechsteZeile(frist = 5000) {
    if (this.zeilen.length) return Promise.resolve(this.zeilen.shift());
    return new Promise((fertig, fehler) => {
      const uhr = setTimeout(() => fehler(new Error("the stand-in did not answer")), frist);
      this.wartende.push((zeile) => { clearTimeout(uhr); fertig(zeile); });
    });
  }
  async befehl(zeile) {
    this.prozess.stdin.write(zeile + "\n");
    return this.naechsteZeile();
  }
  async lies(name) {
    const antwort = await this.befehl("get " + name);
    if (!antwort.startsWith("ok ")) throw new Error(antwort);
    return Number(antwort.slice(3));
  }
  beenden() { return beenden(this.prozess); }
}

// Kills `prozess` and waits for its end, so that the next test finds no
// simulator of this one.
function beenden(prozess) {
  if (prozess.exitCode !== null || prozess.signalCode !== null) return Promise.resolve();
  return new Promise((fertig) => {
    prozess.once("exit", fertig);
    prozess.kill("SIGKILL");
  });
}

// User and group 65534 ("nobody"): another user than the tests' own.
export const NIEMAND = 65534;
export const alsRoot = () => process.getuid() === 0;
const aufgeraeumt = [];

// Whether every user may run the program at `pfad`: it and each folder
// above it open to others.
function fuerAlle(pfad) {
  for (let teil = pfad; teil !== dirname(teil); teil = dirname(teil))
    if ((statSync(teil).mode & 0o001) === 0) return false;
  return true;
}

// The program at `pfad`, or a copy of it, that "nobody" may run: the build
// folder may lie where only its owner may enter.
const kopien = new Map();
function fuerNiemand(pfad) {
  if (fuerAlle(pfad)) return pfad;
  if (!kopien.has(pfad)) {
    const ordner = mkdtempSync("/tmp/omsi-niemand-");
    aufgeraeumt.push(ordner);
    chmodSync(ordner, 0o755);
    const kopie = join(ordner, basename(pfad));
    copyFileSync(pfad, kopie);
    chmodSync(kopie, 0o755);
    kopien.set(pfad, kopie);
  }
  return kopien.get(pfad);
}

// Starts a stand-in with `optionen` (as "nobody" with `niemand`) and waits
// until it is ready.
export async function standinStarten(optionen = ["--fahren"], { niemand = false } = {}) {
  const pfad = resolve(process.env.OMSI_STANDIN);
  const standin = niemand
    ? new Standin(fuerNiemand(pfad), optionen,
                  { uid: NIEMAND, gid: NIEMAND, env: { ...process.env, TMPDIR: "/tmp" } })
    : new Standin(pfad, optionen);
  const bereit = await standin.naechsteZeile(10000);
  if (!bereit.startsWith("bereit")) throw new Error("stand-in: " + bereit);
  return standin;
}

// Starts the polling thread, the logbook and the web front (omsi-web-host)
// in a folder of its own on `port` (a free one without), as "nobody" with
// `niemand`, with `umgebung` added to its environment, and waits until it
// answers. Its console lines gather in `konsole`.
export async function hostStarten({ port, niemand = false, umgebung = {} } = {}) {
  const host = { verzeichnis: mkdtempSync(join(niemand ? "/tmp" : tmpdir(), "omsi-browser-")) };
  aufgeraeumt.push(host.verzeichnis);
  host.port = port || await freierPort();
  const pfad = resolve(process.env.OMSI_WEB_HOST);
  const weitere = { cwd: host.verzeichnis, env: { ...process.env, ...umgebung } };
  if (niemand) {
    chownSync(host.verzeichnis, NIEMAND, NIEMAND);
    Object.assign(weitere, { uid: NIEMAND, gid: NIEMAND });
  }
  host.prozess = spawn(niemand ? fuerNiemand(pfad) : pfad, [String(host.port)],
                       { stdio: ["ignore", "pipe", "inherit"], ...weitere });
  host.konsole = zeilenSammeln(host.prozess);
  host.adresse = `http://127.0.0.1:${host.port}`;
  host.zustand = async () => (await fetch(host.adresse + "/api/state")).json();
  host.beenden = () => beenden(host.prozess);
  const antwortet = await bis(async () => {
    try {
      return (await fetch(host.adresse + "/api/state")).ok;
    } catch {
      return false;
    }
  }, 10000);
  if (!antwortet) throw new Error("the web front did not answer");
  return host;
}

export async function starten() {
  const umgebung = { standin: await standinStarten() };
  umgebung.host = await hostStarten({ port: Number(process.env.OMSI_WEB_PORT) });
  for (const name of ["verzeichnis", "port", "adresse", "konsole"]) umgebung[name] = umgebung.host[name];
  const laeuft = await bis(async () => (await umgebung.host.zustand()).attached === true, 10000);
  if (!laeuft) throw new Error("the web front did not attach to the stand-in");
  umgebung.chromium = await chromium.launch({
    executablePath: CHROMIUM, headless: true, args: CHROMIUM_SCHALTER,
  });
  umgebung.kontext = (optionen = {}) => umgebung.chromium.newContext({ locale: "en-US", ...optionen });
  umgebung.browser = await umgebung.kontext();
  return umgebung;
}

export async function schliessen(umgebung) {
  if (!umgebung) return;
  await umgebung.chromium?.close();
  if (umgebung.host) await umgebung.host.beenden();
  await umgebung.standin?.beenden();
  for (const ordner of aufgeraeumt.splice(0)) rmSync(ordner, { recursive: true, force: true });
}
