#!/usr/bin/env bash
# Demo without the game: starts Xvfb when no display is there, the stand-in
# simulator in drive mode and the server (port 4041), then shows a few live
# replies through the command-line client and stops everything again.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/pakete.sh
source scripts/xvfb.sh
omsi_pakete_pruefen "${OMSI_PAKETE_BAUEN[@]}" xvfb xauth
cmake --preset release >/dev/null  # CMakePresets.json
cmake --build --preset release --target omsi-server omsi-client omsi-standin -j"$(nproc)" >/dev/null

bin=$PWD/build/release
arbeit=$(mktemp -d)
pids=()
aufraeumen() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  omsi_xvfb_beenden
  rm -rf "$arbeit"
}
trap aufraeumen EXIT

[ -n "${DISPLAY:-}" ] || omsi_xvfb_starten
# The stand-in runs while its standard input stays open: a FIFO that this
# script holds open, so the stand-in ends with the script whatever happens.
mkfifo "$arbeit/eingabe"
"$bin/tools/standin/omsi-standin" --fahren < "$arbeit/eingabe" > "$arbeit/standin.txt" &
pids+=($!)
exec 3> "$arbeit/eingabe"
(cd "$arbeit" && exec "$bin/omsi-server" > "$arbeit/server.txt") &
pids+=($!)
sleep 1

frage() { printf '%-14s -> %s\n' "$1" "$("$bin/omsi-client" "$1" || true)"; }
for runde in 1 2 3; do
  echo "--- after $runde s"
  frage koordinaten
  frage fahrerakte
  frage getTrip
  sleep 1
done
frage pauseMachen
sleep 0.5
echo "paused: the bus stands still"
frage koordinaten
sleep 1
frage koordinaten
echo "--- server console"
cat "$arbeit/server.txt"
