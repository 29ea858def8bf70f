// Files that must never be left half written.
#pragma once

#include <string_view>

namespace plattform {

// Replaces file `name` (relative to the working directory) with exactly the
// bytes of `inhalt`: they go to a temporary file beside it, reach the disk,
// and only then take the name's place in one rename. Readers see either the
// old file or the whole new one. On any failure (full disk, read-only
// directory) returns false, leaves the old file as it was and removes the
// temporary file; a null or empty `name` is refused the same way, touching
// nothing. Any thread may call; callers serialise calls per name.
bool dateiErsetzen(const char* name, std::string_view inhalt);

}  // namespace plattform
