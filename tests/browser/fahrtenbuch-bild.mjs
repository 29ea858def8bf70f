// Takes the README's picture of the logbook page: a week of earlier trips
// put into the file (as another program could), then half a minute of the
// stand-in driving, changing trips, with the page open.
//
//   OMSI_STANDIN=build/gcc/tools/standin/omsi-standin \
//   OMSI_WEB_HOST=build/gcc/tests/omsi-web-host \
//   node tests/browser/fahrtenbuch-bild.mjs docs/fahrtenbuch-seite.png
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { bis, schliessen, starten, warte } from "./umgebung.mjs";

// Six days of earlier trips, written with Python's sqlite3 module.
const VORGESCHICHTE = String.raw`
import random, sqlite3, sys, datetime
random.seed(21)
db = sqlite3.connect(sys.argv[1], timeout=10)
spalten = [r[1] for r in db.execute("PRAGMA table_info(trips)")][1:]
laufend = ["stops", "late", "early", "distance", "accidents", "hit_and_run",
           "serious_accidents", "injured_pedestrians", "tickets", "takings"]
jetzt = datetime.datetime.now(datetime.timezone.utc)
for tag in range(6, 0, -1):
    beginn = (jetzt - datetime.timedelta(days=tag)).replace(hour=15, minute=0, second=0, microsecond=0)
    z = lambda t: t.strftime("%Y-%m-%dT%H:%M:%S.000Z")
    db.execute("INSERT INTO sessions (pid, start_mark, system_run, first_seen, last_seen, ended) "
               "VALUES (?, ?, 'bild', ?, ?, 'closed')", (4000 + tag, tag, z(beginn), z(beginn)))
    sitzung = db.execute("SELECT last_insert_rowid()").fetchone()[0]
    start = {k: 0 for k in laufend}
    for n in range(random.randint(3, 5)):
        ende = beginn + datetime.timedelta(minutes=random.randint(18, 40))
        mehr = {"stops": random.randint(10, 24)}
        mehr["late"] = random.randint(0, mehr["stops"] // 4)
        mehr["early"] = random.randint(0, 2)
        mehr["distance"] = random.randint(6000, 15000)
        mehr["accidents"] = 1 if random.random() < 0.15 else 0
        mehr.update(hit_and_run=0, serious_accidents=0, injured_pedestrians=0)
        mehr["tickets"] = random.randint(15, 50)
        mehr["takings"] = round(mehr["tickets"] * random.uniform(1.6, 2.4), 2)
        werte = {"session_id": sitzung, "started": z(beginn), "ended": z(ende), "updated": z(ende),
                 "end_reason": "changed", "line": random.choice([62, 62, 5, 33]), "block": 4,
                 "trip": n + 1, "timetable": 1, "start_x": 10.0, "start_y": 20.0, "start_tile": 3,
                 "end_x": 200.0, "end_y": 150.0, "end_tile": 9}
        for k in laufend:
            werte["start_" + k] = start[k]
            werte["end_" + k] = start[k] + mehr[k]
            werte[k] = mehr[k]
            start[k] += mehr[k]
        for k in ["comfort1", "comfort2"]:
            werte["start_" + k] = werte["end_" + k] = 100
        for k in ["ticket_rating1", "ticket_rating2"]:
            werte["start_" + k] = werte["end_" + k] = 0
        werte["start_driving_style"] = werte["end_driving_style"] = round(random.uniform(86, 98), 1)
        db.execute(f"INSERT INTO trips ({', '.join(spalten)}) VALUES ({', '.join('?' * len(spalten))})",
                   [werte[s] for s in spalten])
        beginn = ende
db.commit()
`;

const [bild] = process.argv.slice(2);
const u = await starten();
try {
  const datei = join(u.verzeichnis, "fahrtenbuch.sqlite");
  await bis(async () => (await (await fetch(u.adresse + "/api/logbook/sessions")).json()).sessions.length > 0, 10000);
  execFileSync("python3", ["-c", VORGESCHICHTE, datei]);
  for (const wechsel of ["set trip 8", "set linie 5", "set linie 62", "set trip 9"]) {
    await warte(6000);
    await u.standin.befehl(wechsel);
  }
  await warte(3000);
  const seite = await u.browser.newPage();
  await seite.setViewportSize({ width: 1280, height: 900 });
  await seite.goto(u.adresse + "/logbook");
  await warte(6000);
  await seite.screenshot({ path: bild, fullPage: true });
} finally {
  await schliessen(u);
}
