#pragma once
// The captain's two-dimensional main panel: PFD 1, MFD 1, the engine
// display, the standby instrument, the captain's clock, the gear panel, the
// glareshield, the captain's minimums and bug knobs, the ground-proximity,
// flight-control and hydraulic controls. Host thread, except the screens'
// drawing on the display render thread.
#include "panels/2d/MainPanelShared.h"

namespace gauge {
struct GaugeHeader;
}  // namespace gauge

extern gauge::GaugeHeader CptPanel_gauge;

// The panel's screens (tests put their own renderers in).
PanelScreens& CptPanelScreens();
MainPanelState CptPanelStateNow();
// Back to the load state (the shared knobs apart).
void ResetCptPanel();
