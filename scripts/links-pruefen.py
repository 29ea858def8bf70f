#!/usr/bin/env python3
"""Checks the README and the guides under docs/ the way a reader follows them:
every relative link (Markdown links and pictures, HTML src and href) names a
file that exists, and a link with a #fragment into a Markdown file names a
heading there (its GitHub-style anchor). The program's pages (web/seiten/)
may link to the guides it serves under /docs/: each such link must name one.
The README must also keep the two set-up commands, ./run and ./test, as
commands of their own.

Usage: links-pruefen.py [ROOT]   (default: this repository)

Prints each fault with its file and line, then "N passed, M failed" (./test
counts that line); the exit status is 1 when anything failed."""
import pathlib
import re
import sys
import urllib.parse

LINK = re.compile(r"!?\[[^\]]*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENZ = re.compile(r"^\s{0,3}\[[^\]]+\]:\s*<?([^\s>]+)>?")
HTML = re.compile(r"<(?:a|img)\b[^>]*?\b(?:href|src)\s*=\s*\"([^\"]+)\"", re.I)
SCHEMA = re.compile(r"^[a-zA-Z][a-zA-Z0-9+.-]*:|^//")
CODESPANNE = re.compile(r"(`+)(.+?)\1")
ZAUN = re.compile(r"^\s{0,3}(```|~~~)")
UEBERSCHRIFT = re.compile(r"^\s{0,3}(#{1,6})\s+(.*?)\s*#*\s*$")


def zeilen_ausser_code(text):
    """(line number, line) of every line that is not in a code block."""
    im_zaun = False
    for nummer, zeile in enumerate(text.splitlines(), 1):
        if ZAUN.match(zeile):
            im_zaun = not im_zaun
            continue
        if im_zaun or zeile.startswith("    ") or zeile.startswith("\t"):
            continue
        yield nummer, zeile


def anker(ueberschrift):
    """The anchor GitHub gives a heading: its text as shown (code spans,
    links and emphasis reduced to their text), lower case, without
    punctuation, spaces as hyphens."""
    text = CODESPANNE.sub(lambda m: m.group(2), ueberschrift)
    text = re.sub(r"!?\[([^\]]*)\]\([^)]*\)", r"\1", text)
    text = re.sub(r"<[^>]+>", "", text)
    text = text.replace("*", "")
    text = re.sub(r"[^\w\- ]", "", text.lower())
    return text.replace(" ", "-")


def anker_von(datei, gelesen={}):
    if datei not in gelesen:
        gesehen = {}
        liste = set()
        for _, zeile in zeilen_ausser_code(datei.read_text(encoding="utf-8")):
            m = UEBERSCHRIFT.match(zeile)
            if not m:
                continue
            a = anker(m.group(2))
            n = gesehen.get(a, 0)
            gesehen[a] = n + 1
            liste.add(a if n == 0 else f"{a}-{n}")
        for m in re.finditer(r"<a\b[^>]*\b(?:id|name)\s*=\s*\"([^\"]+)\"",
                             datei.read_text(encoding="utf-8")):
            liste.add(m.group(1))
        gelesen[datei] = liste
    return gelesen[datei]


def ziele(text):
    """(line number, target) of every link outside code."""
    for nummer, zeile in zeilen_ausser_code(text):
        ohne_code = CODESPANNE.sub("", zeile)
        for muster in (LINK, HTML):
            for m in muster.finditer(ohne_code):
                yield nummer, m.group(1)
        m = REFERENZ.match(ohne_code)
        if m:
            yield nummer, m.group(1)


def link_fehler(wurzel, datei, ziel):
    """Why the link does not resolve, or None."""
    pfad, _, fragment = ziel.partition("#")
    pfad = urllib.parse.unquote(pfad)
    if not pfad:
        zieldatei = datei
    elif pfad.startswith("/"):
        zieldatei = wurzel / pfad.lstrip("/")
    else:
        zieldatei = datei.parent / pfad
    if not zieldatei.exists():
        return "no such file"
    if fragment and zieldatei.suffix == ".md":
        if urllib.parse.unquote(fragment).lower() not in anker_von(zieldatei.resolve()):
            return f"no heading with the anchor #{fragment} in {zieldatei.resolve().relative_to(wurzel)}"
    return None


def main():
    wurzel = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else
                          pathlib.Path(__file__).resolve().parent.parent).resolve()
    readme = wurzel / "README.md"
    dateien = [readme] + sorted((wurzel / "docs").glob("*.md"))
    bestanden = gescheitert = 0

    def ergebnis(fehler, wo):
        nonlocal bestanden, gescheitert
        if fehler:
            gescheitert += 1
            print(f"{wo}: {fehler}")
        else:
            bestanden += 1

    for datei in dateien:
        if not datei.exists():
            ergebnis("missing", datei.relative_to(wurzel))
            continue
        for nummer, ziel in ziele(datei.read_text(encoding="utf-8")):
            if SCHEMA.match(ziel):
                continue
            fehler = link_fehler(wurzel, datei, ziel)
            ergebnis(fehler and f"broken link {ziel}: {fehler}",
                     f"{datei.relative_to(wurzel)}:{nummer}")

    # The pages the program serves link to the guides under /docs/, which
    # it serves from docs/: each such link must name a guide that exists.
    for seite in sorted((wurzel / "web" / "seiten").glob("*.html")):
        for nummer, zeile in enumerate(seite.read_text(encoding="utf-8").splitlines(), 1):
            for m in HTML.finditer(zeile):
                if m.group(1).startswith("/docs/"):
                    fehler = link_fehler(wurzel, seite, m.group(1))
                    ergebnis(fehler and f"broken link {m.group(1)}: {fehler}",
                             f"{seite.relative_to(wurzel)}:{nummer}")

    # The set-up on a fresh machine: each command on a line of its own in
    # a code block of the README.
    code = readme.read_text(encoding="utf-8").splitlines() if readme.exists() else []
    for befehl in ("./run", "./test"):
        da = any(re.match(r"^\s+" + re.escape(befehl) + r"(\s|$)", z) for z in code)
        ergebnis(None if da else f"the set-up command {befehl} is missing", "README.md")

    print(f"{bestanden} passed, {gescheitert} failed")
    return 1 if gescheitert else 0


if __name__ == "__main__":
    sys.exit(main())
