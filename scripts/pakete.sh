# Installs the Debian packages the build and the tests need, when any is
# missing. Sourced by ./run and ./test; needs root (or sudo) only when
# something is actually missing.
omsi_pakete_pruefen() {
  local fehlend=()
  local paket
  for paket in "$@"; do
    dpkg-query -W -f='${Status}' "$paket" 2>/dev/null | grep -q "install ok installed" || fehlend+=("$paket")
  done
  [ ${#fehlend[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${fehlend[*]}"
  local als_root=()
  [ "$(id -u)" -ne 0 ] && als_root=(sudo)
  "${als_root[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${als_root[@]}" apt-get install -y --no-install-recommends "${fehlend[@]}"
}

# What building the program needs (libsqlite3-dev: the logbook's file).
OMSI_PAKETE_BAUEN=(g++ cmake make pkg-config libx11-dev libxtst-dev libxi-dev libxcb1-dev libxcb-xtest0-dev
  libboost1.81-dev nlohmann-json3-dev libqrcodegencpp-dev libsqlite3-dev)
# What the tests, the demo and the benchmarks need besides (zbar-tools and
# iproute2: the browser tests decode the page's QR code on a network of
# their own; the last line: the package's check: lintian, dpkg-shlibdeps,
# systemd-analyze and desktop-file-validate).
OMSI_PAKETE_TESTEN=(clang libclang-rt-14-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth jwm locales python3 clang-format chromium strace zbar-tools iproute2
  lintian dpkg-dev systemd desktop-file-utils)
# Node.js and npm for the browser tests: the machine's own where it has them
# (a newer Node.js than Debian's may stand beside Debian's packages), else
# Debian's.
command -v node >/dev/null 2>&1 || OMSI_PAKETE_TESTEN+=(nodejs)
command -v npm >/dev/null 2>&1 || OMSI_PAKETE_TESTEN+=(npm)

# The German locale some tests switch to. Listed in /etc/locale.gen and made
# by locale-gen, since a locale made by localedef alone is wiped by the next
# configuration of the locales package (any later apt-get install may run
# one). Does nothing when both are there already.
omsi_locale_einrichten() {
  local liste=/etc/locale.gen eintrag='de_DE.UTF-8 UTF-8'
  if grep -qx "$eintrag" "$liste" 2>/dev/null && locale -a 2>/dev/null | grep -qi '^de_DE.utf-\?8$'; then
    return 0
  fi
  echo "Generating the locale de_DE.UTF-8"
  local als_root=()
  [ "$(id -u)" -ne 0 ] && als_root=(sudo)
  grep -qx "$eintrag" "$liste" 2>/dev/null || echo "$eintrag" | "${als_root[@]}" tee -a "$liste" >/dev/null
  "${als_root[@]}" locale-gen
}
