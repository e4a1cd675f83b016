#pragma once
// The host popup window of the integrated standby instrument: one picture
// element fed by the standby renderer through a display surface, closed
// again by a left click on the instrument. There is one standby instrument,
// so there is no side to choose.
#include <cstdint>

#include "host/gauges/SurfaceHandOver.h"

namespace gauge {
struct GaugeHeader;
struct PixelPoint;
}  // namespace gauge

extern gauge::GaugeHeader STBYPOPUP_gauge;

void STBYPopupGaugeCallback(gauge::GaugeHeader* gauge_header, int32_t service_id, uintptr_t extra);
bool StbyPopupClosePopupWindow(gauge::PixelPoint* position, uint32_t mouse_flags);

DisplaySurface& StbyPopupSurface();
// Tests draw through their own renderer (null: the display renderer).
void SetStbyPopupRenderer(DisplayRenderer renderer);
void RenderStbyPopupDisplay();
