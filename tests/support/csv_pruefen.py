#!/usr/bin/env python3
"""Reads the logbook's CSV with Python's csv module and checks it against
the JSON of the same trips: the header names every column with its unit,
and every value of every trip equals the JSON's (integers as integers,
reals as the same double, texts alike, an empty field for null).

Usage: csv_pruefen.py TRIPS.json TRIPS.csv   (exit 0 when all is equal)"""
import csv
import json
import sys

# The record's lines as a spreadsheet's user reads them, kept here apart
# from the program's own table.
AKTE = [
    ("stops", "stops served (count)"),
    ("late", "late stops (count)"),
    ("early", "early stops (count)"),
    ("distance", "distance (m)"),
    ("accidents", "accidents (count)"),
    ("hit_and_run", "hit-and-run accidents (count)"),
    ("serious_accidents", "serious accidents (count)"),
    ("injured_pedestrians", "injured pedestrians (count)"),
    ("tickets", "tickets sold (count)"),
    ("takings", "takings (money)"),
    ("comfort1", "passenger comfort 1 (rating)"),
    ("comfort2", "passenger comfort 2 (rating)"),
    ("ticket_rating1", "ticket sales rating 1 (rating)"),
    ("ticket_rating2", "ticket sales rating 2 (rating)"),
    ("driving_style", "driving style (%)"),
]
LAUFEND = 10  # the first ten lines are running counts: their growth is kept


def spalten():
    s = [
        ("id", "id"),
        ("session", "session"),
        ("started (UTC, ISO 8601)", "started"),
        ("started (local time, ISO 8601)", "started_local"),
        ("ended (UTC, ISO 8601)", "ended"),
        ("ended (local time, ISO 8601)", "ended_local"),
        ("values read (UTC, ISO 8601)", "updated"),
        ("end reason", "end_reason"),
        ("line", "line"),
        ("block", "block"),
        ("trip", "trip"),
        ("timetable (1 on, 0 off)", "timetable"),
    ]
    for wann in ("start", "end"):
        s += [(f"{wann} x (m)", f"{wann}_position.x"), (f"{wann} y (m)", f"{wann}_position.y"),
              (f"{wann} tile", f"{wann}_position.tile")]
    s += [(kopf, f"differences.{name}") for name, kopf in AKTE[:LAUFEND]]
    for wann in ("start", "end"):
        s += [(f"at {wann}: {kopf}", f"{wann}_record.{name}") for name, kopf in AKTE]
    return s


def wert(objekt, pfad):
    for teil in pfad.split("."):
        objekt = objekt[teil]
    return objekt


def gleich(feld, erwartet):
    if erwartet is None:
        return feld == ""
    if isinstance(erwartet, bool):
        return False
    if isinstance(erwartet, int):
        return int(feld) == erwartet
    if isinstance(erwartet, float):
        return float(feld) == erwartet
    return feld == erwartet


def main():
    fahrten = json.load(open(sys.argv[1], encoding="utf-8"))["trips"]
    with open(sys.argv[2], newline="", encoding="utf-8") as datei:
        zeilen = list(csv.reader(datei, strict=True))
    fehler = []
    erwartet = spalten()
    if zeilen[0] != [kopf for kopf, _ in erwartet]:
        fehler.append(f"header: {zeilen[0]}")
    if len(zeilen) - 1 != len(fahrten):
        fehler.append(f"{len(zeilen) - 1} rows for {len(fahrten)} trips")
    nach_id = {f["id"]: f for f in fahrten}
    for zeile in zeilen[1:]:
        if len(zeile) != len(erwartet):
            fehler.append(f"row of {len(zeile)} fields: {zeile}")
            continue
        fahrt = nach_id.get(int(zeile[0]))
        if fahrt is None:
            fehler.append(f"row {zeile[0]} is no trip of the JSON")
            continue
        for (kopf, pfad), feld in zip(erwartet, zeile):
            soll = wert(fahrt, pfad)
            if not gleich(feld, soll):
                fehler.append(f"trip {zeile[0]}, {kopf}: CSV {feld!r}, JSON {soll!r}")
    for f in fehler:
        print(f, file=sys.stderr)
    print(f"{len(zeilen) - 1} rows of {len(erwartet)} fields compared, {len(fehler)} differences")
    sys.exit(1 if fehler else 0)


if __name__ == "__main__":
    main()
