#pragma once
// The off-screen picture of one glass display: a 16-bit top-down DIB section
// selected into a memory device context that maps the renderer's logical
// coordinates onto the pixels of the host element that shows it.
//
// Hand-off between the render thread and the host's thread, per surface:
// the render callback draws only while shown is 1 and ready is 0, then sets
// ready; the host's pre-draw copies only while ready is 1 and shown is 0,
// then clears ready and sets shown. So the two never touch the pixels at the
// same time. The three bytes are read and written as sequentially consistent
// atomics (the pixels are complete before ready is set, the copy before shown).
#include <cstdint>

#include "display/DisplayGraphics.h"
#include "platform/graphics/GdiTypes.h"

namespace gauge {
struct ElementHeader;
struct ImageBuffer;
}  // namespace gauge
class GraphicalSubsystem;


// Which display variant a renderer draws: the popups always pass kPopupWindow.
inline constexpr uint8_t kDisplayVariantVirtualCockpit = 0;
inline constexpr uint8_t kDisplayVariantPanel2D = 1;
inline constexpr uint8_t kDisplayVariantPopupWindow = 2;

struct DisplaySurface {
  uint8_t valid;  // 1 from the end of creation until freeing starts
  uint8_t ready;  // a drawn picture waits for the host's thread
  uint8_t shown;  // the host's thread ran its pre-draw since the last drawing
  gdi::HBITMAP bitmap;
  gdi::HDC memory_dc;
  uint16_t* pixels;          // first pixel of the top row
  int32_t image_bytes;       // row_stride_bytes x pixel_height: the whole DIB
  int32_t row_stride_bytes;  // rows start on 4-byte boundaries (odd widths carry a pad pixel)
  int32_t pixel_width, pixel_height;
  int32_t logical_width, logical_height;
  DisplayGraphics* graphics;      // owned; null without the drawing object
  int32_t layer_record;           // -1: straight into the element image; n: layer record n
  gauge::ElementHeader* element;  // the receiving element (popups only)
  uint16_t* background;           // owned copy of the element pixels as loaded (popups only)
};

// A display renderer: draws when due and returns true when it drew.
using DisplayRenderer = bool (*)(gdi::HDC dc, DisplayGraphics* graphics, DisplaySurface* surface, uint8_t variant);

// Where a creator waits for a running render pass (the owners differ).
enum class SurfaceWait : uint8_t { kNone, kBeforeStart, kBeforeGraphics };

// Host thread. Sizes the DIB after the element's image, makes the memory DC
// and DIB section, fetches the display data pointers, prepares the DC, makes
// the drawing context (when the drawing object exists), then sets valid.
// False, with the surface left invalid and nothing held, when the element
// has no image or a platform object cannot be made.
bool CreateDisplaySurface(DisplaySurface* surface, gauge::ElementHeader* element, int32_t logical_width,
                          int32_t logical_height, SurfaceWait wait = SurfaceWait::kNone);
// The popups' form: also stores the element and keeps a copy of its pixels
// as loaded in background; layer_record as given (-1 for the popups here).
bool CreatePopupDisplaySurface(DisplaySurface* surface, gauge::ElementHeader* element, int32_t logical_width,
                               int32_t logical_height, int32_t layer_record);
// Host thread. Nothing for an invalid surface; else clears ready and valid
// and frees the drawing context, DC, bitmap and background copy. The caller
// has emptied its render slot and waited for the pass first (or asks for the
// wait here).
void FreeDisplaySurface(DisplaySurface* surface, bool wait_for_render = false);

// Transparent background, anisotropic mapping of the logical size onto the
// pixel size, halftone stretching.
void PrepareDisplayDC(DisplaySurface* surface);

// The drawing object's graphics for a memory DC with the display settings
// (GraphicalSubsystem::CreateDisplayGraphics); null without a drawing object.
DisplayGraphics* CreateDisplayGraphics(GraphicalSubsystem* drawing, gdi::HDC dc);
void DeleteDisplayGraphics(DisplayGraphics* graphics);

// Sets every pixel of every row (through the real row stride) to colour.
void ClearDisplaySurface(DisplaySurface* surface, uint16_t colour = 0);
// Copies the picture into an image row by row, each row over the real
// strides of both, as many rows and pixels as both have. False when either
// has no pixels.
bool CopySurfacePixels(const DisplaySurface& surface, gauge::ImageBuffer& image);

// Atomic access to the hand-off bytes.
uint8_t SurfaceByte(const uint8_t& byte);
void SetSurfaceByte(uint8_t& byte, uint8_t value);

// Render side, one surface: when valid, shown and not ready, calls the
// renderer (variant given) and sets ready when it drew; then, when ready,
// clears shown. True when a picture is ready.
bool RenderDisplaySurface(DisplaySurface* surface, DisplayRenderer renderer, uint8_t variant);
// Host side, one surface: when valid, ready and not shown, copies the pixels
// into the element's image, clears ready and the element's on-screen flag;
// then, when valid, sets shown. True when a picture was copied. The caller
// resumes the render thread.
bool CopyDisplaySurface(DisplaySurface* surface, gauge::ElementHeader* element);
