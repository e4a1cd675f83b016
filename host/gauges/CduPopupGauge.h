#pragma once
// The host popup window of the FMS control and display unit: the whole unit
// with its live screen and its 63 keys. A key click writes the key's code
// into the selected unit's key byte of the FMC block and asks for a click
// sound; the screen comes from the CDU renderer through a display surface,
// masked into the screen element's window; the unit's body is composed by
// the element layer from day bitmaps, the dome and storm light maps and the
// key backlight.
//
// Also the pieces the radio control unit popup shares with it: the popup
// screen's life and drawing, the masked copy of its picture and the
// click-sound request.
#include <cstdint>

#include "display/PopupRenderers.h"
#include "host/gauges/SurfaceHandOver.h"

namespace gauge {
struct GaugeHeader;
struct ElementHeader;
struct MouseRect;
struct PixelPoint;
}  // namespace gauge
struct SoundSystemData;
struct PanelElementTable;

extern gauge::GaugeHeader FMSPOPUP_gauge;

void FMSPopupGaugeCallback(gauge::GaugeHeader* gauge_header, int32_t service_id, uintptr_t extra);
// The screen area's handler: toggles host window 186.
bool FmsPopupClosePopupWindow(gauge::PixelPoint* position, uint32_t mouse_flags);

// Key handler for code c: on a press writes c into the unit's key byte (ONOFF
// also writes 0 on release and on leaving), on every call asks for the click.
void FmsPopupKey(uint8_t code, uint32_t mouse_flags);

// Module-wide state of the gauge (load values: all zero, LightMapIndex -1).
struct CduPopupState {
  DisplaySurface surface;
  uint8_t active;  // 1 while the surface exists; read by the render thread
  uint8_t posted;  // the first picture reached the screen element
  int32_t LightMapIndex;
  PanelElementTable* layer;
  uint16_t layer_count;
  uint32_t last_update_tick;
};
CduPopupState& CduPopupStatics();

// Tests draw through their own renderers (null: the display renderers).
void SetCduPopupRenderers(PopupDisplayRenderer cdu1, PopupDisplayRenderer cdu2);
// The render slot's callback (render thread).
void RenderCduPopupDisplay();

// The popup screen's life, shared by the CDU and radio control unit popups.
// `active` (1 while the surface exists) is what the render thread reads
// before it touches the surface. Start (re)creates the surface over the
// screen element at the unit's logical size and fills the popup's render
// slot; Kill empties the slot, waits out a picture being drawn, frees the
// surface and, with it, the popup's element layer.
void StartPopupScreen(int slot, uint8_t& active, DisplaySurface& surface, gauge::ElementHeader* screen,
                      int32_t logical_width, int32_t logical_height, void (*render)());
void KillPopupScreen(int slot, uint8_t& active, DisplaySurface& surface);
void KillPopup(int slot, uint8_t& active, DisplaySurface& surface, PanelElementTable*& layer, uint16_t& layer_count);
// The render slot's step (render thread): while the surface is shown with no
// picture ready, asks the unit's renderer for one; a ready picture is handed
// to the pre-draw copy.
void RenderPopupScreen(const uint8_t& active, DisplaySurface& surface, PopupDisplayRenderer render,
                       uint8_t renderer_instance);

// The popups' pre-draw copy, steps shared by the CDU and radio control unit
// windows: when valid, ready and not shown, masks the picture with the screen
// window of the element's bitmap (pixels where the background is 0x8421 get
// bit 15, opaque; all others become 0, transparent), copies it into the
// element's image, clears ready and the element's on-screen flag; then, when
// valid, sets shown and resumes the render thread. True when a picture was
// copied.
inline constexpr uint16_t kPopupScreenWindowColour = 0x8421;
bool CopyPopupDisplaySurface(DisplaySurface* surface);

// Opens the screen window of a popup's placeholder screen bitmap: see-through
// over the whole element, since the screen's picture is scaled to all of it
// and a bezel inset would cut its outer rows and columns.
void OpenPopupScreenWindow(gauge::ElementHeader& screen);

// Asks the sound system for a click: the position first, the id last, so the
// sound system never takes up an id with the position of an older request.
struct PopupClickPosition {
  double x, y, z;
};
void PostPopupClickSound(SoundSystemData* sound, uint16_t sound_id, PopupClickPosition position);
