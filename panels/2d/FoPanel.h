#pragma once
// The first officer's two-dimensional main panel: PFD 2, MFD 2, the engine
// display, the standby instrument, the first officer's clock, a second view
// of the gear panel and of the glareshield, the first officer's minimums and
// bug knobs, the anti-skid switch and the head-up guidance annunciators.
// Host thread, except the screens' drawing on the display render thread.
#include "panels/2d/MainPanelShared.h"

namespace gauge {
struct GaugeHeader;
}  // namespace gauge

extern gauge::GaugeHeader FoPanel_gauge;

PanelScreens& FoPanelScreens();
MainPanelState FoPanelStateNow();
// Back to the load state (the shared knobs apart).
void ResetFoPanel();
