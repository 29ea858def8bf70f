# Sourced by the scripts that take a library's sources from Debian's source
# package for the MinGW build (scripts/qrcodegen-quelle.sh,
# scripts/sqlite-quelle.sh), whose Windows programs cannot use the Linux
# libraries. Uses a private apt configuration with deb-src entries in a
# temporary folder; the machine's own sources stay as they are. Needs
# dpkg-dev.

# omsi_debian_quelle PAKET [VERSION] [--sicherheit]
# Unpacks PAKET's source in a temporary folder (removed when the script
# ends; the shell stays in it) and leaves the source tree's path in
# $quelle: VERSION where Debian still offers it, else the newest; with
# Debian's patches applied where the whole source package can be had, else
# (a mirror that lacks the Debian part) its upstream tarball alone, fetched
# by apt with the checksum of the signed source index. --sicherheit adds
# the security suite's sources.
omsi_debian_quelle() {
  local paket=$1 version=${2:-} sicherheit=${3:-}
  arbeit=$(mktemp -d)
  trap 'rm -rf "$arbeit"' EXIT
  cd "$arbeit"
  mkdir -p lists/partial cache/archives/partial teile
  local suite eintrag="deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]"
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  echo "$eintrag http://deb.debian.org/debian $suite main" >quellen.list
  if [ "$sicherheit" = --sicherheit ]; then
    echo "$eintrag http://deb.debian.org/debian-security $suite-security main" >>quellen.list
  fi
  local optionen=(-o Dir::Etc::SourceList="$arbeit/quellen.list" -o Dir::Etc::SourceParts="$arbeit/teile"
    -o Dir::State::Lists="$arbeit/lists" -o Dir::Cache="$arbeit/cache" -o APT::Sandbox::User=root)
  apt-get "${optionen[@]}" update -qq
  local name
  for name in ${version:+"$paket=$version"} "$paket"; do
    if apt-get "${optionen[@]}" source -qq "$name" >/dev/null 2>&1; then
      quelle=$arbeit/$(find . -maxdepth 1 -type d -name "$paket-*" | head -n 1)
      return
    fi
  done
  echo "the Debian part of $paket cannot be had; taking its upstream tarball" >&2
  # A folder of its own: what the failed attempts left is not looked at.
  mkdir orig
  cd orig
  local zeile uri datei pruefsumme
  zeile=$(apt-get "${optionen[@]}" source --print-uris "$paket" 2>/dev/null | grep "\.orig\.tar\." | head -n 1)
  read -r uri datei _ pruefsumme <<<"$zeile"
  /usr/lib/apt/apt-helper -o APT::Sandbox::User=root download-file "${uri//\'/}" "$PWD/$datei" \
    "$pruefsumme" >/dev/null
  tar -xf "$datei"
  quelle=$PWD/$(find . -mindepth 1 -maxdepth 1 -type d | head -n 1)
}
