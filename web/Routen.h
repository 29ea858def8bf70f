// The web front's one table of routes and its guards: what answers a
// request, as plain data in and out. The connections (web/Websitzung.h)
// read the requests, carry out what this decides and write the answers.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "web/Anfrage.h"
#include "web/Verteiler.h"

// How many event streams may be open at once; one more is refused with 503.
inline constexpr std::size_t kHoechstensStroeme = 32;
// A comment line on an idle stream this often keeps proxies and browsers
// from closing it.
inline constexpr std::chrono::seconds kStromLebenszeichen{15};

// What to do with a request.
struct Bearbeitung {
  enum class Art {
    Antwort,  // `antwort` is the answer, at once
    Arbeit,   // `arbeit` makes the answer; it may wait (on the simulator, a
              // window), so it runs on a worker thread
    Strom,    // an event stream: take a place of the Verteiler, then push
  };
  Art art = Art::Antwort;
  Antwort antwort;
  std::function<Antwort()> arbeit;
  // The request opens the live page, the overlay or an event stream: a
  // visit, which the connection notes by where it came from.
  bool besuch = false;
};

// Decides what answers `anfrage`: a page, the state, a command, a stream,
// a QR code of one of this machine's addresses (GET /api/qr?address=A), or
// an error as JSON (403 from the guards, 404); an answer that takes
// microseconds (a page, the state, a command for the polling loop) is made
// here, one that may wait (the window to the front) is handed out as work. Every request to /api/*
// must name this server in its Host and not come from another site's page
// (Sec-Fetch-Site: cross-site); a command must also come from no other site
// (Origin). `verteiler` must outlive the work handed out. Any thread.
Bearbeitung bearbeiten(const Anfrage& anfrage, Verteiler& verteiler);

// An answer of JSON text `koerper`, never cached.
Antwort jsonAntwort(std::string koerper, int status = 200);
// An error answer as JSON: {"ok":false,"error":text}.
Antwort fehlerAntwort(int status, std::string_view text);
// The answer for a stream beyond the last place: 503 with Retry-After.
Antwort stromVoll();
// The headers of an event stream, for a HEAD request.
Antwort stromKopf();
// The answer for a large answer beyond those the front writes at once: 503
// with Retry-After.
Antwort ausgelastet();
// The bytes of a stream's event (the first one also sets the client's
// reconnection delay) and of its sign of life.
std::string ereignisText(std::string_view json, bool erstes);
inline constexpr std::string_view kLebenszeichenText = ": still here\n\n";
