#!/usr/bin/env bash
# The Windows build and its tests: cross-compiles everything with MinGW-w64
# into build/mingw, prepares a Wine prefix there and runs the suite with
# CTest, every Windows program under 64-bit Wine on an X display (the
# caller's DISPLAY, or a private Xvfb). Where the system allows it, the tests
# run in a network namespace of their own, so port 4041 is theirs even when
# a server of the Linux build listens on this machine.
#
#   scripts/test-windows.sh [ctest options...]
#
# Environment: OMSI_MINGW_BUILD (default build/mingw), OMSI_MINGW_TYP
# (CMAKE_BUILD_TYPE, default Release), OMSI_JOBS (default 2),
# OMSI_LINUX_SERVER (a Linux omsi-server: also run it beside the Windows
# stand-in under Wine, scripts/wine-nachbar.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
wurzel=$PWD

# Inside the namespace: loopback up, then the tests (see the end).
if [ "${1:-}" = "--im-namensraum" ]; then
  shift
  ip link set lo up
  exec "$0" --pruefen "$@"
fi

bau=${OMSI_MINGW_BUILD:-build/mingw}
jobs=${OMSI_JOBS:-2}
export WINEPREFIX=$wurzel/$bau/wine-prefix
export WINEDEBUG=-all
# No downloads of Mono or Gecko, and no dialog asking for them.
export WINEDLLOVERRIDES="mscoree,mshtml="
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)

# Everything to undo at the end, in one EXIT trap (a second trap would
# replace the first): run last first.
aufraeumen=()
beim_ende() {
  local i
  for ((i = ${#aufraeumen[@]} - 1; i >= 0; i--)); do "${aufraeumen[i]}" || true; done
}
trap beim_ende EXIT
wineserver_beenden() { "$wineserver" -k 2>/dev/null || true; }

pruefen() {
  # The Wine server makes the sockets of its programs: it must live in the
  # namespace of the tests, so any server from before is ended first.
  wineserver_beenden
  "$wineserver" -p
  aufraeumen+=(wineserver_beenden)
  # Wine's own background programs start with the first program of a
  # session and inherit its output; started here, they hold /dev/null
  # instead of the pipe on which CTest waits for a test's end.
  "$wine64" wineboot >/dev/null 2>&1 </dev/null
  echo "== tests: windows (Wine)"
  local ergebnis=0
  (cd "$bau" && ctest --output-on-failure -j"$jobs" --timeout 300 "$@") || ergebnis=1
  # Run even after a failure above, so its own count is there too.
  if [ -n "${OMSI_LINUX_SERVER:-}" ]; then
    echo "== tests: Linux server beside the stand-in under Wine"
    scripts/wine-nachbar.sh "$OMSI_LINUX_SERVER" "$bau/tools/standin-windows/Omsi.exe" ||
      ergebnis=1
  fi
  return "$ergebnis"
}

if [ "${1:-}" = "--pruefen" ]; then
  shift
  pruefen "$@"
  exit
fi

source scripts/pakete.sh
# dpkg-dev (and tcl, which SQLite's build runs): the QR Code generator's and
# SQLite's sources come from Debian's source
# package (web/bibliotheken-windows.cmake). nsis makes the installer, curl
# asks the installed server for its page.
omsi_pakete_pruefen cmake make g++-mingw-w64-x86-64-posix googletest wine64 wine xvfb xauth iproute2 \
  nsis curl \
  dpkg-dev tcl libsqlite3-dev \
  libboost1.81-dev nlohmann-json3-dev

echo "== build: windows (MinGW-w64)"
# The preset "mingw" (CMakePresets.json), in the folder asked for.
cmake --preset mingw -B "$bau" -DCMAKE_BUILD_TYPE="${OMSI_MINGW_TYP:-Release}" >/dev/null
cmake --build "$bau" -j"$jobs"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "== preparing the Wine prefix $WINEPREFIX"
  "$wine64" wineboot -i >/dev/null 2>&1
  "$wineserver" -w
fi
# Without a window manager (Xvfb) Wine would wait for one to hand a window
# the focus; this way a window that gets the X focus from a program outside
# Wine (the Linux server beside the stand-in) becomes the active one.
if ! grep -q '"UseTakeFocus"="N"' "$WINEPREFIX/user.reg" 2>/dev/null; then
  "$wine64" reg add 'HKCU\Software\Wine\X11 Driver' /v UseTakeFocus /t REG_SZ /d N /f >/dev/null 2>&1
  "$wineserver" -w
fi

if [ -z "${DISPLAY:-}" ]; then
  source scripts/xvfb.sh
  omsi_xvfb_starten
  aufraeumen+=(omsi_xvfb_beenden)
fi

if [ "$(id -u)" -eq 0 ] && unshare -n true 2>/dev/null; then
  unshare -n "$0" --im-namensraum "$@"
else
  echo "(no network namespace: the tests use this machine's port 4041)"
  pruefen "$@"
fi
