// A request and its answer as the web front's routes see them: plain data,
// whatever HTTP library read the one and writes the other.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct Anfrage {
  std::string methode;  // as sent: "GET", "POST", "HEAD", ...
  std::string pfad;     // the target up to its '?'
  std::string abfrage;  // the target after its '?', as sent (no '?': empty)
  std::optional<std::string> host;
  std::optional<std::string> origin;
  // Sec-Fetch-Site, which browsers send: "cross-site" when a page of
  // another site made the request.
  std::optional<std::string> abrufOrt;
  // What the connection knows beside the request.
  unsigned short lokalerPort = 0;  // the port the request came in on
  // The client runs on this machine: it came from a loopback address, or
  // from the very address it reached this server under.
  bool vonDiesemRechner = false;
  // A client on another device has opened a page or an event stream of
  // this server before this request.
  bool andererBesucht = false;
};

struct Antwort {
  int status = 200;
  std::string typ;  // Content-Type
  std::string koerper;
  std::vector<std::pair<std::string, std::string>> kopf;  // further header lines
};
