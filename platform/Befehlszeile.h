// The program's own command line and file, as the system gives them.
#pragma once

#include <string>
#include <vector>

namespace plattform {

// The words of the command line, the program's name first, in UTF-8: on
// Windows taken afresh from the system's wide-character command line (the
// `argv` of main holds only what the local code page can spell), on Linux
// `argv` as it is. Any thread.
std::vector<std::string> befehlszeile(int argc, char** argv);

// The full path of this program's file (UTF-8), or "" when the system does
// not say. Any thread.
std::string eigenerPfad();

// Opens `adresse` (an http URL) in the user's browser, the way the desktop
// opens a link. True when the system took the request. Any thread.
bool adresseOeffnen(const std::string& adresse);

}  // namespace plattform
