#pragma once
// Making, freeing and handing over the display surfaces (display/DisplaySurface.h)
// between the render threads and the host's thread.
#include <cstdint>

#include "display/DisplaySurface.h"
#include "platform/graphics/GdiTypes.h"

namespace gauge {
struct ElementHeader;
struct ImageBuffer;
}  // namespace gauge
class GraphicalSubsystem;

// Where a creator waits for a running render pass (the owners differ).
enum class SurfaceWait : uint8_t { kNone, kBeforeStart, kBeforeGraphics };

// Host thread. Sizes the DIB after the element's image, makes the memory DC
// and DIB section, fetches the display data pointers, prepares the DC, makes
// the drawing context (when the drawing object exists), then sets valid.
// False, with the surface left invalid and nothing held, when the element
// has no image or a platform object cannot be made.
bool CreateDisplaySurface(DisplaySurface* surface, gauge::ElementHeader* element, int32_t logical_width,
                          int32_t logical_height, SurfaceWait wait = SurfaceWait::kNone);
// The two-dimensional panels' form: with target_record -1 as above (16 bits,
// into the element's own image); with a layer record, a 24-bit DIB of the
// element's pixel size whose picture the panel copies into that record's
// working picture. Also keeps the element.
bool CreateDisplaySurface(DisplaySurface* surface, gauge::ElementHeader* element, int32_t logical_width,
                          int32_t logical_height, int32_t target_record);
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

// Render side, one surface: when valid, shown and not ready, calls the
// renderer (variant given) and sets ready when it drew; then, when ready,
// clears shown. True when a picture is ready.
bool RenderDisplaySurface(DisplaySurface* surface, DisplayRenderer renderer, uint8_t variant);
// Host side, one surface: when valid, ready and not shown, copies the pixels
// into the element's image, clears ready and the element's on-screen flag;
// then, when valid, sets shown. True when a picture was copied. The caller
// resumes the render thread.
bool CopyDisplaySurface(DisplaySurface* surface, gauge::ElementHeader* element);
