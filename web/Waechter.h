// The guards of the web front's interface: a page of another site must not
// drive the simulator through the player's browser, neither directly (its
// Origin gives it away) nor through a name of its own that it points at this
// machine (DNS rebinding: its Host gives it away), and must not read the
// state or this machine's name and addresses through such a name either.
#pragma once

#include <optional>
#include <string_view>

// Whether a request to the interface may be served. `host` is its Host
// header (nothing when it has none), `origin` its Origin header for a
// command (nothing when it has none: a program such as curl or the companion
// app, never a browser's request from another site; and nothing for a read,
// whose answer a foreign page cannot see unless its Host names this
// machine), `rechner` this machine's name. Allowed when the Host names
// an IP address, "localhost", `rechner`, or `rechner`'s first label under
// a suffix only a local network answers (.local, .lan, .home, .home.arpa,
// .internal, .localdomain, .fritz.box), letter case aside, with a port or
// without, and an Origin, if any, is exactly this server's own origin,
// "http://" followed by that Host. Pure; any thread may call.
bool befehlErlaubt(std::optional<std::string_view> host, std::optional<std::string_view> origin,
                   std::string_view rechner);

// Whether `name` is an IPv4 address in dotted form, or an IPv6 address in
// brackets as a Host header carries it.
bool istIpAdresse(std::string_view name);
