#pragma once
#include <cstdint>

#include "platform/graphics/GdiTypes.h"

// The 16-bit pixel of the display pictures: red in bits 14-10, green in 9-5,
// blue in 4-0. Bit 15 is not colour; drawing leaves it clear, as the platform
// does, and some image users give it a meaning of their own (opaque).
namespace gdi {

// Drops the low three bits of each channel, as the platform's 16-bit fills do.
constexpr uint16_t ToRgb555(COLORREF colour) {
  return static_cast<uint16_t>(((GetRValue(colour) >> 3) << 10) | ((GetGValue(colour) >> 3) << 5) |
                               (GetBValue(colour) >> 3));
}

// Widens a 5-bit channel to 8 bits by repeating its top bits, so 31 becomes
// 255 and full white stays full white.
constexpr uint8_t Expand5To8(uint32_t channel5) {
  return static_cast<uint8_t>(((channel5 & 0x1F) << 3) | ((channel5 & 0x1F) >> 2));
}

constexpr COLORREF FromRgb555(uint16_t pixel) {
  return RGB(Expand5To8(pixel >> 10), Expand5To8(pixel >> 5), Expand5To8(pixel));
}

}  // namespace gdi
