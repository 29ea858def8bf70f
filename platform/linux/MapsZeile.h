// Reading one line of /proc/<pid>/maps, kept apart from any file access so
// that it can be checked against a table of lines and against garbage.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace plattform::maps {

// The start address of the mapping described by `zeile` (one line of
// /proc/<pid>/maps, with or without its trailing newline) when that mapping
// is backed by a file whose bare name equals `name` byte for byte; otherwise
// nothing. The bare name is the last component of an absolute path, with the
// " (deleted)" suffix the kernel appends to unlinked files taken off, so a
// simulator whose file was replaced while it runs is still found. Anonymous
// and pseudo mappings ([heap], [stack], [anon:...]) never match, nor does a
// directory of that name higher up the path. Any input is safe: a malformed
// line gives nothing. Pure; any thread may call.
std::optional<std::uint64_t> basisWennModul(std::string_view zeile, std::string_view name);

// The bare name (see above) of the file that `zeile` maps, or an empty view
// when the line maps no file or cannot be read. Views into `zeile`.
std::string_view dateiname(std::string_view zeile);

}  // namespace plattform::maps
