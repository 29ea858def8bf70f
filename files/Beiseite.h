// Files kept aside under a name of their own rather than deleted or written
// over: "<stamm>", else "<stamm>.2", "<stamm>.3" ... up to "<stamm>.100".
// All file access goes through the plattform::Dateisystem handed in. The
// thread that owns the files calls.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Dateisystem.h"

// Renames file `datei` to the first free of those names. The name taken, or
// nothing when `datei` is not there, every name is taken, or the folder
// refuses (the file then stays as it is).
std::optional<std::string> beiseitelegen(plattform::Dateisystem& dateien, const char* datei,
                                         std::string_view stamm);

// Writes `inhalt` whole to the first free of those names. The name taken, or
// nothing when every name is taken or the folder refuses.
std::optional<std::string> beiseiteSchreiben(plattform::Dateisystem& dateien,
                                             std::string_view inhalt, std::string_view stamm);
