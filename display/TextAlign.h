#pragma once
// The alignment codes the display pages hand to their text drawing.
#include <cstdint>

inline constexpr uint8_t kAlignLeft = 0;
inline constexpr uint8_t kAlignRight = 1;
inline constexpr uint8_t kAlignCentre = 2;
