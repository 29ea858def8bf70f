# Starts a private Xvfb on a free display number and exports DISPLAY; the
# tests create, find and focus windows on it. Sourced by ./test and the demo.
omsi_xvfb_starten() {
  local nummer
  for nummer in $(seq 91 120); do
    [ -e "/tmp/.X11-unix/X$nummer" ] || [ -e "/tmp/.X$nummer-lock" ] && continue
    # -noreset: the server would otherwise reset whenever its last client
    # leaves, refusing connections for a moment.
    Xvfb ":$nummer" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    OMSI_XVFB_PID=$!
    for _ in $(seq 1 50); do
      [ -e "/tmp/.X11-unix/X$nummer" ] && { export DISPLAY=":$nummer"; return 0; }
      kill -0 "$OMSI_XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
  done
  echo "could not start Xvfb" >&2
  return 1
}

omsi_xvfb_beenden() {
  [ -n "${OMSI_XVFB_PID:-}" ] && kill "$OMSI_XVFB_PID" 2>/dev/null || true
}
