#!/usr/bin/env python3
"""Runs benchmark programs and prints ratios against baselines measured in
the same run. Usage: vergleich.py BUILD_DIR

Each comparison names a measured benchmark, its baseline and the counter
compared (p50_us, p99_us or the real time per iteration)."""
import json
import os
import subprocess
import sys
import tempfile

# (program, benchmark, baseline program, baseline benchmark, counter, goal)
VERGLEICHE = [
    ("bench_server", "BM_FahrerakteRundreise", "bench_server", "BM_EchoRundreise", "p50_us", 1.3),
]


def laufen(programm, ergebnisse):
    if programm in ergebnisse:
        return
    pfad = os.path.join(sys.argv[1], "bench", programm)
    with tempfile.NamedTemporaryFile(suffix=".json") as aus:
        subprocess.run([pfad, "--benchmark_out=" + aus.name, "--benchmark_out_format=json"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        daten = json.load(open(aus.name))
    ergebnisse[programm] = {b["name"].split("/")[0]: b for b in daten["benchmarks"]}


def wert(eintrag, zaehler):
    if zaehler == "time":
        return eintrag["real_time"]
    return eintrag[zaehler]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    ergebnisse = {}
    print(f"{'measured':32} {'baseline':26} {'counter':8} {'value':>10} {'base':>10} {'ratio':>7}  goal")
    for programm, name, basisProgramm, basisName, zaehler, ziel in VERGLEICHE:
        laufen(programm, ergebnisse)
        laufen(basisProgramm, ergebnisse)
        gemessen = wert(ergebnisse[programm][name], zaehler)
        basis = wert(ergebnisse[basisProgramm][basisName], zaehler)
        verhaeltnis = gemessen / basis
        urteil = "ok" if ziel is None or verhaeltnis <= ziel else "MISSED"
        zielText = "-" if ziel is None else f"<= {ziel} {urteil}"
        print(f"{name:32} {basisName:26} {zaehler:8} {gemessen:10.2f} {basis:10.2f} {verhaeltnis:7.2f}  {zielText}")


if __name__ == "__main__":
    main()
