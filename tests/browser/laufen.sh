#!/usr/bin/env bash
# The browser tests, as CTest runs them: installs playwright-core from the
# lock file when it is missing (npm ci), then runs node's test runner with
# Debian's Chromium. Needs OMSI_STANDIN and OMSI_WEB_HOST (paths of the
# built programs) and a DISPLAY for the stand-in's window. Exits 77 (a
# skipped test for CTest) only when no Chromium can be there.
set -euo pipefail
cd "$(dirname "$0")"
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
# One install at a time, and none when the installed version is the locked one.
(
  flock 9
  if ! node -e 'const l = require("./package-lock.json").packages["node_modules/playwright-core"];
      process.exit(require("playwright-core/package.json").version === l.version ? 0 : 1)' 2>/dev/null; then
    npm ci --no-audit --no-fund --loglevel=error
  fi
) 9>"${TMPDIR:-/tmp}/omsi-browser-npm.lock"
exec node --test --test-concurrency=1 "$@" seite.test.mjs fahrtenbuch.test.mjs
