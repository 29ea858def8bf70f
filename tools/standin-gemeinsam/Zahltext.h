// Converting the stand-in's typed values to and from text and numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Werte.h"

namespace standin {

std::size_t typGroesse(Typ typ);

// The value of type `typ` stored at `ort` as text: integers in decimal,
// float with 9 and double with 17 significant digits, so they read back to
// the same bits.
std::string alsText(Typ typ, const std::uint8_t* ort);

// Parses all of `text` as a value of type `typ` (integers also as 0x hex;
// i32 from -2147483648 to 4294967295, u8 from 0 to 255) and stores it at
// `ziel`. Returns false and leaves `ziel` alone when the text does not fit.
bool ausText(Typ typ, std::string_view text, std::uint8_t* ziel);

double alsZahl(Typ typ, const std::uint8_t* ort);
void ausZahl(Typ typ, double wert, std::uint8_t* ziel);

// An address or a base as the protocol writes it: "0x" and lower-case hex.
std::string hexText(std::uint64_t wert);

}  // namespace standin
