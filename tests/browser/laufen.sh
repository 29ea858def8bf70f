#!/usr/bin/env bash
# The browser tests, as CTest runs them: installs playwright-core and
# axe-core from the lock file when they are missing (npm ci), then runs
# node's test runner with Debian's Chromium. Needs OMSI_STANDIN and
# OMSI_WEB_HOST (paths of the built programs) and a DISPLAY for the
# stand-in's window. Exits 77 (a skipped test for CTest) only when no
# Chromium can be there.
#
# As root, where the kernel allows it, the tests run in a network namespace
# of their own with a network of their own (tests/browser/netz.sh): a LAN
# address for the page to show as a QR code, and a phone beside it. This
# machine's own interfaces are never touched.
set -euo pipefail
cd "$(dirname "$0")"

if [ "${1:-}" != "--im-netz" ]; then
  chromium=${OMSI_CHROMIUM:-/usr/bin/chromium}
  # A display CTest gave this test alone (see tests/CMakeLists.txt).
  zuteilung=${CTEST_RESOURCE_GROUP_0_ANZEIGEN:-}
  if [[ $zuteilung =~ ^id:x([0-9]+), ]]; then
    export DISPLAY=":${BASH_REMATCH[1]}"
  fi
  if [ ! -x "$chromium" ]; then
    echo "SKIPPED: no Chromium at $chromium (install Debian's chromium package)"
    exit 77
  fi
  # One install at a time, and none when every installed version is the
  # locked one. Before the namespace: npm needs the registry.
  (
    flock 9
    if ! node -e 'const { packages } = require("./package-lock.json");
        for (const [ort, { version }] of Object.entries(packages)) {
          if (ort && require("./" + ort + "/package.json").version !== version) process.exit(1);
        }' 2>/dev/null; then
      npm ci --no-audit --no-fund --loglevel=error
    fi
  ) 9>"${TMPDIR:-/tmp}/omsi-browser-npm.lock"
  if [ "$(id -u)" -eq 0 ] && unshare -n true 2>/dev/null; then
    exec unshare -n "$0" --im-netz "$@"
  fi
  echo "(no network namespace: the tests see this machine's addresses and have no phone)"
else
  shift
  source ./netz.sh
  omsi_netz_aufbauen
fi
node --test --test-concurrency=1 "$@" seite.test.mjs fahrtenbuch.test.mjs
