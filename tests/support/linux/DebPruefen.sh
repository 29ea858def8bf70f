#!/usr/bin/env bash
# The Linux package as a user gets it: made with cpack from the build's
# programs, checked by lintian, unpacked with dpkg-deb -x, its unit
# checked by systemd-analyze, its server run from the unpacked tree (it
# answers on port 4041 and works in its own folder), and --autostart on,
# status and off in a private home folder.
#
#   DebPruefen.sh BUILD_FOLDER WORK_FOLDER
set -uo pipefail
bau=$1
arbeit=$2
rm -rf "$arbeit"
mkdir -p "$arbeit"
fehler=0
nicht() {  # what failed, and what shows it
  echo "FAILED: $1"
  [ -n "${2:-}" ] && echo "$2"
  fehler=1
}

if ! cpack -G DEB --config "$bau/CPackConfig.cmake" -B "$arbeit/cpack" >"$arbeit/cpack.log" 2>&1; then
  cat "$arbeit/cpack.log"
  echo "FAILED: cpack -G DEB"
  exit 1
fi
deb=$(ls "$arbeit"/cpack/*.deb)
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

# Errors fail; warnings (no manual page) are shown.
lintian --fail-on error "$deb" || nicht "lintian reports errors"

dpkg-deb -x "$deb" "$arbeit/x" || nicht "dpkg-deb -x"
x=$arbeit/x
for datei in usr/bin/omsi-server usr/bin/omsi-client usr/lib/systemd/user/omsi-server.service \
  usr/share/doc/omsi-server/README.md usr/share/doc/omsi-server/copyright \
  usr/share/doc/omsi-server/changelog.gz usr/share/doc/omsi-server/docs/linux.md; do
  [ -f "$x/$datei" ] || nicht "missing from the package: $datei"
done
abhaengig=$(dpkg-deb -f "$deb" Depends)
for paket in libc6 libstdc++6 libxcb1; do
  [[ "$abhaengig" == *"$paket"* ]] || nicht "Depends lacks $paket" "$abhaengig"
done

# The unit as systemd reads it; ExecStart names the unpacked program, as
# the check wants the command to be there.
einheit=$arbeit/omsi-server.service
sed "s|/usr/bin/omsi-server|$x/usr/bin/omsi-server|" "$x/usr/lib/systemd/user/omsi-server.service" >"$einheit"
if ! meldung=$(systemd-analyze verify "$einheit" 2>&1) || [ -n "$meldung" ]; then
  nicht "systemd-analyze verify" "$meldung"
fi

version=$("$x/usr/bin/omsi-server" --version)
[[ "$version" == "omsi-server "* ]] || nicht "--version of the unpacked server" "$version"

# A private home, and no way to the user's own systemd: autostart takes
# the XDG entry, and the server's own folder lands here.
export HOME=$arbeit/heim
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_RUNTIME_DIR DBUS_SESSION_BUS_ADDRESS
mkdir -p "$HOME" "$arbeit/ort"
(cd "$arbeit/ort" && exec "$x/usr/bin/omsi-server" --own-folder >"$arbeit/server.log" 2>&1) &
server=$!
antwort=""
for _ in $(seq 50); do
  antwort=$("$x/usr/bin/omsi-client" koordinaten 2>/dev/null) && break
  sleep 0.1
done
[[ "$antwort" == *"#"*"#"* ]] || nicht "the unpacked server does not answer koordinaten" "$antwort"
ordner=$(readlink "/proc/$server/cwd")
[ "$ordner" = "$HOME/.local/share/omsi-server" ] || nicht "its working folder is $ordner"
kill -TERM "$server"
wait "$server"
code=$?
[ "$code" -eq 0 ] || nicht "SIGTERM ended it with $code" "$(cat "$arbeit/server.log")"

eintrag=$HOME/.config/autostart/omsi-server.desktop
lage=$("$x/usr/bin/omsi-server" --autostart status)
[ "$lage" = "off" ] || nicht "status before: $lage"
"$x/usr/bin/omsi-server" --autostart on || nicht "--autostart on"
[ -f "$eintrag" ] || nicht "no $eintrag"
grep -qx "Exec=\"$x/usr/bin/omsi-server\" --own-folder" "$eintrag" || nicht "its Exec line" "$(cat "$eintrag")"
if command -v desktop-file-validate >/dev/null; then
  meldung=$(desktop-file-validate "$eintrag" 2>&1) || nicht "desktop-file-validate" "$meldung"
fi
lage=$("$x/usr/bin/omsi-server" --autostart status)
[ "$lage" = "on: $eintrag" ] || nicht "status when on: $lage"
"$x/usr/bin/omsi-server" --autostart off || nicht "--autostart off"
[ ! -e "$eintrag" ] || nicht "$eintrag stayed"
lage=$("$x/usr/bin/omsi-server" --autostart status)
[ "$lage" = "off" ] || nicht "status after: $lage"

[ "$fehler" -eq 0 ] && echo "the package is sound"
exit "$fehler"
