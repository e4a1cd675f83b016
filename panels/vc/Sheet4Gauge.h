#pragma once
// The fourth cockpit sheet, VC_sheet4_gauges: the head-up display's picture,
// drawn by RenderHud on the auxiliary render worker into a vector canvas over
// element 1's image; the breaker layer (panels/vc/Sheet4Breakers.h); the
// twelve annunciator lamps of the head-up guidance computer; and one image
// lit by the overhead panel lights. The module builds the header but does
// not list it among the gauges it exports; the stand-in host installs it on
// request. Its mouse table holds no area.
//
// All state is module-wide: a second installed instance shares the canvas,
// the HUD state and the breaker layer. Host thread, except RenderHud.
#include <cstdint>

#include "host/gauges/DisplayRenderThread.h"
#include "panels/vc/SheetFrame.h"

namespace gauge {
struct GaugeHeader;
struct ElementHeader;
}  // namespace gauge
class VectorCanvas;

extern gauge::GaugeHeader VC_sheet4_gauges;

inline constexpr int32_t kSheet4ElementCount = 16;
inline constexpr int32_t kSheet4HudElement = 1;
inline constexpr int32_t kSheet4FirstLamp = 3;   // lamp 12; lamp n is element 15 - n
inline constexpr int32_t kSheet4LastLamp = 14;   // lamp 1
inline constexpr int32_t kSheet4OverheadLitElement = 15;
inline constexpr int32_t kSheet4LampCount = 12;
// Ticks (8 ms) the HUD picture stays blank after the HUD is switched on.
inline constexpr uint32_t kHudShowDelayTicks = 160;

void VCSheet4Callback(gauge::GaugeHeader* gauge, int32_t service_id, uintptr_t extra);
// Registers elements 3 to 14 with PanelBrightnessLevel and element 15 with
// the overhead panel light for the night re-tint.
void VCSheet4RegisterNightSurfaces(gauge::GaugeHeader* gauge);
// Shows lamp n while the n-th annunciator byte of the HGS output is not 0.
void VCSheet4UpdateVisibility();

// Module-wide state of the sheet (load values in brackets).
struct Sheet4State {
  SheetInstances instances;      // [empty]
  VectorCanvas* canvas;          // [null] over element 1's image, from the first post-install to pre-kill
  uint8_t HudFrameReady;         // [0] set by RenderHud on the worker, atomically
  uint8_t HudBlank;              // [0] 1 while the picture is blank
  uint32_t HudShowTick;          // [0] frames show once the tick count is past it
  uint8_t LastViewType;          // [2] the view type of the previous pre-draw
  bool is_frame_requested;       // [false] the worker was resumed for a frame not yet handed over
};
Sheet4State& Sheet4Statics();

// The first element of the first installed instance's chain, which the
// sheet's element operations work on; null while none is installed.
gauge::ElementHeader* Sheet4FirstElement();

// True while the worker may be drawing a HUD frame: resumed for one that has
// not finished, or busy. Any thread may ask (the stand-in host waits on it
// before it takes a picture).
bool IsSheet4HudFrameDrawing();

// The auxiliary render worker as the sheet drives it; tests put one of their
// own in, which runs the slot when resumed.
struct Sheet4AuxWorker {
  bool (*exists)();
  void (*fill_slot)(RenderCallback callback);
  void (*resume)();
  void (*empty_slot)();
  bool (*is_busy)();
};
// Null: DisplayRenderThread's auxiliary worker.
void SetSheet4AuxWorker(const Sheet4AuxWorker* worker);
// What the pre-draw puts into the worker's slot: RenderHud, or (null) back
// to it.
void SetSheet4HudRenderer(RenderCallback renderer);

// Back to the load values: the canvas destroyed and detached, the instance
// table empty, the breaker layer's sums and bytes cleared (tests).
void ResetSheet4();
