#!/bin/sh
# Runs a Windows program of the MinGW build under 64-bit Wine: CTest puts
# this in front of every test command. WINEPREFIX defaults to the prefix
# that scripts/test-windows.sh prepares; Wine's own chatter is silenced.
wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-omsi}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec "$wine64" "$@"
