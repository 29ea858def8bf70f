// Starting the server with the user's session, for the current user only
// and without administrator rights.
//
// Windows: the value "omsi-server" under
// HKCU\Software\Microsoft\Windows\CurrentVersion\Run, which starts this
// program's file with --own-folder (its own folder as working folder).
// Linux: the systemd user unit omsi-server.service, where systemd runs and
// the unit is installed (the package puts it in /usr/lib/systemd/user);
// else an XDG autostart entry ~/.config/autostart/omsi-server.desktop
// (under $XDG_CONFIG_HOME where that is set), which starts this program's
// file with --own-folder.
#pragma once

#include <string>

namespace plattform {

struct Autostartlage {
  bool an = false;
  std::string wo;  // where it is set, in words ("" when off)
};

// Switches the start with the session on or off. True on success, with
// `meldung` saying what was done; false with `meldung` saying why not.
// Switching off removes every form this program may have set. Any thread,
// one at a time.
bool autostartSetzen(bool an, std::string& meldung);

// Whether the server starts with the session, and through what.
Autostartlage autostartLage();

}  // namespace plattform
