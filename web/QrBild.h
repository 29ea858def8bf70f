// QR codes as SVG pictures, drawn from nayuki's QR Code generator, for the
// live page to show the addresses a phone can scan.
#pragma once

#include <string>
#include <string_view>

// An SVG picture of `text` as a QR code: medium error correction, the
// smallest version that holds it, one unit per module, a quiet zone of
// four modules, black on white; `titel` is its accessible name. Throws
// std::length_error when no QR code can hold `text` (some 2,300 bytes).
// Pure; any thread may call.
std::string qrSvg(std::string_view text, std::string_view titel);
