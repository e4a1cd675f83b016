#pragma once
// The host popup window of an audio and radio control unit: the whole unit
// with its live screen, line keys, pad keys, mode and microphone selectors,
// tuning knobs, ident key, fourteen volume knobs with on/off push, three
// toggle switches and three lamps. The controls write the selected unit's
// control fields in the EFIS block, which the avionics read; the moving
// parts are pictures of the element layer, switched on the pre-update when
// the value they show changed.
#include <cstdint>

#include "display/ChangeDetector.h"
#include "display/PopupRenderers.h"
#include "host/gauges/SurfaceHandOver.h"

namespace gauge {
struct GaugeHeader;
struct PixelPoint;
}  // namespace gauge
struct PanelElementTable;

extern gauge::GaugeHeader ARCDUPOPUP_gauge;

void ARCDUPopupGaugeCallback(gauge::GaugeHeader* gauge_header, int32_t service_id, uintptr_t extra);
bool ArcduPopupClosePopupWindow(gauge::PixelPoint* position, uint32_t mouse_flags);

// The popup's change test over the unit's bytes, one slot per watched value
// in the order of the pre-update's questions.
using ArcduChangeDetector = ChangeDetectorSlots<512>;

inline constexpr int kArcduVolumeRegisters = 16;

// Module-wide state of the gauge (load values: all zero, LightMapIndex -1).
struct ArcduPopupState {
  DisplaySurface surface;
  uint8_t active;  // 1 while the surface exists; read by the render thread
  int32_t LightMapIndex;
  float knob_angle_rad[kArcduVolumeRegisters];  // 0 .. -240 degrees over the volume range
  PanelElementTable* layer;
  uint16_t layer_count;
  uint32_t last_update_tick;
  ArcduChangeDetector changes;
};
ArcduPopupState& ArcduPopupStatics();

void SetArcduPopupRenderers(PopupDisplayRenderer arcdu1, PopupDisplayRenderer arcdu2);
void RenderArcduPopupDisplay();

// A volume knob's step down and up (4096), held to 0 and 65535; the aft
// console's knobs step the same way.
uint16_t VolumeDown(uint16_t v);
uint16_t VolumeUp(uint16_t v);

// Knob angle of a volume: 0 at 0, -240 degrees at 65535.
float ArcduKnobAngle(uint16_t volume);
