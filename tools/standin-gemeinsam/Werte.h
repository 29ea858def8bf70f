// The named values the stand-in offers, and where each one lives.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace standin {

enum class Typ { i32, f32, f64, u8 };

// The memory block a value sits in. `modul` is relative to the image base;
// the others are reached through the pointers the image holds.
enum class Block { modul, zaehler, position, pause, frei };

struct Wert {
  std::string_view name;
  Block block;
  std::uint32_t versatz;  // from the start of the block
  Typ typ;
};

// Every value, in a fixed order. Any thread may call.
std::span<const Wert> alleWerte();

// The value called `name` (case-sensitive), or null. Any thread may call.
const Wert* wertFinden(std::string_view name);

// Offsets in the image of the 4-byte pointers to the blocks.
inline constexpr std::uint32_t kZeigerZaehler = 0x4614F8;
inline constexpr std::uint32_t kZeigerPosition = 0x461500;
inline constexpr std::uint32_t kZeigerPause = 0x459E30;
inline constexpr std::uint32_t kZeigerFrei = 0x461350;
// Offset in the free-play block of the pointer to its inner block.
inline constexpr std::uint32_t kZeigerFreiInnen = 0x3CC;

}  // namespace standin
