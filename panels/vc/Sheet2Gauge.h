#pragma once
// The second virtual-cockpit sheet, VC_sheet2_gauges: a 1024 x 1024 texture
// of the glareshield, overhead and pedestal controls without screens. Its
// 107 lamp and switch-state images are shown and hidden from the system
// blocks by the sheet's visibility pass, which also counts down the held
// buttons of its handlers; its panel images are re-tinted at night.
#include <cstdint>

#include "panels/vc/ClickHandlers.h"
#include "panels/vc/SheetFrame.h"

class CSystem;
namespace gauge {
struct ElementHeader;
struct GaugeHeader;
}  // namespace gauge

extern gauge::GaugeHeader VC_sheet2_gauges;

inline constexpr int kVCSheet2ElementCount = 275;
// 1 to 30 lit by the glareshield light, 31 to 167 by the overhead light,
// 168 to 274 the lamps of the visibility pass.
inline constexpr int kVCSheet2FirstOverheadElement = 31;
inline constexpr int kVCSheet2FirstLampElement = 168;
inline constexpr int kVCSheet2LampCount = 107;
// The hold of the sheet's latching buttons, in visibility steps.
inline constexpr uint8_t kVCSheet2LatchHold = 255;

// The gauge callback: post-install, pre-update, pre-draw and pre-kill.
void VCSheet2Callback(gauge::GaugeHeader* gauge, int32_t service_id, uintptr_t extra);
void VCSheet2RegisterNightSurfaces(gauge::GaugeHeader* gauge);
// One visibility step on the first element of instance 0: both halves of
// the lamp pass with their countdowns, then the latch countdown.
void VCSheet2UpdateVisibility();

SheetInstances& VCSheet2Instances();
// The sheet's LatchHoldCountdown, shared by its latching buttons.
extern LatchHoldCountdown VCSheet2LatchHoldCountdown;
// The base object's host connector as the last callback found it (the lever
// handlers read the host's lever positions through it); null until a
// callback ran while the base object had one.
CSystem* VCSheet2HostConnector();
void ResetVCSheet2HostConnector();  // tests

// Gives the sheet's elements their placeholder images and the flags the
// gauge definition carries, as the host does when it loads the gauge.
void LoadVCSheet2Elements();
