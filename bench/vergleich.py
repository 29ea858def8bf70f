#!/usr/bin/env python3
"""Runs the benchmark programs of a build and prints each figure against a
baseline measured in the same run, with the goal where there is one.

Usage: vergleich.py BUILD_DIR [PROGRAM ...]   (default: every program below)

bench_programm, bench_klienten, bench_ruhe and bench_dauer use port 4041 and a
stand-in simulator window: they need DISPLAY and must not run beside the tests."""
import json
import os
import subprocess
import sys
import tempfile

# label, (program, benchmark, counter), (program, benchmark, counter) of the
# baseline, goal for the ratio, goal for the value itself. The counter
# "time" is the real time per iteration in nanoseconds. A goal is an upper
# bound; (">=", x) is a lower one, and ("+<=", x) bounds the value minus the
# baseline instead of their ratio (one 200 ms pass more at most, say).
VERGLEICHE = [
    ("fahrerakte round trip p50 vs echo",
     ("bench_server", "BM_FahrerakteRundreise", "p50_us"),
     ("bench_server", "BM_FahrerakteRundreise", "echo_p50_us"), 1.3, None),
    ("koordinaten round trip p50 vs echo",
     ("bench_programm", "BM_KoordinatenRundreise", "p50_us"),
     ("bench_programm", "BM_KoordinatenRundreise", "echo_p50_us"), 3, None),
    ("primitive read (base known) vs bare process_vm_readv [ns]",
     ("bench_programm", "BM_PrimitivLesen", "time"),
     ("bench_programm", "BM_BloszesProcessVmReadv", "time"), None, None),
    ("module lookup, 2000 maps lines vs one read [ns]",
     ("bench_plattform", "BM_ModulBasis", "time"),
     ("bench_plattform", "BM_SpeicherLesen4", "time"), None, None),
    ("pauseMachen reply to pause byte p50 vs 200 ms pass [us]",
     ("bench_programm", "BM_PauseBisSimulator", "p50_us"),
     ("bench_programm", "BM_PauseBisSimulator", "takt_us"), None, None),
    ("pauseMachen reply to pause byte p99 vs 200 ms pass [us]",
     ("bench_programm", "BM_PauseBisSimulator", "p99_us"),
     ("bench_programm", "BM_PauseBisSimulator", "takt_us"), None, 10000),
    ("counter to store p50, 4 clients flooding vs none [us]",
     ("bench_programm", "BM_ZaehlerBisStoreBeiSteuerflut", "p50_us"),
     ("bench_programm", "BM_ZaehlerBisStore", "p50_us"), None, None),
    ("counter to store p99, 4 clients flooding vs none [us]",
     ("bench_programm", "BM_ZaehlerBisStoreBeiSteuerflut", "p99_us"),
     ("bench_programm", "BM_ZaehlerBisStore", "p99_us"), ("+<=", 200000), None),
    ("CPU % attached idle vs no simulator",
     ("bench_programm", "BM_CpuAngebundenLeerlauf", "cpu_prozent"),
     ("bench_programm", "BM_CpuOhneSimulator", "cpu_prozent"), None, 0.2),
    ("CPU % at rest, attached idle vs floor (same reads, 1 call each)",
     ("bench_ruhe", "BM_RuheAngebunden", "cpu_prozent"),
     ("bench_ruhe", "BM_RuheAngebunden", "boden_cpu_prozent"), None, 0.1),
    ("CPU % at rest, no simulator vs floor (the pause alone)",
     ("bench_ruhe", "BM_RuheOhneSimulator", "cpu_prozent"),
     ("bench_ruhe", "BM_RuheOhneSimulator", "boden_cpu_prozent"), None, 0.05),
    ("resident KiB idle attached vs floor (the same reads, bare)",
     ("bench_ruhe", "BM_SpeicherInRuhe", "rss_kib"),
     ("bench_ruhe", "BM_SpeicherInRuhe", "boden_rss_kib"), None, 8192),
    ("resident KiB with 1000 idle web connections vs none",
     ("bench_ruhe", "BM_SpeicherInRuhe", "rss_tausend_kib"),
     ("bench_ruhe", "BM_SpeicherInRuhe", "rss_kib"), None, 16384),
    ("resident KiB with 1000 slow web requests vs none",
     ("bench_ruhe", "BM_SpeicherInRuhe", "rss_langsam_kib"),
     ("bench_ruhe", "BM_SpeicherInRuhe", "rss_kib"), None, None),
    ("system calls per idle attached pass, all threads, vs floor",
     ("bench_ruhe", "BM_AufrufeAngebunden", "aufrufe_je_durchgang"),
     ("bench_ruhe", "BM_AufrufeAngebunden", "boden_aufrufe_je_durchgang"), None, 12),
    ("system calls per pass with no simulator, vs floor",
     ("bench_ruhe", "BM_AufrufeOhneSimulator", "aufrufe_je_durchgang"),
     ("bench_ruhe", "BM_AufrufeOhneSimulator", "boden_aufrufe_je_durchgang"), None, None),
    ("start-up to listening p50 vs starting /bin/true [us]",
     ("bench_programm", "BM_StartBisLauschen", "p50_us"),
     ("bench_programm", "BM_LeererProgrammstart", "p50_us"), None, None),
    ("web: counter change to event p50 vs push period [us]",
     ("bench_web", "BM_EreignisNachZaehler", "p50_us"),
     ("bench_web", "BM_EreignisNachZaehler", "periode_us"), None, None),
    ("web: counter change to event p99 vs push period [us]",
     ("bench_web", "BM_EreignisNachZaehler", "p99_us"),
     ("bench_web", "BM_EreignisNachZaehler", "periode_us"), 1.5, None),
    ("web: position change to event p50 vs push period [us]",
     ("bench_web", "BM_EreignisNachPosition", "p50_us"),
     ("bench_web", "BM_EreignisNachPosition", "periode_us"), None, None),
    ("web: position change to event p99 vs push period [us]",
     ("bench_web", "BM_EreignisNachPosition", "p99_us"),
     ("bench_web", "BM_EreignisNachPosition", "periode_us"), 1.5, None),
    ("web: GET /api/state round trip p50 vs echo",
     ("bench_web", "BM_ZustandRundreise", "p50_us"),
     ("bench_web", "BM_ZustandRundreise", "echo_p50_us"), 2, None),
    ("web: GET /api/state reading the simulator, p50 vs echo",
     ("bench_web", "BM_ZustandFrischRundreise", "p50_us"),
     ("bench_web", "BM_ZustandFrischRundreise", "echo_p50_us"), None, None),
    ("web: CPU % attached idle, 20 streams vs none",
     ("bench_web", "BM_CpuZwanzigStroeme", "cpu_prozent"),
     ("bench_web", "BM_CpuOhneStrom", "cpu_prozent"), None, None),
    ("checkpoint writes per minute vs record changes, driving",
     ("bench_sicherung", "BM_SicherungBeiFahrt", "schreibungen_je_minute"),
     ("bench_sicherung", "BM_SicherungBeiFahrt", "aenderungen_je_minute"), None, 12),
    ("CPU % driving, checkpoint vs switched off",
     ("bench_sicherung", "BM_SicherungBeiFahrt", "cpu_prozent"),
     ("bench_sicherung", "BM_OhneSicherungBeiFahrt", "cpu_prozent"), None, None),
    ("clients: fahrerakte req/s, 1 client vs echo 1 client",
     ("bench_klienten", "BM_KlientenFahrerakte1", "anfragen_pro_s"),
     ("bench_klienten", "BM_KlientenEcho1", "anfragen_pro_s"), None, None),
    ("clients: fahrerakte req/s, 8 clients vs echo 8 clients",
     ("bench_klienten", "BM_KlientenFahrerakte8", "anfragen_pro_s"),
     ("bench_klienten", "BM_KlientenEcho8", "anfragen_pro_s"), None, None),
    ("clients: fahrerakte req/s, 32 clients vs echo 32 clients",
     ("bench_klienten", "BM_KlientenFahrerakte32", "anfragen_pro_s"),
     ("bench_klienten", "BM_KlientenEcho32", "anfragen_pro_s"), (">=", 0.7), None),
    ("clients: fahrerakte p99, 32 clients vs echo 32 clients [us]",
     ("bench_klienten", "BM_KlientenFahrerakte32", "p99_us"),
     ("bench_klienten", "BM_KlientenEcho32", "p99_us"), None, None),
    ("clients: koordinaten req/s, 8 clients vs 1 client",
     ("bench_klienten", "BM_KlientenKoordinaten8", "anfragen_pro_s"),
     ("bench_klienten", "BM_KlientenKoordinaten1", "anfragen_pro_s"), None, None),
    ("clients: koordinaten req/s, 32 clients vs 1 client",
     ("bench_klienten", "BM_KlientenKoordinaten32", "anfragen_pro_s"),
     ("bench_klienten", "BM_KlientenKoordinaten1", "anfragen_pro_s"), (">=", 1.0), None),
    ("clients: koordinaten p99, 1 client vs echo 1 client [us]",
     ("bench_klienten", "BM_KlientenKoordinaten1", "p99_us"),
     ("bench_klienten", "BM_KlientenEcho1", "p99_us"), None, None),
    ("clients: koordinaten p99, 32 clients vs echo 32 clients [us]",
     ("bench_klienten", "BM_KlientenKoordinaten32", "p99_us"),
     ("bench_klienten", "BM_KlientenEcho32", "p99_us"), None, None),
    ("logbook: KiB per hour of driving, a trip every 10 min vs every minute",
     ("bench_fahrtenbuch", "BM_WachstumFahrtAlleZehnMinuten", "kib_je_stunde"),
     ("bench_fahrtenbuch", "BM_WachstumFahrtJedeMinute", "kib_je_stunde"), None, 100),
    ("logbook: KiB per hour of driving, a trip every minute vs every 10 min",
     ("bench_fahrtenbuch", "BM_WachstumFahrtJedeMinute", "kib_je_stunde"),
     ("bench_fahrtenbuch", "BM_WachstumFahrtAlleZehnMinuten", "kib_je_stunde"), None, 100),
    ("logbook: KiB per hour of driving with stops and track at their hourly rate",
     ("bench_fahrtenbuch", "BM_WachstumHalteUndSpur", "kib_je_stunde"),
     ("bench_fahrtenbuch", "BM_WachstumFahrtAlleZehnMinuten", "kib_je_stunde"), None, 100),
    ("logbook: CPU % driving, with vs without the logbook",
     ("bench_fahrtenbuch", "BM_CpuMitFahrtenbuch", "cpu_prozent"),
     ("bench_fahrtenbuch", "BM_CpuOhneFahrtenbuch", "cpu_prozent"), ("+<=", 0.02), None),
    ("logbook: polling pass p50, with vs without the logbook [us]",
     ("bench_fahrtenbuch", "BM_DurchgangMitFahrtenbuch", "p50_us"),
     ("bench_fahrtenbuch", "BM_DurchgangOhneFahrtenbuch", "p50_us"), None, None),
    ("logbook: polling pass p99, with vs without the logbook [us]",
     ("bench_fahrtenbuch", "BM_DurchgangMitFahrtenbuch", "p99_us"),
     ("bench_fahrtenbuch", "BM_DurchgangOhneFahrtenbuch", "p99_us"), None, None),
    ("logbook: GET trips of 10,000, p99 vs the in-memory route [us]",
     ("bench_fahrtenbuch", "BM_FahrtenSeite10000", "p99_us"),
     ("bench_fahrtenbuch", "BM_FahrtenSeite10000", "speicher_p99_us"), None, 50000),
    ("logbook: GET trips of 10,000 by line and date, p99 vs in-memory [us]",
     ("bench_fahrtenbuch", "BM_FahrtenSeiteLinie10000", "p99_us"),
     ("bench_fahrtenbuch", "BM_FahrtenSeiteLinie10000", "speicher_p99_us"), None, 50000),
    ("logbook: CSV of 10,000 trips, p99 vs the in-memory route [us]",
     ("bench_fahrtenbuch", "BM_FahrtenCsv10000", "p99_us"),
     ("bench_fahrtenbuch", "BM_FahrtenCsv10000", "speicher_p99_us"), None, 500000),
    ("logbook: where a line of 10,000 trips runs late, p99 vs in-memory [us]",
     ("bench_fahrtenbuch", "BM_LinienHalte10000", "p99_us"),
     ("bench_fahrtenbuch", "BM_LinienHalte10000", "speicher_p99_us"), None, 100000),
    ("soak: resident KiB after the whole mix vs after its first minute",
     ("bench_dauer", "BM_Dauerlast", "rss_ende_kib"),
     ("bench_dauer", "BM_Dauerlast", "rss_bezug_kib"), 1.05, None),
    ("resident KiB after vs before 100k requests",
     ("bench_programm", "BM_SpeicherNachAnfragen", "rss_nachher_kib"),
     ("bench_programm", "BM_SpeicherNachAnfragen", "rss_vorher_kib"), 1.05, 8192),
]


def laufen(build, programm, ergebnisse):
    if programm in ergebnisse:
        return
    pfad = os.path.join(build, "bench", programm)
    with tempfile.NamedTemporaryFile(suffix=".json") as aus:
        subprocess.run([pfad, "--benchmark_out=" + aus.name, "--benchmark_out_format=json"],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        daten = json.load(open(aus.name))
    eintraege = {}
    for b in daten["benchmarks"]:
        eintraege.setdefault(b["name"].split("/")[0], b)  # the first of a family
    ergebnisse[programm] = eintraege


def wert(ergebnisse, ort):
    programm, name, zaehler = ort
    eintrag = ergebnisse[programm].get(name)
    if eintrag is None or "error_message" in eintrag:
        return None
    return eintrag["real_time"] if zaehler == "time" else eintrag.get(zaehler)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build, auswahl = sys.argv[1], set(sys.argv[2:])
    ergebnisse = {}
    print(f"{'figure':58} {'value':>10} {'baseline':>10} {'ratio':>7}  goal")
    for label, gemessen, basis, zielVerhaeltnis, zielWert in VERGLEICHE:
        if auswahl and gemessen[0] not in auswahl:
            continue
        for programm in (gemessen[0], basis[0]):
            laufen(build, programm, ergebnisse)
        w, b = wert(ergebnisse, gemessen), wert(ergebnisse, basis)
        if w is None or b is None:
            print(f"{label:58} {'failed':>10}")
            continue
        verhaeltnis = w / b if b else float("inf")
        ziele = []
        if isinstance(zielVerhaeltnis, tuple) and zielVerhaeltnis[0] == "+<=":
            mehr = zielVerhaeltnis[1]
            ziele.append(f"value - baseline <= {mehr} {'ok' if w - b <= mehr else 'MISSED'}")
        elif isinstance(zielVerhaeltnis, tuple):
            untergrenze = zielVerhaeltnis[1]
            ziele.append(f"ratio >= {untergrenze} {'ok' if verhaeltnis >= untergrenze else 'MISSED'}")
        elif zielVerhaeltnis is not None:
            ziele.append(f"ratio <= {zielVerhaeltnis} {'ok' if verhaeltnis <= zielVerhaeltnis else 'MISSED'}")
        if zielWert is not None:
            ziele.append(f"value <= {zielWert} {'ok' if w <= zielWert else 'MISSED'}")
        print(f"{label:58} {w:10.3f} {b:10.3f} {verhaeltnis:7.2f}  {'; '.join(ziele) or '-'}")


if __name__ == "__main__":
    main()
