#pragma once
// The host popup window of an audio and radio control unit: the whole unit
// with its live screen, line keys, pad keys, mode and microphone selectors,
// tuning knobs, ident key, fourteen volume knobs with on/off push, three
// toggle switches and three lamps. The controls write the selected unit's
// control fields in the EFIS block, which the avionics read; the moving
// parts are pictures of the element layer, switched on the pre-update when
// the value they show changed.
#include <cstdint>

#include "display/PopupRenderers.h"
#include "host/gauges/DisplaySurface.h"

namespace gauge {
struct GaugeHeader;
struct PixelPoint;
}  // namespace gauge
struct PanelElementTable;

extern gauge::GaugeHeader ARCDUPOPUP_gauge;

void ARCDUPopupGaugeCallback(gauge::GaugeHeader* gauge_header, int32_t service_id, uintptr_t extra);
bool ArcduPopupClosePopupWindow(gauge::PixelPoint* position, uint32_t mouse_flags);

// A change test over a sequence of 16-bit values, one slot per call in the
// order of the calls of a pass: each call reports whether the value differs
// from the one the same call saw last pass. Zeroed slots make every value
// count as changed on the first pass (value + 0x1234 is never 0 for the
// values watched here).
class ArcduChangeDetector {
 public:
  static constexpr int kSlots = 512;
  void Clear();
  void Rewind() { position_ = 0; }
  bool operator()(uint16_t value);

 private:
  uint16_t slots_[kSlots] = {};
  int position_ = 0;
};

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

// Knob angle of a volume: 0 at 0, -240 degrees at 65535.
float ArcduKnobAngle(uint16_t volume);
