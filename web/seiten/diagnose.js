// The diagnosis page: /api/diagnose as plain text lines, and one button that
// copies all of it for a bug report.
"use strict";

// "key: value" lines, nested objects indented, lists one item a line.
function alsText(wert, einzug = "") {
  const zeilen = [];
  for (const [schluessel, inhalt] of Object.entries(wert)) {
    if (Array.isArray(inhalt)) {
      zeilen.push(`${einzug}${schluessel}:`);
      for (const eintrag of inhalt) {
        if (eintrag !== null && typeof eintrag === "object")
          zeilen.push(`${einzug}  - ` + alsText(eintrag, "").split("\n").join(`\n${einzug}    `));
        else zeilen.push(`${einzug}  - ${eintrag}`);
      }
    } else if (inhalt !== null && typeof inhalt === "object") {
      zeilen.push(`${einzug}${schluessel}:`);
      zeilen.push(alsText(inhalt, einzug + "  "));
    } else {
      const text = (schluessel === "since" || schluessel === "time") && typeof inhalt === "number"
        ? new Date(inhalt).toISOString() : String(inhalt);
      zeilen.push(`${einzug}${schluessel}: ${text}`);
    }
  }
  return zeilen.join("\n");
}

async function laden() {
  const bericht = document.getElementById("bericht");
  try {
    const antwort = await fetch("/api/diagnose", { cache: "no-store" });
    bericht.textContent = alsText(await antwort.json()) + "\n";
  } catch {
    bericht.textContent = t("diagnose.fehler");
  }
}

async function kopieren() {
  const text = document.getElementById("bericht").textContent;
  const meldung = document.getElementById("kopiert");
  try {
    await navigator.clipboard.writeText(text);
    meldung.textContent = t("diagnose.kopiert");
  } catch {
    // Without the clipboard (a page not served over loopback): select it.
    getSelection().selectAllChildren(document.getElementById("bericht"));
    meldung.textContent = t("diagnose.markiert");
  }
}

texteAnwenden();
document.getElementById("kopieren").addEventListener("click", kopieren);
laden();
