// UTF-8, as the rest of the program speaks it, to and from the UTF-16 of
// the system's wide-character calls.
#pragma once

#include <string>
#include <string_view>

namespace plattform {

std::wstring breit(std::string_view utf8);
std::string utf8(std::wstring_view breit);

}  // namespace plattform
