#pragma once
// The digital faces of the two cockpit clocks: an upper and a lower window
// of 49 x 13 each, with their own contexts and graphics, showing the digit
// pairs, colons and dot the clock system writes into its block. A face is
// redrawn only when a checksum of those outputs and of the lighting colour
// differs from the one of its last picture, so most calls end after the sum.
// Render thread only.
#include <cstdint>

#include "platform/graphics/GdiTypes.h"

struct DisplayGraphics;

inline constexpr uint32_t kClockRedrawInterval = 4;  // ticks
inline constexpr uint8_t kClockCount = 2;
inline constexpr uint8_t kClockChecksumSlots = 4;  // by the plain-colour flag

// The cockpit lighting colour of the virtual cockpit, 0..255 per channel.
struct LightingColour {
  uint8_t red;
  uint8_t green;
  uint8_t blue;
};

// Each channel of 0xRRGGBB times the lighting's channel / 256, truncated.
uint32_t MultiplyColour(uint32_t colour, LightingColour lighting);

// The checksums of the last pictures by [clock][plain-colour flag]; 0 at load.
extern uint16_t ClockPictureChecksum[kClockCount][kClockChecksumSlots];

// Raises DisplayDrawBusy for the redraw (it does not test it) and returns
// whether the two windows were redrawn.
bool RenderClock(gdi::HDC upper_dc, gdi::HDC lower_dc, DisplayGraphics* upper, DisplayGraphics* lower, uint8_t clock,
                 LightingColour lighting, uint8_t plain_colour);
// The redraw on a changed checksum: both windows cleared to black, then
// their texts in the clock font; drawn tells whether it happened. Returns the
// interval, 4. A clock beyond 1 or a flag beyond 3 draws nothing.
uint32_t DrawClock(gdi::HDC upper_dc, gdi::HDC lower_dc, DisplayGraphics* upper, DisplayGraphics* lower, uint8_t clock,
                   LightingColour lighting, uint8_t plain_colour, bool* drawn);
