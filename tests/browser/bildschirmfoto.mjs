// Takes the README's pictures of the page against the stand-in in drive
// mode: after half a minute of driving, the desktop view and a phone's.
//
// OMSI_WEB_PORT=4042 shows the real port in the page (in a network
// namespace of its own, where nothing else listens).
//
//   OMSI_STANDIN=build/gcc/tools/standin/omsi-standin \
//   OMSI_WEB_HOST=build/gcc/tests/omsi-web-host \
//   node tests/browser/bildschirmfoto.mjs docs/web-seite.png docs/web-telefon.png
import { schliessen, starten, warte } from "./umgebung.mjs";

const [breitBild, telefonBild] = process.argv.slice(2);
const u = await starten();
try {
  const seite = await u.browser.newPage();
  await seite.setViewportSize({ width: 1280, height: 900 });
  await seite.goto(u.adresse + "/");
  await warte(30000);
  await seite.screenshot({ path: breitBild, fullPage: true });
  if (telefonBild) {
    await seite.setViewportSize({ width: 390, height: 844 });
    await warte(1000);
    await seite.screenshot({ path: telefonBild });
  }
} finally {
  await schliessen(u);
}
