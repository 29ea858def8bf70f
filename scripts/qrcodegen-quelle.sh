#!/usr/bin/env bash
# Places the C++ sources of nayuki's QR Code generator (qrcodegen.cpp and
# qrcodegen.hpp) from Debian's qr-code-generator source package
# (scripts/debian-quelle.sh) into the folder given, for the MinGW build,
# whose Windows program cannot use the Linux library of
# libqrcodegencpp-dev. Debian's patches add an API our program does not use,
# so the upstream tarball, where a mirror lacks the Debian part, gives the
# same program.
#
#   scripts/qrcodegen-quelle.sh ZIELORDNER
set -euo pipefail
ziel=$(realpath -m "$1")
paket=qr-code-generator
source "$(dirname "$0")/debian-quelle.sh"
omsi_debian_quelle "$paket"
for datei in cpp/qrcodegen.cpp cpp/qrcodegen.hpp Readme.markdown; do
  [ -f "$quelle/$datei" ] || { echo "$datei missing in Debian's $paket source" >&2; exit 1; }
done
mkdir -p "$ziel"
cp "$quelle/cpp/qrcodegen.cpp" "$quelle/cpp/qrcodegen.hpp" "$ziel/"
# Its licence (MIT) is part of the read-me.
cp "$quelle/Readme.markdown" "$ziel/LIZENZ.md"
