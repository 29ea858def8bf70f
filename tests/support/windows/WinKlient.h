// The Windows tests' client of port 4041: one request on a connection of
// its own.
#pragma once

#include <chrono>
#include <string>

// Sends `anfrage` to 127.0.0.1:4041, connecting for up to `verbinden` (the
// program may still be starting), and returns what came back until the
// connection went quiet: "fahrerakte" may wait up to 4 s for its first
// record, so the first byte is waited for 6 s, each later one 150 ms.
// Empty when no connection came or the request could not be sent.
std::string frage4041(const std::string& anfrage,
                      std::chrono::milliseconds verbinden = std::chrono::seconds(20));
