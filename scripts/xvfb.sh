# shellcheck shell=bash
# Starts private Xvfb servers on free display numbers from 91 up and exports
# DISPLAY (the first of them); the tests create, find and focus windows on
# them. Sourced by ./test, bench/run, the demo and scripts/test-windows.sh;
# omsi_xvfb_beenden ends them again.

OMSI_XVFB_PIDS=()
OMSI_ANZEIGEN=()  # their display numbers, the first is $DISPLAY

# Xvfb writes its display number to -displayfd once it accepts connections,
# so there is no socket to wait for. A number another server holds makes it
# end at once: the next number is tried. Returns 1 when none starts or one
# sends no word within 10 s.
omsi_xvfb_einer() {
  local nummer datei zeile pid
  datei=$(mktemp) || return 1
  for nummer in $(seq 91 140); do
    [ -e "/tmp/.X11-unix/X$nummer" ] || [ -e "/tmp/.X$nummer-lock" ] && continue
    # -noreset: the server would otherwise reset whenever its last client
    # leaves, refusing connections for a moment.
    Xvfb ":$nummer" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
      3>"$datei" >/dev/null 2>&1 &
    pid=$!
    zeile=""
    for _ in $(seq 1 100); do
      # read succeeds once a whole line is there.
      read -r zeile <"$datei" && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if [ "$zeile" = "$nummer" ] && kill -0 "$pid" 2>/dev/null; then
      rm -f "$datei"
      OMSI_XVFB_PIDS+=("$pid")
      OMSI_ANZEIGEN+=("$nummer")
      return 0
    fi
    if kill -0 "$pid" 2>/dev/null; then  # it hangs: no other number helps
      kill -9 "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
      break
    fi
  done
  rm -f "$datei"
  return 1
}

# Starts ANZAHL servers (1 without an argument). Nothing is left running
# when one of them cannot be started.
omsi_xvfb_starten() {
  local anzahl=${1:-1} i
  for ((i = 0; i < anzahl; i++)); do
    if ! omsi_xvfb_einer; then
      omsi_xvfb_beenden
      echo "could not start Xvfb" >&2
      return 1
    fi
  done
  export DISPLAY=":${OMSI_ANZEIGEN[0]}"
}

# Writes a CTest resource file that offers each server started
# above as one "anzeigen" resource (id x91 for :91 and so on): a test that
# asks for one gets a display of its own for its whole run.
omsi_xvfb_ressourcen() {  # file
  local nummer eintraege=()
  for nummer in "${OMSI_ANZEIGEN[@]}"; do
    eintraege+=("{\"id\": \"x$nummer\", \"slots\": 1}")
  done
  local liste
  liste=$(IFS=,; echo "${eintraege[*]}")
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"anzeigen": [%s]}]}\n' "$liste" >"$1"
}

# Ends the servers started above, if any, and waits for them (SIGKILL after
# 2 s).
omsi_xvfb_beenden() {
  local pid
  for pid in "${OMSI_XVFB_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${OMSI_XVFB_PIDS[@]}"; do
    for _ in $(seq 1 20); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  OMSI_XVFB_PIDS=()
  OMSI_ANZEIGEN=()
}
