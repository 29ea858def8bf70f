# shellcheck shell=bash
# Starts a private Xvfb on a free display number from 91 up and exports
# DISPLAY; the tests create, find and focus windows on it. Sourced by ./test,
# bench/run, the demo and scripts/test-windows.sh; omsi_xvfb_beenden ends it
# again.

# Xvfb writes its display number to -displayfd once it accepts connections,
# so there is no socket to wait for. A number another server holds makes it
# end at once: the next number is tried. Returns 1, with nothing left
# running, when none starts or one sends no word within 10 s.
omsi_xvfb_starten() {
  local nummer datei zeile
  datei=$(mktemp) || return 1
  for nummer in $(seq 91 120); do
    [ -e "/tmp/.X11-unix/X$nummer" ] || [ -e "/tmp/.X$nummer-lock" ] && continue
    # -noreset: the server would otherwise reset whenever its last client
    # leaves, refusing connections for a moment.
    Xvfb ":$nummer" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
      3>"$datei" >/dev/null 2>&1 &
    OMSI_XVFB_PID=$!
    zeile=""
    for _ in $(seq 1 100); do
      # read succeeds once a whole line is there.
      read -r zeile <"$datei" && break
      kill -0 "$OMSI_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
    if [ "$zeile" = "$nummer" ] && kill -0 "$OMSI_XVFB_PID" 2>/dev/null; then
      rm -f "$datei"
      export DISPLAY=":$nummer"
      return 0
    fi
    kill -0 "$OMSI_XVFB_PID" 2>/dev/null && break  # it hangs: no other number helps
    unset OMSI_XVFB_PID
  done
  omsi_xvfb_beenden
  rm -f "$datei"
  echo "could not start Xvfb" >&2
  return 1
}

# Ends the Xvfb started above, if any, and waits for it (SIGKILL after 2 s).
omsi_xvfb_beenden() {
  local pid=${OMSI_XVFB_PID:-}
  [ -n "$pid" ] || return 0
  unset OMSI_XVFB_PID
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 1 20); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
