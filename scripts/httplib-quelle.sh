#!/usr/bin/env bash
# Places the header-only httplib.h of Debian's cpp-httplib source package,
# with Debian's patches applied, into the folder given (for the MinGW build,
# whose Windows program cannot use the Linux library of the binary package).
# Uses a private apt configuration with a deb-src entry in a temporary
# folder; the machine's own sources stay as they are. Needs dpkg-dev.
#
#   scripts/httplib-quelle.sh ZIELORDNER
set -euo pipefail
ziel=$1
arbeit=$(mktemp -d)
trap 'rm -rf "$arbeit"' EXIT
cd "$arbeit"
mkdir -p lists/partial cache/archives/partial teile
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite main" >quellen.list
optionen=(-o Dir::Etc::SourceList="$arbeit/quellen.list" -o Dir::Etc::SourceParts="$arbeit/teile"
  -o Dir::State::Lists="$arbeit/lists" -o Dir::Cache="$arbeit/cache" -o APT::Sandbox::User=root)
apt-get "${optionen[@]}" update -qq
apt-get "${optionen[@]}" source -qq cpp-httplib >/dev/null
quelle=$(find . -maxdepth 1 -type d -name 'cpp-httplib-*' | head -n 1)
[ -f "$quelle/httplib.h" ] || { echo "httplib.h missing in Debian's cpp-httplib source" >&2; exit 1; }
mkdir -p "$ziel"
cp "$quelle/httplib.h" "$quelle/LICENSE" "$ziel/"
