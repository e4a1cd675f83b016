#pragma once
// Module-wide values shared by the main gauge, the popup gauges, the
// virtual-cockpit sheets and the two-dimensional panels, alive from load to
// unload. All of it
// lives on the host's thread; the render thread only reads the flags and the
// colour, where a stale value at worst delays a change by one picture.
#include <cstdint>

#include "host/gauges/PanelServiceCalls.h"
#include "host/gauges/layer/PanelLighting.h"

// Host panel windows the module opens and watches.
inline constexpr int32_t kPfdPopupWindow = 183;
inline constexpr int32_t kMfdPopupWindow = 184;
inline constexpr int32_t kEdPopupWindow = 185;
inline constexpr int32_t kCduPopupWindow = 186;
inline constexpr int32_t kArcduPopupWindow = 187;
inline constexpr int32_t kStbyPopupWindow = 188;

// Ident of a host panel window to show at the main gauge's next pass
// (183-188 or 40, written by cockpit and panel click handlers); 0 = none.
extern int32_t PendingPanelWindow;

// Host panel windows 0 (two flags, same value), 30 and 40 are visible; each 0
// or 1, and 1 from load until the main gauge first reads them.
inline constexpr int kWindow0Flag = 0;
inline constexpr int kWindow0SecondFlag = 1;
inline constexpr int kWindow30Flag = 2;
inline constexpr int kWindow40Flag = 3;
extern uint8_t WindowVisibleFlags[4];


// Back to the load values (tests).
void ResetPanelWindowValues();
