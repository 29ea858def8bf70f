#!/usr/bin/env bash
# The Linux build beside a simulator running under Wine, as a Linux user
# runs the game under Wine/Proton: the Windows stand-in Omsi.exe under
# wine64, the Linux omsi-server beside it on port 4041, and the replies and
# a pause request checked end to end.
#
#   scripts/wine-nachbar.sh LINUX_SERVER WINDOWS_STANDIN
#
# Needs WINEPREFIX prepared, DISPLAY, and port 4041 free. Prints
# "1 passed, 0 failed" or "0 passed, 1 failed".
set -euo pipefail
server=$(realpath "$1")
standin=$(realpath "$2")
client=$(dirname "$server")/omsi-client  # built beside the server
wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
arbeit=$(mktemp -d)
server_pid=""

ende() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  [ -n "${STANDIN_PID:-}" ] && { echo quit >&"${STANDIN[1]}"; wait "$STANDIN_PID" 2>/dev/null; } || true
  rm -rf "$arbeit"
}
trap ende EXIT

scheitern() {
  echo "wine-nachbar: $*" >&2
  echo "0 passed, 1 failed"
  exit 1
}

coproc STANDIN { exec "$wine64" "$standin" 2>/dev/null; }
frage() {  # one line of the stand-in's protocol
  echo "$1" >&"${STANDIN[1]}"
  local antwort
  read -r -t 10 antwort <&"${STANDIN[0]}" || scheitern "stand-in did not answer \"$1\""
  echo "${antwort%$'\r'}"
}
read -r -t 60 bereit <&"${STANDIN[0]}" || scheitern "Omsi.exe did not start under Wine"
echo "stand-in under Wine: ${bereit%$'\r'}"
for name in haltestellenzuFrueh gefahreneStrecke unfaelle fahrerflucht schwereUnfaelle \
            verletzteFussgaenger ticketsVerkauft fahrgastkomfort1 fahrgastkomfort2 \
            fahrscheinverkaufBewertung1 fahrscheinverkaufBewertung2; do
  [ "$(frage "set $name 0")" = ok ] || scheitern "set $name 0"
done
for wert in "haltestellen 5" "haltestellenzuSpaet 1" "einnahmen 12.5" "fahrstil 0.75" \
            "x 12.5" "y -3.25" "kachel 7" "zeile45 0" "zeile47 1" "pause 0"; do
  [ "$(frage "set $wert")" = ok ] || scheitern "set $wert"
done

(cd "$arbeit" && exec "$server" > "$arbeit/konsole.txt") &
server_pid=$!

antwort=""
for _ in $(seq 1 50); do
  antwort=$("$client" fahrerakte 2>/dev/null || true)
  [[ "$antwort" == 5####1####* ]] && break
  sleep 0.2
done
echo "fahrerakte  -> $antwort"
[ "$antwort" = "5####1####0####0####0####0####0####0####0####12.500000####0####0####0####0####0.750000" ] \
  || scheitern "fahrerakte does not carry the stand-in's record"
antwort=$("$client" koordinaten)
echo "koordinaten -> $antwort"
[ "$antwort" = "12.500000#-3.250000#7#0.000000#1.000000" ] || scheitern "koordinaten"
[ "$("$client" pauseMachen)" = Erfolgreich ] || scheitern "pauseMachen got no reply"
for _ in $(seq 1 20); do
  [ "$(frage "get pause")" = "ok 1" ] && { echo "pauseMachen -> pause byte 1"; echo "1 passed, 0 failed"; exit 0; }
  sleep 0.1
done
scheitern "the pause byte did not change within 2 s"
