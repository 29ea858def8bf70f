// Numbers as text, the same in every process locale: the classic "C" forms
// that the wire format and the driver-record file use.
#pragma once

#include <cstdint>
#include <string>

// "%d": optional minus and the digits.
std::string ganzText(std::int32_t wert);
// "%f": a double with exactly six decimals, no exponent.
std::string festText(double wert);
// "%g": six significant digits, fixed or exponent form, trailing zeros dropped.
std::string allgemeinText(double wert);
