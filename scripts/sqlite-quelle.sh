#!/usr/bin/env bash
# Makes SQLite's amalgamation (sqlite3.c, sqlite3.h) from Debian's sqlite3
# source package (scripts/debian-quelle.sh), with Debian's patches applied,
# in the folder given: for the MinGW build, whose Windows programs cannot
# use the Linux library of libsqlite3-dev. Needs dpkg-dev, tcl (tclsh builds
# the amalgamation) and a C compiler for the build's own tools.
#
#   scripts/sqlite-quelle.sh ZIELORDNER
set -euo pipefail
ziel=$(realpath -m "$1")
source "$(dirname "$0")/debian-quelle.sh"
# The version the Linux build links, where Debian still offers its source.
omsi_debian_quelle sqlite3 "$(dpkg-query -W -f='${Version}' libsqlite3-dev 2>/dev/null || true)" --sicherheit
[ -f "$quelle/tool/mksqlite3c.tcl" ] || { echo "no SQLite source tree in Debian's sqlite3 source" >&2; exit 1; }
cd "$quelle"
./configure --disable-tcl --disable-readline >/dev/null
make sqlite3.c >/dev/null
mkdir -p "$ziel"
cp sqlite3.c sqlite3.h "$ziel/"
