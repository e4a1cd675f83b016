#include "host/gauges/SurfaceHandOver.h"

#include <algorithm>
#include <cstring>

#include "display/DisplayBlockPointers.h"
#include "display/GraphicalSubsystem.h"
#include "framework/AtomicBytes.h"
#include "host/gauges/DisplayRenderThread.h"
#include "platform/gauge/Gauge.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/GdiObjects.h"

DisplayGraphics* CreateDisplayGraphics(GraphicalSubsystem* drawing, gdi::HDC dc) {
  return drawing ? drawing->CreateDisplayGraphics(dc) : nullptr;
}

void DeleteDisplayGraphics(DisplayGraphics* graphics) { delete graphics; }

void PrepareDisplayDC(DisplaySurface* surface) {
  const gdi::HDC dc = surface->memory_dc;
  gdi::SetBkMode(dc, gdi::TRANSPARENT);
  gdi::SetMapMode(dc, gdi::MM_ANISOTROPIC);
  gdi::SetStretchBltMode(dc, gdi::HALFTONE);
  gdi::SetWindowExtEx(dc, surface->logical_width, surface->logical_height, nullptr);
  gdi::SetViewportExtEx(dc, surface->pixel_width, surface->pixel_height, nullptr);
}

namespace {

// Releases whatever a creation or a surface holds and zeroes the record.
void ReleaseSurfaceObjects(DisplaySurface* surface) {
  DeleteDisplayGraphics(surface->graphics);
  // Deleting the DC releases the bitmap selected into it, so it can go next.
  if (surface->memory_dc) gdi::DeleteDC(surface->memory_dc);
  if (surface->bitmap) gdi::DeleteObject(surface->bitmap);
  delete[] surface->background;
  *surface = DisplaySurface{};
}

bool CreateSurface(DisplaySurface* surface, gauge::ElementHeader* element, int32_t logical_width,
                   int32_t logical_height, SurfaceWait wait, uint16_t bits_per_pixel = 16) {
  if (wait == SurfaceWait::kBeforeStart) DisplayRenderThread::WaitWhileRenderBusy();
  if (!element || element->image.width <= 0 || element->image.height <= 0 || logical_width <= 0 || logical_height <= 0)
    return false;
  surface->logical_width = logical_width;
  surface->logical_height = logical_height;
  surface->pixel_width = element->image.width;
  surface->pixel_height = element->image.height;
  // The whole DIB, row padding included: an odd-width picture has a pad pixel
  // at the end of each row, and width x height x 2 bytes would stop short of
  // the last rows.
  surface->row_stride_bytes = static_cast<int32_t>(gdi::DibStride(surface->pixel_width, bits_per_pixel));
  surface->image_bytes = surface->row_stride_bytes * surface->pixel_height;

  surface->memory_dc = gdi::CreateCompatibleDC(gdi::HDC{});
  if (!surface->memory_dc) return false;
  gdi::BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(gdi::BITMAPINFOHEADER);
  info.bmiHeader.biWidth = surface->pixel_width;
  info.bmiHeader.biHeight = -surface->pixel_height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = bits_per_pixel;
  info.bmiHeader.biCompression = gdi::BI_RGB;
  info.bmiHeader.biSizeImage = static_cast<uint32_t>(surface->image_bytes);
  info.bmiHeader.biXPelsPerMeter = 1;
  info.bmiHeader.biYPelsPerMeter = 1;
  void* bits = nullptr;
  surface->bitmap = gdi::CreateDIBSection(surface->memory_dc, &info, gdi::DIB_RGB_COLORS, &bits);
  if (!surface->bitmap) return false;
  surface->pixels = static_cast<uint16_t*>(bits);
  gdi::SelectObject(surface->memory_dc, surface->bitmap);

  // The display pointers were fetched once at module start, while no render
  // thread ran; a surface only resets the display state.
  ResetDisplayRenderState();
  PrepareDisplayDC(surface);
  if (wait == SurfaceWait::kBeforeGraphics) DisplayRenderThread::WaitWhileRenderBusy();
  surface->graphics = CreateDisplayGraphics(LoadDisplayPointer(DisplayBlocks().graphics), surface->memory_dc);
  return true;
}

}  // namespace

bool CreateDisplaySurface(DisplaySurface* surface, gauge::ElementHeader* element, int32_t logical_width,
                          int32_t logical_height, SurfaceWait wait) {
  surface->layer_record = -1;
  if (!CreateSurface(surface, element, logical_width, logical_height, wait)) {
    ReleaseSurfaceObjects(surface);
    return false;
  }
  AtomicStore(surface->valid, 1);
  return true;
}

bool CreateDisplaySurface(DisplaySurface* surface, gauge::ElementHeader* element, int32_t logical_width,
                          int32_t logical_height, int32_t target_record) {
  // A record's working picture is 24-bit, rows top first, padded to 4 bytes:
  // the layout of a 24-bit top-down DIB of the same size.
  const uint16_t bits = target_record >= 0 ? 24 : 16;
  if (!CreateSurface(surface, element, logical_width, logical_height, SurfaceWait::kNone, bits)) {
    ReleaseSurfaceObjects(surface);
    return false;
  }
  surface->layer_record = target_record;
  surface->element = element;
  AtomicStore(surface->valid, 1);
  return true;
}

bool CreatePopupDisplaySurface(DisplaySurface* surface, gauge::ElementHeader* element, int32_t logical_width,
                               int32_t logical_height, int32_t layer_record) {
  if (!CreateSurface(surface, element, logical_width, logical_height, SurfaceWait::kNone) || !element->image.pixels) {
    ReleaseSurfaceObjects(surface);
    return false;
  }
  surface->layer_record = layer_record;
  surface->element = element;
  // The element's pixels as loaded, in the surface's row layout, so that
  // pixel i of the background and of the picture are the same place.
  const size_t count = static_cast<size_t>(surface->image_bytes) / 2;
  surface->background = new uint16_t[count]();
  const gauge::ImageBuffer& image = element->image;
  const size_t row_bytes = static_cast<size_t>(std::min(surface->row_stride_bytes, image.stride_bytes));
  for (int32_t y = 0; y < surface->pixel_height; ++y)
    std::memcpy(reinterpret_cast<uint8_t*>(surface->background) + static_cast<size_t>(y) * surface->row_stride_bytes,
                reinterpret_cast<const uint8_t*>(image.pixels) + static_cast<size_t>(y) * image.stride_bytes,
                row_bytes);
  AtomicStore(surface->valid, 1);
  return true;
}

void FreeDisplaySurface(DisplaySurface* surface, bool wait_for_render) {
  if (wait_for_render) DisplayRenderThread::WaitWhileRenderBusy();
  if (!AtomicLoad(surface->valid)) return;
  AtomicStore(surface->ready, 0);
  AtomicStore(surface->valid, 0);
  ReleaseSurfaceObjects(surface);
}

void ClearDisplaySurface(DisplaySurface* surface, uint16_t colour) {
  if (!surface->pixels) return;
  auto* base = reinterpret_cast<uint8_t*>(surface->pixels);
  for (int32_t y = 0; y < surface->pixel_height; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(base + static_cast<size_t>(y) * surface->row_stride_bytes);
    std::fill(row, row + surface->pixel_width, colour);
  }
}

bool CopySurfacePixels(const DisplaySurface& surface, gauge::ImageBuffer& image) {
  if (!surface.pixels || !image.pixels) return false;
  const int32_t rows = std::min(surface.pixel_height, image.height);
  const auto* from = reinterpret_cast<const uint8_t*>(surface.pixels);
  auto* to = reinterpret_cast<uint8_t*>(image.pixels);
  if (surface.row_stride_bytes == image.stride_bytes && surface.pixel_width == image.width) {
    std::memcpy(to, from, static_cast<size_t>(rows) * surface.row_stride_bytes);
    return true;
  }
  const size_t row_bytes = static_cast<size_t>(std::min(surface.pixel_width, image.width)) * 2;
  for (int32_t y = 0; y < rows; ++y)
    std::memcpy(to + static_cast<size_t>(y) * image.stride_bytes,
                from + static_cast<size_t>(y) * surface.row_stride_bytes, row_bytes);
  return true;
}

bool RenderDisplaySurface(DisplaySurface* surface, DisplayRenderer renderer, uint8_t variant) {
  if (AtomicLoad(surface->valid) && AtomicLoad(surface->shown) && !AtomicLoad(surface->ready) && renderer &&
      renderer(surface->memory_dc, surface->graphics, surface, variant))
    AtomicStore(surface->ready, 1);
  if (!AtomicLoad(surface->ready)) return false;
  AtomicStore(surface->shown, 0);
  return true;
}

bool CopyDisplaySurface(DisplaySurface* surface, gauge::ElementHeader* element) {
  const bool is_valid = AtomicLoad(surface->valid);
  bool copied = false;
  if (is_valid && AtomicLoad(surface->ready) && !AtomicLoad(surface->shown) && element) {
    CopySurfacePixels(*surface, element->image);
    AtomicStore(surface->ready, 0);
    element->image_flags &= ~gauge::IMAGE_PIXELS_CURRENT;
    copied = true;
  }
  if (is_valid) AtomicStore(surface->shown, 1);
  return copied;
}
