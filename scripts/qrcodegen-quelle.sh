#!/usr/bin/env bash
# Places the C++ sources of nayuki's QR Code generator (qrcodegen.cpp and
# qrcodegen.hpp) from Debian's qr-code-generator source package into the
# folder given, for the MinGW build, whose Windows program cannot use the
# Linux library of libqrcodegencpp-dev. Uses a private apt configuration
# with a deb-src entry in a temporary folder; the machine's own sources stay
# as they are. Needs dpkg-dev.
#
# With Debian's patches applied (apt-get source) where the whole source
# package can be had; where a mirror lacks the Debian part, from the
# package's upstream tarball alone, fetched by apt with the checksum of the
# signed source index. Debian's patches add an API our program does not
# use, so both give the same program.
#
#   scripts/qrcodegen-quelle.sh ZIELORDNER
set -euo pipefail
ziel=$1
paket=qr-code-generator
arbeit=$(mktemp -d)
trap 'rm -rf "$arbeit"' EXIT
cd "$arbeit"
mkdir -p lists/partial cache/archives/partial teile
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite main" >quellen.list
optionen=(-o Dir::Etc::SourceList="$arbeit/quellen.list" -o Dir::Etc::SourceParts="$arbeit/teile"
  -o Dir::State::Lists="$arbeit/lists" -o Dir::Cache="$arbeit/cache" -o APT::Sandbox::User=root)
apt-get "${optionen[@]}" update -qq
if apt-get "${optionen[@]}" source -qq "$paket" >/dev/null 2>&1; then
  quelle=$(find . -maxdepth 1 -type d -name "$paket-*" | head -n 1)
else
  echo "the Debian part of $paket cannot be had; taking its upstream tarball" >&2
  # A folder of its own: what the failed attempt left is not looked at.
  mkdir orig
  cd orig
  zeile=$(apt-get "${optionen[@]}" source --print-uris "$paket" 2>/dev/null | grep "\.orig\.tar\." | head -n 1)
  read -r uri datei _ pruefsumme <<<"$zeile"
  /usr/lib/apt/apt-helper -o APT::Sandbox::User=root download-file "${uri//\'/}" "$PWD/$datei" \
    "$pruefsumme" >/dev/null
  tar -xf "$datei"
  quelle=$(find . -mindepth 1 -maxdepth 1 -type d | head -n 1)
fi
for datei in cpp/qrcodegen.cpp cpp/qrcodegen.hpp Readme.markdown; do
  [ -f "$quelle/$datei" ] || { echo "$datei missing in Debian's $paket source" >&2; exit 1; }
done
mkdir -p "$ziel"
cp "$quelle/cpp/qrcodegen.cpp" "$quelle/cpp/qrcodegen.hpp" "$ziel/"
# Its licence (MIT) is part of the read-me.
cp "$quelle/Readme.markdown" "$ziel/LIZENZ.md"
