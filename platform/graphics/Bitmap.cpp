#include "platform/graphics/Bitmap.h"

#include <cstdlib>
#include <memory>
#include <utility>

#include "platform/graphics/ObjectTable.h"

namespace gdi {

using detail::BitmapObject;
using detail::ObjectTable;

namespace {

// Far above any display picture; keeps a bad header from asking for gigabytes.
constexpr int64_t kMaxImageBytes = int64_t{256} << 20;

BITMAP DescribeBitmap(const BitmapObject& bitmap) {
  BITMAP out;
  out.bmType = 0;
  out.bmWidth = bitmap.width;
  out.bmHeight = bitmap.height;
  out.bmWidthBytes = bitmap.stride;
  out.bmPlanes = 1;
  out.bmBitsPixel = bitmap.bits_per_pixel;
  out.bmBits = bitmap.pixels.get();
  return out;
}

}  // namespace

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, uint32_t usage, void** bits) {
  if (bits != nullptr) *bits = nullptr;
  if (info == nullptr || usage != DIB_RGB_COLORS) return {};
  const BITMAPINFOHEADER& header = info->bmiHeader;
  if (header.biCompression != BI_RGB || (header.biBitCount != 16 && header.biBitCount != 24)) return {};
  if (header.biWidth <= 0 || header.biHeight == 0) return {};
  const int64_t height = std::llabs(static_cast<int64_t>(header.biHeight));
  const int64_t stride = DibStride(header.biWidth, header.biBitCount);
  if (stride > kMaxImageBytes || stride * height > kMaxImageBytes) return {};
  const int64_t image_bytes = stride * height;

  auto bitmap = std::make_unique<BitmapObject>();
  bitmap->width = header.biWidth;
  bitmap->height = static_cast<int32_t>(height);
  bitmap->stride = static_cast<int32_t>(stride);
  bitmap->bits_per_pixel = header.biBitCount;
  bitmap->is_top_down = header.biHeight < 0;
  bitmap->image_bytes = static_cast<size_t>(image_bytes);
  bitmap->pixels.reset(static_cast<uint8_t*>(std::calloc(bitmap->image_bytes, 1)));
  if (!bitmap->pixels) return {};
  bitmap->header = header;
  bitmap->header.biSize = sizeof(BITMAPINFOHEADER);
  bitmap->header.biSizeImage = static_cast<uint32_t>(image_bytes);
  uint8_t* pixels = bitmap->pixels.get();

  ObjectTable& table = ObjectTable::Instance();
  auto lock = table.Lock();
  const HBITMAP handle{{table.Add(std::move(bitmap))}};
  if (handle && bits != nullptr) *bits = pixels;
  return handle;
}

bool GetObject(HBITMAP bitmap, BITMAP* out) {
  if (out == nullptr) return false;
  ObjectTable& table = ObjectTable::Instance();
  auto lock = table.Lock();
  const BitmapObject* found = table.Find<BitmapObject>(bitmap.value);
  if (found == nullptr) return false;
  *out = DescribeBitmap(*found);
  return true;
}

bool GetObject(HBITMAP bitmap, DIBSECTION* out) {
  if (out == nullptr) return false;
  ObjectTable& table = ObjectTable::Instance();
  auto lock = table.Lock();
  const BitmapObject* found = table.Find<BitmapObject>(bitmap.value);
  if (found == nullptr || !found->pixels) return false;  // the stock bitmap is no DIB section
  out->dsBm = DescribeBitmap(*found);
  out->dsBmih = found->header;
  return true;
}

}  // namespace gdi
