#pragma once
// The entries of the large glass displays and their common redraw schedule.
//
// Each place a screen is shown (virtual-cockpit texture, two-dimensional
// panel, popup window; DisplayVariant 0, 1, 2) calls the screen's entry from
// a render slot of the display render thread with its own context, graphics
// and surface. The entry draws only when the screen is due in that place:
// when the ticks since its last draw there reach the interval its page asked
// for, shifted left by the drawing object's VECTOR_RATE, and no other entry is
// drawing (DisplayDrawBusy). The bookkeeping lives in the EFIS block's
// DisplayRedrawTable, a row per screen and a cell per place.
#include <cstdint>
#include <optional>

#include "platform/graphics/GdiTypes.h"

struct DisplayGraphics;
struct EFISSystemData;
struct DisplaySurface;
class GraphicalSubsystem;
class FontsSubsystem;

inline constexpr uint8_t kDisplayVariantCount = 3;

// 1 while a display entry draws, else 0; cleared at every gauge installation
// (ResetDisplayRenderState). Read and written atomically: the render thread
// sets it, the host's thread clears it.
extern uint8_t DisplayDrawBusy;
uint8_t LoadDisplayDrawBusy();
void StoreDisplayDrawBusy(uint8_t value);

// The base object's tick count, or a test's clock when one is set (null
// goes back to the base object's).
uint32_t DisplayTickCount();
void SetDisplayTickSource(uint32_t (*source)());

// interval << shift in 64 bits, held to the 32-bit range, so that a large
// VECTOR_RATE never wraps into a shorter interval.
uint32_t ShiftedRedrawInterval(uint32_t interval, uint8_t shift);
// Due when (now - last_draw) >= interval << VECTOR_RATE (unsigned 32-bit)
// and no entry is drawing.
bool IsRedrawDue(const GraphicalSubsystem& drawing, uint32_t interval, uint32_t last_draw, uint32_t now);

// The due tests of the five rows for a place; false without the drawing
// object or the EFIS block, or for a variant beyond 2.
bool IsPfd1RedrawDue(uint8_t variant);
bool IsPfd2RedrawDue(uint8_t variant);
bool IsEdRedrawDue(uint8_t variant);
bool IsMfd1RedrawDue(uint8_t variant);
bool IsMfd2RedrawDue(uint8_t variant);

// BasePenWidth 2 on the virtual-cockpit texture, 1 on panels and popups, and
// the drawing object's pen width with it.
void SetDisplayPenWidth(uint8_t variant);

// Starts a screen's picture: marks the drawing busy, sets the pen width for
// the place and clears the surface, or, drawing straight into a context, the
// window of the given size.
void BeginScreenPicture(GraphicalSubsystem& drawing, gdi::HDC dc, DisplaySurface* surface, uint8_t variant,
                        int32_t width, int32_t height);

// The display record bytes the common frame reads, copied once per draw.
struct DisplayRecordHead {
  uint8_t powered;
  uint8_t brightness;
  uint8_t blank;
  uint8_t formatFlags;
};

// A row of DisplayRedrawTable: interval and last-draw cells by variant. The
// block is packed, so the 32-bit cells may lie at any address and are read
// and written through Cell and SetCell only.
struct DisplayRedrawRow {
  unsigned char* interval;
  unsigned char* lastDraw;
  static uint32_t Cell(const unsigned char* cells, uint8_t index);
  static void SetCell(unsigned char* cells, uint8_t index, uint32_t value);
};

// A screen's page: draws it and returns its redraw interval in ticks, or
// nothing when there is no page to draw (the old interval stays).
using DisplayPageRenderer = std::optional<uint32_t> (*)(gdi::HDC dc, DisplayGraphics* graphics, uint8_t variant);

// Whether an unpowered screen records its draw. The multi-function displays
// do not, so while unpowered they are due, and cleared, on every pass.
enum class LastDrawRule : uint8_t { kAlways, kOnlyWhenPowered };

// The frame every entry shares: the due test, the busy byte, the pen width,
// the picture cleared to black, then for a powered screen its brightness
// (x 1.15 on panels and popups, truncated, at most 255) and the opaque alpha
// mask, and unless it is blank either the test pattern (bit 0 of the flags
// clear) or the page, whose interval is kept; the tick is recorded as the
// last draw. True when the screen was due. A blank or unpowered screen is
// left black and keeps the interval of its last real draw.
bool RenderDisplayFrame(GraphicalSubsystem& drawing, const FontsSubsystem* fonts, const DisplayRecordHead& record,
                        DisplayRedrawRow row, gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface,
                        uint8_t variant, DisplayPageRenderer page,
                        LastDrawRule last_draw_rule = LastDrawRule::kAlways);

// The PFD entries: page DrawPfdFormat of side 0 / 1. False, touching
// nothing, when not due, without the drawing object or the EFIS block, or for
// a variant beyond 2.
bool RenderPfd1(gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface, uint8_t variant);
bool RenderPfd2(gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface, uint8_t variant);

// Pages of the engine and multi-function displays (system_page).
enum SystemPage : uint8_t {
  kElecPage = 0,
  kEnginePage = 1,
  kFuelPage = 2,
  kDoorsPage = 3,
  kEdPrimaryPage = 4,
  kPfdPage = 5,  // multi-function displays only
  kNavPage = 6,
};

enum class LowerStrip : uint8_t { kNone, kOwn, kCombined };

// What a multi-function display draws below the frame: the page (after the
// ENGINE page reversion) and the strip under the separator line.
struct MfdLayout {
  uint8_t page;
  LowerStrip strip;  // kNone: no separator line either
};

// The reversion rule: with the engine display failed, the ENGINE page goes
// onto a multi-function display whose neighbour shows the PFD format or has
// failed. A display next to one showing a full-height page (PFD format or
// engine primary page) or failed draws the combined strip. MFD1 takes its
// strip from the page it draws, MFD2 from the page selected on it.
MfdLayout ChooseMfd1Layout(const EFISSystemData& efis);
MfdLayout ChooseMfd2Layout(const EFISSystemData& efis);

// The engine display: its selected page; 5 and unknown pages draw nothing.
bool RenderEd(gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface, uint8_t variant);
// The multi-function displays: the page of their layout with side 0 / 1,
// the separator line and the lower strip; MFD1 then resets the clip. An
// unpowered one records no draw, so it is cleared on every pass.
bool RenderMfd1(gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface, uint8_t variant);
bool RenderMfd2(gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface, uint8_t variant);

// Frees the CDU and PFD clip regions of every slot 0..5, so the renderers
// rebuild them; every display gauge calls it when it frees its surfaces.
void FreeDisplayClipRegions();
