#!/usr/bin/env bash
# Renders the project's icon, drawn in web/seiten/symbol.svg, into the
# files committed beside it: the PNG sizes of the web manifest
# (web/seiten/symbol-192.png, symbol-512.png) and the Windows icon with
# the sizes Explorer and the notification area ask for
# (main/windows/omsi-server.ico). Run it after a change of the drawing and
# commit what it makes. Needs librsvg2-bin (rsvg-convert) and icoutils
# (icotool).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/pakete.sh
omsi_pakete_pruefen librsvg2-bin icoutils
svg=web/seiten/symbol.svg
for groesse in 192 512; do
  rsvg-convert -w "$groesse" -h "$groesse" "$svg" -o "web/seiten/symbol-$groesse.png"
done
arbeit=$(mktemp -d)
trap 'rm -rf "$arbeit"' EXIT
bilder=()
for groesse in 16 20 24 32 40 48 64 256; do
  rsvg-convert -w "$groesse" -h "$groesse" "$svg" -o "$arbeit/$groesse.png"
  bilder+=("$arbeit/$groesse.png")
done
# The largest as PNG inside the icon (as Windows does it), the others as
# bitmaps, which every part of Windows reads.
icotool -c -o main/windows/omsi-server.ico --raw="$arbeit/256.png" "${bilder[@]:0:7}"
echo "made web/seiten/symbol-192.png, web/seiten/symbol-512.png, main/windows/omsi-server.ico"
