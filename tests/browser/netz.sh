# shellcheck shell=bash
# The browser tests' network, set up inside a network namespace of their
# own (as root): loopback, and a virtual link to a phone. This machine's end
# of the link has 192.0.2.1 (an address for documentation, which no real
# network uses): the page's LAN address, which it shows as a QR code. The
# phone's end has 192.0.2.2, in a namespace of its own held by a sleeping
# process that dies with the shell that set it up.
#
# Exports OMSI_TEST_LAN (the LAN address) and OMSI_TEST_TELEFON (the id of a
# process in the phone's namespace: nsenter -t ID -n runs a command there).
# When the link cannot be made, says why and exports neither.

omsi_netz_aufbauen() {
  ip link set lo up
  local eigenes telefon
  eigenes=$(readlink /proc/self/ns/net)
  setpriv --pdeathsig KILL unshare -n sleep infinity &
  telefon=$!
  # Until the sleeper is in its own namespace.
  for _ in $(seq 100); do
    [ "$(readlink "/proc/$telefon/ns/net" 2>/dev/null)" != "$eigenes" ] && break
    sleep 0.02
  done
  if ! ip link add omsi-lan type veth peer name omsi-tel netns "$telefon" ||
    ! ip addr add 192.0.2.1/24 dev omsi-lan || ! ip link set omsi-lan up ||
    ! nsenter -t "$telefon" -n sh -c \
      'ip link set lo up && ip addr add 192.0.2.2/24 dev omsi-tel && ip link set omsi-tel up'; then
    echo "(no virtual link: the page has no LAN address and no phone)"
    kill "$telefon" 2>/dev/null
    return 0
  fi
  export OMSI_TEST_LAN=192.0.2.1 OMSI_TEST_TELEFON=$telefon
}
