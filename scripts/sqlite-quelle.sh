#!/usr/bin/env bash
# Makes SQLite's amalgamation (sqlite3.c, sqlite3.h) from Debian's sqlite3
# source package, with Debian's patches applied, in the folder given: for
# the MinGW build, whose Windows programs cannot use the Linux library of
# libsqlite3-dev. Uses a private apt configuration with a deb-src entry in
# a temporary folder; the machine's own sources stay as they are. Needs
# dpkg-dev (dpkg-source), tcl (tclsh builds the amalgamation) and a C
# compiler for the build's own tools.
#
#   scripts/sqlite-quelle.sh ZIELORDNER
set -euo pipefail
ziel=$1
arbeit=$(mktemp -d)
trap 'rm -rf "$arbeit"' EXIT
cd "$arbeit"
mkdir -p lists/partial cache/archives/partial teile
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite main" >quellen.list
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security $suite-security main" >>quellen.list
optionen=(-o Dir::Etc::SourceList="$arbeit/quellen.list" -o Dir::Etc::SourceParts="$arbeit/teile"
  -o Dir::State::Lists="$arbeit/lists" -o Dir::Cache="$arbeit/cache" -o APT::Sandbox::User=root)
apt-get "${optionen[@]}" update -qq
# The version the Linux build links, where Debian still offers its source.
version=$(dpkg-query -W -f='${Version}' libsqlite3-dev 2>/dev/null || true)
if [ -n "$version" ] && apt-get "${optionen[@]}" source -qq "sqlite3=$version" >/dev/null 2>&1; then
  :
else
  apt-get "${optionen[@]}" source -qq sqlite3 >/dev/null
fi
quelle=$(find . -maxdepth 1 -type d -name 'sqlite3-*' | head -n 1)
[ -f "$quelle/tool/mksqlite3c.tcl" ] || { echo "no SQLite source tree in Debian's sqlite3 source" >&2; exit 1; }
cd "$quelle"
./configure --disable-tcl --disable-readline >/dev/null
make sqlite3.c >/dev/null
mkdir -p "$ziel"
cp sqlite3.c sqlite3.h "$ziel/"
