#pragma once
// The picture a display shows instead of its page while bit 0 of its
// record's flag byte is clear: the power-up test steps and the "AVAIL"
// notice while its format is shown on a multi-function display.
#include <cstdint>

#include "platform/graphics/GdiTypes.h"

namespace gdiplus {
class Graphics;
}
class FontsSubsystem;
class GraphicalSubsystem;

inline constexpr uint8_t kTestPatternWhite = 0x02;  // whole window white
inline constexpr uint8_t kTestPatternGrey = 0x04;   // dark grey, while 0x02 is clear
inline constexpr uint8_t kTestPatternCross = 0x08;  // green cross
inline constexpr uint8_t kTestPatternAvail = 0x10;  // "AVAIL", while 0x08 is clear
inline constexpr uint32_t kTestPatternInterval = 2;  // ticks

// Draws the pattern of the flag byte at full brightness (0 draws nothing) and
// returns the redraw interval. The cross leaves the pen's caps flat. "AVAIL"
// takes the font pair member the last page left in FontFaceSelector; without
// a font table it is left out.
uint32_t DrawDisplayTestPattern(GraphicalSubsystem& drawing, const FontsSubsystem* fonts, gdi::HDC dc,
                                gdiplus::Graphics* graphics, uint8_t flags);
