// Takes the README's pictures of the page against the stand-in in drive
// mode: after half a minute of driving, the desktop view (English, with the
// QR code of the LAN address) and a phone's held upright (German).
//
// OMSI_WEB_PORT=4042 shows the real port in the page. Run it as the
// browser tests run, in a network namespace of its own with a LAN address
// (tests/browser/netz.sh), where nothing else listens:
//
//   unshare -n bash -c 'cd tests/browser && source netz.sh && omsi_netz_aufbauen &&
//     OMSI_WEB_PORT=4042 OMSI_STANDIN=../../build/gcc/tools/standin/omsi-standin \
//     OMSI_WEB_HOST=../../build/gcc/tests/omsi-web-host \
//     node bildschirmfoto.mjs ../../docs/web-seite.png ../../docs/web-telefon.png'
import { schliessen, starten, warte } from "./umgebung.mjs";

const [breitBild, telefonBild] = process.argv.slice(2);
const u = await starten();
try {
  const seite = await u.browser.newPage();
  await seite.setViewportSize({ width: 1280, height: 900 });
  await seite.goto(u.adresse + "/");
  let telefon;
  if (telefonBild) {
    const kontext = await u.kontext({ locale: "de-DE", viewport: { width: 390, height: 844 },
                                      deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    telefon = await kontext.newPage();
    await telefon.goto(u.adresse + "/");
  }
  await warte(30000);
  await seite.screenshot({ path: breitBild, fullPage: true });
  if (telefon) await telefon.screenshot({ path: telefonBild });
} finally {
  await schliessen(u);
}
