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
// when anything it shows changed. Render thread only.
#include <cstdint>

#include "platform/graphics/GdiTypes.h"

struct DisplayGraphics;

inline constexpr uint32_t kRadioFreqRedrawInterval = 4;  // ticks
inline constexpr uint8_t kRadioFreqVariantCount = 2;
inline constexpr uint8_t kRadioFreqInstanceCount = 2;
inline constexpr uint8_t kRadioFreqChangeMarkRedraws = 10;

// Everything a picture shows, compared field by field with the last picture's
// (a sum of them let two changes in one pass cancel).
struct RadioFreqShown {
  uint16_t active;
  uint16_t standby;
  uint8_t transmitting;
  uint8_t mode;
  uint8_t direct_tune;
  uint8_t control;
  uint8_t exchange;
  uint8_t mark;  // redraws left with the change mark
  int32_t viewport_cx;
  int32_t viewport_cy;
  bool operator==(const RadioFreqShown&) const = default;
};

// What the display keeps between calls, module-wide.
struct RadioFreqDisplayState {
  uint8_t changeMark[kRadioFreqVariantCount];  // redraws left with the change mark
  uint16_t lastActive[kRadioFreqInstanceCount][kRadioFreqVariantCount];
  RadioFreqShown lastShown[kRadioFreqInstanceCount][kRadioFreqVariantCount];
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
