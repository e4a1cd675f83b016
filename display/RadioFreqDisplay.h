#pragma once
// The small screen of the standby VHF control head, a 77 x 37 window: the
// active frequency of VHF 1 on the upper line, COM 1's standby frequency on
// the lower one (hidden while the head tunes the active frequency directly),
// "TX" while the radio transmits and a turned triangle for ten redraws after
// the active frequency changed. Black while the head is switched off.
//
// Shown in two places (DisplayVariant 0 virtual cockpit, 1 the forward
// centre-console panel, instances 0 and 1), each with its cells of the radio
// frequency row of DisplayRedrawTable. A due call redraws the picture only
// when a checksum of everything it shows changed. Render thread only.
#include <cstdint>

#include "platform/graphics/GdiTypes.h"

struct DisplayGraphics;

inline constexpr uint32_t kRadioFreqRedrawInterval = 4;  // ticks
inline constexpr uint8_t kRadioFreqVariantCount = 2;
inline constexpr uint8_t kRadioFreqInstanceCount = 2;
inline constexpr uint8_t kRadioFreqChangeMarkRedraws = 10;

// What the display keeps between calls, module-wide.
struct RadioFreqDisplayState {
  uint8_t changeMark[kRadioFreqVariantCount];  // redraws left with the change mark
  uint16_t lastActive[kRadioFreqInstanceCount][kRadioFreqVariantCount];
  int32_t lastChecksum[kRadioFreqInstanceCount][kRadioFreqVariantCount];
};
RadioFreqDisplayState& RadioFreqState();

// The due test of the (variant, instance) cells; false without the drawing
// object or the EFIS block, or out of range.
bool IsRadioFreqRedrawDue(uint8_t instance, uint8_t variant);
// When due: DisplayDrawBusy raised, the picture drawn if it changed, the
// interval and the tick recorded. True when it was due.
bool RenderRadioFreqDisplay(gdi::HDC dc, DisplayGraphics* graphics, uint8_t instance, uint8_t variant);
// The checksum test and the redraw; returns the interval, 4.
uint32_t DrawRadioFreqDisplay(gdi::HDC dc, DisplayGraphics* graphics, uint8_t instance, uint8_t variant);
