// The parameters of a request's query ("from=2024-05-01&line=62"), as a
// browser's form and URLSearchParams send them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The value of the first parameter called `name` in `abfrage` (the target
// after its '?'), with "+" as a space and "%XX" decoded; nothing when
// there is none, or when its value is not proper percent-encoding. A
// parameter without "=" has the empty value. Pure; any thread.
std::optional<std::string> abfrageParameter(std::string_view abfrage, std::string_view name);
