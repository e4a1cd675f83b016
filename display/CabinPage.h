#pragma once
// Two small screens the renderer carries although no display entry selects
// them: the CABIN pressurisation screen (192 x 81 logical units, three round
// gauges) and the caution light screen (897 x 300 units, the 98 caution and
// warning lamps as 7 rows of 14 labelled cells). Each draws GDI text on the
// context and GDI+ lines on the graphics of a cleared surface, from the
// blocks of DisplayBlocks(); without the drawing object or a block it reads
// it draws nothing and still returns its interval.
#include <cstdint>

#include "platform/graphics/GdiTypes.h"

namespace gdiplus {
class Graphics;
}

inline constexpr uint32_t kCabinScreenInterval = 16;        // ticks
inline constexpr uint32_t kCautionPanelScreenInterval = 1;  // ticks

// The cabin values the CABIN screen shows, copied at the start of a redraw.
struct CabinScreenValues {
  float pressure_diff_psi = 0;
  float altitude_ft = 0;
  float rate_ft_per_min = 0;  // -3000..3000
};
extern CabinScreenValues CabinScreenInputs;

// Copies the Air block's three indications (the rate held to -3000..3000)
// and draws the CABIN screen; the interval.
uint32_t DrawCabinScreen(gdi::HDC dc, gdiplus::Graphics* graphics);
// The CABIN screen from CabinScreenInputs; the interval.
uint32_t DrawCabinPage(gdi::HDC dc, gdiplus::Graphics* graphics);

// Draws the lamp grid unless nothing changed and this is every 32nd call;
// the interval.
uint32_t DrawCautionPanelScreen(gdi::HDC dc, gdiplus::Graphics* graphics);
// The caution screen's call counter and last lamp sum back to 0.
void ResetCautionPanelState();
// The lamp bytes weighted by 9 x row + 4 x column, summed.
uint32_t CautionLampWeightedSum(const uint8_t* lamps);
