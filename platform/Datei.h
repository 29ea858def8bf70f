// Files that must never be left half written.
#pragma once

#include <string_view>

namespace plattform {

// Replaces file `name` (relative to the working directory) with exactly the
// bytes of `inhalt`: they go to a temporary file beside it, reach the disk,
// and only then take the name's place in one rename, which reaches the disk
// before the call returns (with every earlier change of the same folder, a
// deletion included). Readers see either the old file or the whole new one.
// The temporary file is this call's own ("<name>.<process id>-<number>.neu",
// created only where no file has that name), so programs that replace the
// same file at once (two servers in one folder) never write into each
// other's. Temporary files of `name` left by programs that have ended
// (crashed in the middle of a replacement) are removed first.
// On any failure (full disk, read-only directory) returns false, leaves the
// old file as it was and removes the temporary file; a null or empty `name`
// is refused the same way, touching nothing. Any thread may call.
bool dateiErsetzen(const char* name, std::string_view inhalt);

// Gives file `alt` the name `neu`, never replacing a file that already has
// it. True when done; false when `neu` exists, `alt` does not, the folder
// refuses, or either name is null or empty. Any thread may call.
bool dateiNeuBenennen(const char* alt, const char* neu);

}  // namespace plattform
