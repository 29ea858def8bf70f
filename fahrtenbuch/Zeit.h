// Times as the logbook keeps them: UTC in ISO 8601 with milliseconds
// ("2024-05-01T12:03:22.123Z"), which sorts as text in time order and which
// SQLite's date functions read (and turn into local time for the view).
#pragma once

#include <chrono>
#include <string>

using Zeitpunkt = std::chrono::system_clock::time_point;

// `zeitpunkt` as "YYYY-MM-DDTHH:MM:SS.mmmZ" (milliseconds cut, not rounded).
std::string utcText(Zeitpunkt zeitpunkt);
