#!/usr/bin/env bash
# The Windows installer under Wine, in a fresh prefix of its own: made by
# cpack from the build twice (the tree's version and a newer one), it
# installs silently over an older portable copy, the installed server serves
# beside the stand-in with the record it took over, the newer one installs
# over it while it runs, and the uninstaller ends it and leaves the data.
# netsh and PowerShell are replaced by a recorder in the prefix: the firewall
# cannot be checked under Wine, the command lines the installer runs can.
#
#   InstallerPruefen.sh BUILD WORK STANDIN RECORDER CPACK
set -euo pipefail
bau=$(realpath "$1") arbeit=$(realpath -m "$2") standin=$(realpath "$3") rekorder=$(realpath "$4")
cpack=$5

wine64=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
rm -rf "$arbeit"
mkdir -p "$arbeit"
# Wine would run its own netsh in place of the recorder.
export WINEPREFIX=$arbeit/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;netsh.exe=n"

fehler=0
scheitern() {
  echo "FAILED: $*" >&2
  fehler=1
}
abbrechen() {
  echo "FAILED: $*" >&2
  exit 1
}
# Waits up to $1 seconds for the command after it to succeed.
bis() {
  local frist=$(($1 * 10))
  shift
  for ((i = 0; i < frist; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
windows() { echo "Z:${1//\//\\}"; }

standin_pid='' server_pid=''
# shellcheck disable=SC2317  # run by the trap
aufraeumen() {
  [ -n "$standin_pid" ] && kill "$standin_pid" 2>/dev/null
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  "$wineserver" -k 2>/dev/null || true
}
trap aufraeumen EXIT

echo "== the installers: this version and a newer one"
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$bau/CPackConfig.cmake")
neu=${version%.*}.$((${version##*.} + 1))
"$cpack" --config "$bau/CPackConfig.cmake" -G NSIS -B "$arbeit/alt" >"$arbeit/cpack-alt.log" 2>&1 ||
  abbrechen "cpack: $(cat "$arbeit/cpack-alt.log")"
"$cpack" --config "$bau/CPackConfig.cmake" -G NSIS -B "$arbeit/neu" \
  -D CPACK_PACKAGE_VERSION="$neu" >"$arbeit/cpack-neu.log" 2>&1 ||
  abbrechen "cpack: $(cat "$arbeit/cpack-neu.log")"
alt_setup=$(ls "$arbeit"/alt/*-setup.exe)
neu_setup=$(ls "$arbeit"/neu/*-setup.exe)
echo "installer: $(stat -c %s "$alt_setup") bytes"
# The version resource Explorer's "Details" show (UTF-16 text in the file).
utf16() {
  local muster="" i
  for ((i = 0; i < ${#1}; i++)); do printf -v muster '%s\\x%02x\\x00' "$muster" "'${1:i:1}"; done
  echo "$muster"
}
for paar in "$alt_setup:$version" "$neu_setup:$neu"; do
  LC_ALL=C grep -q -a -P "$(utf16 "Omsi companion server ${paar##*:} Setup")" "${paar%:*}" ||
    scheitern "no version resource of ${paar##*:} in ${paar%:*}"
done

echo "== a fresh Wine prefix"
"$wine64" wineboot -i >/dev/null 2>&1
c=$WINEPREFIX/drive_c
system32=$c/windows/system32
cp "$rekorder" "$system32/netsh.exe"
mkdir -p "$system32/WindowsPowerShell/v1.0"
cp "$rekorder" "$system32/WindowsPowerShell/v1.0/powershell.exe"
protokoll=$arbeit/befehle.txt
export OMSI_BEFEHLSPROTOKOLL
OMSI_BEFEHLSPROTOKOLL=$(windows "$protokoll")
# The user's folder is named after the Unix user.
daten="$c/users/$(id -un)/AppData/Local/omsi-server"
programm="$c/Program Files/omsi-server"
menue="$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Omsi companion server.lnk"
deinst='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\omsi-server'
run='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
befehl_run='"C:\Program Files\omsi-server\omsi-server.exe" --own-folder'
regel='name="Omsi companion server"'
netsh='"C:\windows\system32\netsh.exe" advfirewall firewall'

reg_wert() { "$wine64" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z]* *//p"; }
installieren() {
  "$wine64" "$(windows "$1")" /S || abbrechen "the installer $1 ended with $?"
}

# An older portable copy with a record, started with Windows by its Run value.
mkdir -p "$c/portable"
printf '4711\r\n3\r\n2\r\n12345\r\n0\r\n0\r\n0\r\n0\r\n77\r\n12.5\r\n1\r\n1\r\n1\r\n1\r\n0.5' \
  >"$c/portable/savePlugin.cfg"
"$wine64" reg add "$run" /v omsi-server /t REG_SZ /f \
  /d '"C:\portable\omsi-server.exe" --own-folder' >/dev/null 2>&1

echo "== silent install over the portable copy"
OMSI_BEFEHLSAUSGABE=Public installieren "$alt_setup"
for datei in omsi-server.exe omsi-server-konsole.exe omsi-client.exe omsi-server.ico README.md \
  docs/windows.md omsi-server.installed uninstall.exe; do
  [ -f "$programm/$datei" ] || scheitern "not installed: $datei"
done
[ -f "$menue" ] || scheitern "no Start-menu entry"
[ "$(reg_wert "$deinst" DisplayName)" = "Omsi companion server" ] || scheitern "DisplayName"
[ "$(reg_wert "$deinst" DisplayVersion)" = "$version" ] || scheitern "DisplayVersion"
[ -n "$(reg_wert "$deinst" Publisher)" ] || scheitern "no Publisher"
[ "$(reg_wert "$deinst" DisplayIcon)" = 'C:\Program Files\omsi-server\omsi-server.exe,0' ] ||
  scheitern "DisplayIcon: $(reg_wert "$deinst" DisplayIcon)"
[ "$(reg_wert "$deinst" UninstallString)" = '"C:\Program Files\omsi-server\uninstall.exe"' ] ||
  scheitern "UninstallString: $(reg_wert "$deinst" UninstallString)"
groesse=$(reg_wert "$deinst" EstimatedSize)
[ $((groesse)) -gt 1000 ] || scheitern "EstimatedSize: $groesse"
[ "$(reg_wert "$run" omsi-server)" = "$befehl_run" ] ||
  scheitern "Run value: $(reg_wert "$run" omsi-server)"
cmp -s "$c/portable/savePlugin.cfg" "$daten/savePlugin.cfg" ||
  scheitern "the portable copy's record is not in the data folder"
erwartet="$netsh delete rule $regel
$netsh add rule $regel dir=in action=allow program=\"C:\\Program Files\\omsi-server\\omsi-server.exe\" protocol=TCP localport=4041,4042 profile=private enable=yes
$netsh add rule $regel dir=in action=allow program=\"C:\\Program Files\\omsi-server\\omsi-server-konsole.exe\" protocol=TCP localport=4041,4042 profile=private enable=yes
\"C:\\windows\\system32\\WindowsPowerShell\\v1.0\\powershell.exe\" -NoProfile -NonInteractive -Command \"(Get-NetConnectionProfile).NetworkCategory; 'firewall:' + (Get-NetFirewallProfile -Name Private).Enabled\""
[ "$(cat "$protokoll")" = "$erwartet" ] ||
  scheitern "firewall commands:"$'\n'"$(cat "$protokoll")"$'\n'"expected:"$'\n'"$erwartet"
: >"$protokoll"

# The stand-in, driven through its line protocol.
standin_starten() {
  coproc STANDIN { exec "$wine64" "$(windows "$standin")"; }
  standin_pid=$STANDIN_PID # set by coproc
  local zeile
  read -r -t 60 zeile <&"${STANDIN[0]}" || abbrechen "the stand-in did not start"
  [[ $zeile == bereit* ]] || abbrechen "stand-in: $zeile"
}
standin() {
  echo "$1" >&"${STANDIN[1]}"
  local zeile
  read -r -t 20 zeile <&"${STANDIN[0]}"
  echo "${zeile%$'\r'}"
}
standin_beenden() {
  standin quit >/dev/null || true
  wait "$standin_pid" 2>/dev/null || true
  standin_pid=
}
server_starten() {
  (cd "$arbeit" && exec "$wine64" 'C:\Program Files\omsi-server\omsi-server.exe' --own-folder \
    >"$arbeit/server.log" 2>&1) &
  server_pid=$!
}
# Whether the server has ended in order (exit code 0) within 30 s: only the
# installer or uninstaller can have ended it, the stand-in runs on.
server_beendet() {
  local code=0
  bis 30 beendet "$server_pid" || return 1
  wait "$server_pid" || code=$?
  server_pid=
  [ "$code" = 0 ]
}
beendet() { ! kill -0 "$1" 2>/dev/null; }
klient() { "$wine64" 'C:\Program Files\omsi-server\omsi-client.exe' "$@" 2>/dev/null | tr -d '\r'; }
fahrerakte_ist() { [[ $(klient fahrerakte) == "$1####"* ]]; }
haltestellen_sind() { [ "$(standin "get haltestellen")" = "ok $1" ]; }
weg() { [ ! -e "$1" ]; }
# Whether the checkpoint in the data folder holds the line $1 (its lines end in CR LF).
punkt_hat() { tr -d '\r' <"$daten/savePlugin.cfg.laufend" 2>/dev/null | grep -q -x -F "$1"; }

echo "== the installed server beside the stand-in"
standin_starten
server_starten
bis 30 haltestellen_sind 4711 || scheitern "the record was not restored into the stand-in"
bis 10 weg "$daten/savePlugin.cfg" || scheitern "savePlugin.cfg stayed after the restore"
bis 10 fahrerakte_ist 4711 || scheitern "port 4041: $(klient fahrerakte)"
curl -sf -o /dev/null http://127.0.0.1:4042/ || scheitern "port 4042 serves no page"
[ -f "$daten/fahrtenbuch.sqlite" ] || scheitern "no logbook in the data folder"
[ ! -e "$programm/savePlugin.cfg.laufend" ] && [ ! -e "$programm/fahrtenbuch.sqlite" ] ||
  scheitern "the server wrote into Program Files"

echo "== a newer installer over the running server (no firewall service)"
# The player switched "Start with Windows" off in the tray's menu (the same
# as --autostart off): the upgrade keeps it off.
"$wine64" 'C:\Program Files\omsi-server\omsi-server.exe' --autostart off >/dev/null 2>&1 ||
  scheitern "--autostart off"
standin "set haltestellen 4712" >/dev/null
bis 10 fahrerakte_ist 4712 || scheitern "the server did not read 4712"
OMSI_BEFEHLSERGEBNIS=1 installieren "$neu_setup"
server_beendet || scheitern "the upgrade did not end the server in order"
punkt_hat 4712 ||
  scheitern "the upgrade's end of the server wrote no checkpoint with 4712"
[ "$(reg_wert "$deinst" DisplayVersion)" = "$neu" ] || scheitern "DisplayVersion after the upgrade"
eintraege=$("$wine64" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>/dev/null |
  tr -d '\r' | grep -c "DisplayName *REG_SZ *Omsi companion server$" || true)
[ "$eintraege" = 1 ] || scheitern "$eintraege entries in Apps & features"
[ -z "$(reg_wert "$run" omsi-server)" ] || scheitern "the upgrade switched the autostart on again"
# Switched on again by the program, the value is the one the installer writes.
"$wine64" 'C:\Program Files\omsi-server\omsi-server.exe' --autostart on >/dev/null 2>&1 ||
  scheitern "--autostart on"
[ "$(reg_wert "$run" omsi-server)" = "$befehl_run" ] ||
  scheitern "the program's Run value: $(reg_wert "$run" omsi-server)"
grep -q "add rule" "$protokoll" || scheitern "the upgrade made no firewall rules"
grep -q "powershell" "$protokoll" && scheitern "the network was checked though the firewall took no rule"
: >"$protokoll"

echo "== the record across the upgrade, into a new simulator"
standin_beenden
standin_starten
server_starten
bis 30 haltestellen_sind 4712 || scheitern "the record was not restored after the upgrade"
bis 10 fahrerakte_ist 4712 || scheitern "port 4041 after the upgrade: $(klient fahrerakte)"

echo "== silent uninstall while the server runs"
standin "set haltestellen 4713" >/dev/null
bis 10 fahrerakte_ist 4713 || scheitern "the server did not read 4713"
"$wine64" 'C:\Program Files\omsi-server\uninstall.exe' /S || scheitern "the uninstaller ended with $?"
# The uninstaller runs on from a copy of itself.
bis 60 weg "$programm" || scheitern "the program folder stayed: $(ls -R "$programm")"
server_beendet || scheitern "the uninstaller did not end the server in order"
punkt_hat 4713 ||
  scheitern "the uninstaller's end of the server wrote no checkpoint with 4713"
bis 10 weg "$menue" || scheitern "the Start-menu entry stayed"
[ -z "$(reg_wert "$run" omsi-server)" ] || scheitern "the Run value stayed"
[ -z "$(reg_wert "$deinst" DisplayName)" ] || scheitern "the uninstall key stayed"
[ "$(cat "$protokoll")" = "$netsh delete rule $regel" ] ||
  scheitern "uninstall firewall commands: $(cat "$protokoll")"
[ -f "$daten/fahrtenbuch.sqlite" ] || scheitern "the uninstaller took the logbook"
standin_beenden

[ "$fehler" = 0 ] && echo "the installer: all checks passed"
exit "$fehler"
