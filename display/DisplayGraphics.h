#pragma once
#include "platform/graphics/GdiPlusGraphics.h"

// The GDI+ graphics a renderer draws through for one surface, over the
// surface's memory DC; made by GraphicalSubsystem::CreateDisplayGraphics and
// owned by the surface. It keeps the status of its last failing call.
struct DisplayGraphics : gdiplus::Graphics {
  using gdiplus::Graphics::Graphics;
};
