// The program's console: every line it prints goes through here, whole and
// out at once, and the last of them are kept for the diagnosis (a bug
// report needs what the console said, and the tray program has none to
// look at).
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct Konsolenzeile {
  std::chrono::system_clock::time_point zeit;
  std::string text;
};

// Prints `text` and a line feed to standard output in one call, which the
// C library writes whole beside other threads' lines, and flushes it:
// standard output may be a file or a pipe, and the program is normally
// ended by a kill that would lose a buffer. Any thread.
void konsolenzeile(std::string_view text);

// The last lines printed, oldest first (at most kKonsolenzeilen). Any thread.
inline constexpr std::size_t kKonsolenzeilen = 50;
std::vector<Konsolenzeile> letzteKonsolenzeilen();
