#include "host/gauges/layer/ElementBitmaps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <set>

#include "framework/ErrorLog.h"
#include "host/gauges/layer/PlaceholderBitmaps.h"
#include "platform/graphics/BmpReader.h"

namespace {

size_t g_pixel_limit = 0;
const uint8_t kBlackPixel[3] = {0, 0, 0};

// A 24-bit picture read with its bounds: pixels outside are black.
struct Picture24 {
  const uint8_t* data;
  int32_t width, height;
  int32_t row_bytes;
  size_t size;

  Picture24(const uint8_t* pixels, int32_t w, int32_t h)
      : data(pixels), width(w), height(h), row_bytes(PanelRowBytes24(w)),
        size(static_cast<size_t>(PanelRowBytes24(w)) * std::max(h, 0)) {}
  const uint8_t* At(int32_t x, int32_t y) const {
    if (!data || x < 0 || y < 0 || x >= width || y >= height) return kBlackPixel;
    return data + static_cast<size_t>(row_bytes) * y + static_cast<size_t>(x) * 3;
  }
};

bool IsBlackPixel(const uint8_t* p) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }

uint8_t* PixelAt(uint8_t* data, int32_t row_bytes, int32_t x, int32_t y) {
  return data + static_cast<size_t>(row_bytes) * y + static_cast<size_t>(x) * 3;
}

uint8_t ClampChannel(double v) {
  if (!(v > 0.0)) return 0;
  if (v > 255.0) return 255;
  return static_cast<uint8_t>(v);
}

// The two-by-two interpolation of the four neighbours at fractions fx, fy.
void Interpolate(const uint8_t* p00, const uint8_t* p10, const uint8_t* p01, const uint8_t* p11, double fx, double fy,
                 uint8_t* out) {
  for (int c = 0; c < 3; ++c)
    out[c] = ClampChannel(p00[c] * (1 - fx) * (1 - fy) + p10[c] * fx * (1 - fy) + p01[c] * (1 - fx) * fy +
                          p11[c] * fx * fy);
}

// Integer and fraction of a source position, when its integer part lies
// where all four neighbours are inside the bitmap.
bool SourceCell(double x, double y, int32_t bitmap_width, int32_t bitmap_height, int32_t* ix, int32_t* iy, double* fx,
                double* fy) {
  // Truncation toward zero: (-1, 0) still gives cell 0, as the conversion does.
  if (!(x > -1.0 && x < bitmap_width - 1 && y > -1.0 && y < bitmap_height - 1)) return false;
  *ix = static_cast<int32_t>(x);
  *iy = static_cast<int32_t>(y);
  *fx = x - *ix;
  *fy = y - *iy;
  return true;
}

// A double of a position or scale, finite and of a size an element can have.
double Bounded(double v) {
  if (!std::isfinite(v)) return 0.0;
  return std::clamp(v, -1e7, 1e7);
}

// The rotation of the work picture's pixels into the bitmap: u and v are the
// pixel in bitmap pixels relative to the centre, turned by the angle.
struct Turn {
  double cos_a, sin_a, centre_x, centre_y, scale_x, scale_y;
  bool is_valid;  // scales the turn can divide by

  Turn(double sx, double sy, double cx, double cy, double angle)
      : cos_a(std::cos(Bounded(angle))), sin_a(std::sin(Bounded(angle))), centre_x(Bounded(cx)),
        centre_y(Bounded(cy)), scale_x(sx), scale_y(sy),
        is_valid(sx > 0 && sy > 0 && std::isfinite(sx) && std::isfinite(sy)) {}
  // The bitmap cell under work pixel (j, i); false off the bitmap's cells.
  bool Cell(int32_t j, int32_t i, const Picture24& bitmap, int32_t* ix, int32_t* iy, double* fx, double* fy) const {
    if (!is_valid) return false;
    const double u = j / scale_x - centre_x, v = i / scale_y - centre_y;
    return SourceCell(u * cos_a - v * sin_a + centre_x, u * sin_a + v * cos_a + centre_y, bitmap.width, bitmap.height,
                      ix, iy, fx, fy);
  }
};

// Without a cut and at the picture's own size every step's error stays 0, so
// each pixel the resampling produces is its source pixel: the rows are
// copied but for their last pixel, and each byte is written once.
void CopyAtOwnSize(uint8_t* dst, const uint8_t* src, int32_t width, int32_t height, bool transparent_edges) {
  const size_t row = static_cast<size_t>(PanelRowBytes24(width));
  const size_t copied = static_cast<size_t>(width - 1) * 3;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* out = dst + row * static_cast<size_t>(y);
    const uint8_t* upper = src + row * static_cast<size_t>(y);
    std::memcpy(out, upper, copied);
    std::memset(out + copied, 0, row - copied);
    if (!transparent_edges) continue;
    // The last row's lower neighbours lie past the picture: all black.
    if (y + 1 == height) {
      std::memset(out, 0, copied);
      continue;
    }
    const uint8_t* lower = upper + row;
    bool is_left_black = IsBlackPixel(upper) || IsBlackPixel(lower);
    for (int32_t x = 0; x + 1 < width; ++x) {
      const size_t right = static_cast<size_t>(x + 1) * 3;
      const bool is_right_black = IsBlackPixel(upper + right) || IsBlackPixel(lower + right);
      if (is_left_black || is_right_black) std::memset(out + static_cast<size_t>(x) * 3, 0, 3);
      is_left_black = is_right_black;
    }
  }
}


// Allocates the image's pixels; those from cleared_from on are zeroed (the
// caller writes the ones before it).
bool AllocateImage(PanelImageDesc& desc, int32_t width, int32_t height, size_t cleared_from, const char* message) {
  desc.bitsPerPixel = 24;
  desc.width = width;
  desc.height = height;
  desc.size = PanelRowBytes24(width) * height;
  // Interpolation may read one row and one pixel beyond the picture.
  const size_t bytes = static_cast<size_t>(width) * 5 + static_cast<size_t>(desc.size);
  desc.data = AllocatePanelPixels(bytes);
  if (!desc.data) {
    LogBaseError(message, static_cast<int32_t>(std::min<size_t>(bytes, INT32_MAX)));
    return false;
  }
  if (cleared_from < bytes) std::memset(desc.data.get() + cleared_from, 0, bytes - cleared_from);
  return true;
}

void LogMissingOnce(const std::string& path) {
  static std::set<std::string> logged;
  if (!logged.insert(path).second) return;
  LogBaseError(("NightLight2D: Bitmap file not found, placeholder used: " + path).c_str());
}

}  // namespace

bool IsWithinPanelPixelLimit(size_t bytes) { return !g_pixel_limit || bytes <= g_pixel_limit; }

std::unique_ptr<uint8_t[]> AllocatePanelPixels(size_t bytes) {
  if (!IsWithinPanelPixelLimit(bytes)) return nullptr;
  return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bytes]);
}

void SetPanelPixelLimit(size_t bytes) { g_pixel_limit = bytes; }

void NightLight2D(PanelImageDesc& origData, PanelImageDesc& mirrorBuffer, uint16_t resource_id, const std::string& path,
                  int32_t target_width, int32_t target_height, int32_t* bitmap_width, int32_t* bitmap_height,
                  const ElementCut& cut, bool transparent_edges) {
  origData = {};
  mirrorBuffer = {};
  target_width = std::max(target_width, 0);
  target_height = std::max(target_height, 0);
  gdi::Bitmap24 picture;
  bool is_loaded = false;
  if (!path.empty()) {
    std::string reason;
    switch (gdi::ReadBmpFile(path, picture, &reason)) {
      case gdi::BmpRead::kOk: is_loaded = true; break;
      case gdi::BmpRead::kMissing: LogMissingOnce(path); break;
      case gdi::BmpRead::kRefused:
        LogBaseError(("NightLight2D: Bitmap file refused (" + reason + "), placeholder used: " + path).c_str());
        break;
    }
  }
  // A placeholder has the target size and is written straight into origData.
  const int32_t width = is_loaded ? picture.width : target_width;
  const int32_t height = is_loaded ? picture.height : target_height;
  *bitmap_width = width;
  *bitmap_height = height;

  const size_t rows_bytes =
      is_loaded ? picture.rows.size() : static_cast<size_t>(PanelRowBytes24(width)) * static_cast<size_t>(height);
  if (!AllocateImage(origData, width, height, rows_bytes, "NightLight2D: Not enough memory to create origData"))
    return;
  if (is_loaded)
    std::copy(picture.rows.begin(), picture.rows.end(), origData.data.get());
  else
    WritePlaceholderPicture24(origData.data.get(), resource_id, width, height);
  if (!AllocateImage(mirrorBuffer, target_width, target_height, SIZE_MAX,
                     "NightLight2D: Not enough memory to create mirrorBuffer"))
    return;
  ScaleBitmapRegion(mirrorBuffer.data.get(), origData.data.get(), width, height, target_width, target_height,
                    cut.bitmap_width, cut.bitmap_height, cut.work_width, cut.work_height, cut.cut_x, cut.cut_y,
                    cut.element_x, cut.element_y, transparent_edges);
}

void ScaleBitmapRegion(uint8_t* dst, const uint8_t* src, int32_t src_width, int32_t src_height, int32_t dst_width,
                       int32_t dst_height, int32_t bitmap_step_x, int32_t bitmap_step_y, int32_t display_step_x,
                       int32_t display_step_y, int32_t cut_x, int32_t cut_y, int32_t element_x, int32_t element_y,
                       bool transparent_edges) {
  if (!dst || !src || src_width <= 0 || src_height <= 0 || dst_width <= 0 || dst_height <= 0) return;
  const bool has_cut = bitmap_step_x != 0;
  if (!has_cut && src_width == dst_width && src_height == dst_height) {
    CopyAtOwnSize(dst, src, src_width, src_height, transparent_edges);
    return;
  }
  const int32_t dst_row = PanelRowBytes24(dst_width);
  // Every pixel not produced below is black.
  std::memset(dst, 0, static_cast<size_t>(dst_row) * dst_height);
  if (!has_cut) {
    bitmap_step_x = src_width;
    bitmap_step_y = src_height;
    display_step_x = dst_width;
    display_step_y = dst_height;
  }
  // A cut source without a picture has no steps to scale by.
  if (bitmap_step_x <= 0 || bitmap_step_y <= 0 || display_step_x <= 0 || display_step_y <= 0) return;
  const int64_t bx = bitmap_step_x, by = bitmap_step_y, sx_step = display_step_x, sy_step = display_step_y;

  int64_t e = 0;
  int32_t rows_left = dst_height;
  int32_t dy = 0, sy = 0;
  if (has_cut) {
    // Work rows i of the cut source against its bitmap rows j: rows above
    // where the element's bitmap begins stay black, bitmap rows above the
    // element are skipped.
    int64_t i = 0, j = 0;
    for (;;) {
      if (i > element_y) {
        ++dy;
        --rows_left;
      }
      if ((j > cut_y && i > element_y) || dy >= dst_height) break;
      ++i;
      e += by;
      while (e >= sy_step) {
        e -= sy_step;
        ++j;
        if (j > cut_y) ++sy;
      }
      // Skipped past the whole bitmap: nothing of it lies in the element.
      if (sy >= src_height) break;
    }
  }
  if (display_step_y > bitmap_step_y) --rows_left;  // enlarging: the last row stays black

  int32_t start_column = 0, skipped_columns = 0, pixels_per_row = dst_width;
  int64_t start_error = 0;
  if (bitmap_step_x != src_width) {
    int64_t q = static_cast<int64_t>(element_x) * bx / sx_step;
    start_error = static_cast<int64_t>(element_x) * bx % sx_step;
    while (q < cut_x && start_column < dst_width) {
      ++start_column;
      --pixels_per_row;
      start_error += bx;
      while (start_error >= sx_step) {
        start_error -= sx_step;
        ++q;
      }
    }
    if (q > cut_x) skipped_columns = static_cast<int32_t>(std::min<int64_t>(q - cut_x, src_width));
  }

  const int32_t row_length = PanelRowBytes24(src_width);
  while (rows_left > 0 && dy < dst_height) {
    if (sy >= 0 && sy < src_height) {
      int32_t x = skipped_columns, dx = start_column;
      int64_t h = start_error;
      int32_t count = pixels_per_row - 1;
      if (display_step_x > bitmap_step_x) --count;
      // The source rows under this one; x starts at the skipped columns and
      // only grows, so a column is off the picture only past its right edge.
      const uint8_t* upper = src + static_cast<size_t>(row_length) * sy;
      const uint8_t* lower = sy + 1 < src_height ? upper + row_length : nullptr;
      const auto at = [&](const uint8_t* row, int32_t column) {
        return row && column < src_width ? row + static_cast<size_t>(column) * 3 : kBlackPixel;
      };
      uint8_t* line = dst + static_cast<size_t>(dst_row) * dy;
      for (int32_t k = 0; k < count && dx < dst_width; ++k) {
        const uint8_t* p00 = at(upper, x);
        uint8_t* out = line + static_cast<size_t>(dx) * 3;
        if (h == 0 && e == 0 && !transparent_edges) {
          // On a whole step both weights are 0: the interpolation gives p00.
          std::memcpy(out, p00, 3);
        } else {
          const uint8_t* p10 = at(upper, x + 1);
          const uint8_t* p01 = at(lower, x);
          const uint8_t* p11 = at(lower, x + 1);
          if (transparent_edges && (IsBlackPixel(p00) || IsBlackPixel(p10) || IsBlackPixel(p01) || IsBlackPixel(p11))) {
            // stays black
          } else if (p00[0] == p11[0] && p00[1] == p11[1]) {
            std::memcpy(out, p00, 3);
          } else {
            for (int c = 0; c < 3; ++c) {
              const int64_t top = (p00[c] * (sx_step - h) + p10[c] * h) / sx_step;
              const int64_t bottom = (p01[c] * (sx_step - h) + p11[c] * h) / sx_step;
              out[c] =
                  static_cast<uint8_t>(std::clamp<int64_t>((top * (sy_step - e) + bottom * e) / sy_step, 0, 255));
            }
          }
        }
        ++dx;
        h += bx;
        bool is_row_end = false;
        while (h >= sx_step) {
          h -= sx_step;
          ++x;
          if (static_cast<int64_t>(x - skipped_columns) * 3 >= row_length) is_row_end = true;
        }
        if (is_row_end) break;
      }
    }
    ++dy;
    --rows_left;
    e += by;
    while (e >= sy_step) {
      e -= sy_step;
      ++sy;
    }
    if (sy >= src_height) break;
  }
}

// Calls pixel(out, j, i, ix, iy, fx, fy) for every work pixel (column j,
// row i) whose turned place lies on the bitmap's cells; the others are black.
template <class Pixel>
void ForEachTurnedPixel(uint8_t* mirrorBuffer, int32_t work_width, int32_t work_height, const Picture24& bitmap,
                        const Turn& turn, Pixel pixel) {
  const int32_t work_row = PanelRowBytes24(work_width);
  for (int32_t i = 0; i < work_height; ++i) {
    for (int32_t j = 0; j < work_width; ++j) {
      uint8_t* out = PixelAt(mirrorBuffer, work_row, j, i);
      std::memset(out, 0, 3);
      int32_t ix, iy;
      double fx, fy;
      if (turn.Cell(j, i, bitmap, &ix, &iy, &fx, &fy)) pixel(out, j, i, ix, iy, fx, fy);
    }
  }
}

void RotateElementImage(const uint8_t* origData, uint8_t* mirrorBuffer, int32_t work_width, int32_t work_height,
                        int32_t bitmap_width, int32_t bitmap_height, double scale_x, double scale_y, double centre_x,
                        double centre_y, double angle, bool mask, bool keep) {
  if (!origData || !mirrorBuffer || work_width <= 0 || work_height <= 0) return;
  const Picture24 bitmap(origData, bitmap_width, bitmap_height);
  const int32_t work_row = PanelRowBytes24(work_width);
  const Turn turn(scale_x, scale_y, centre_x, centre_y, angle);
  ForEachTurnedPixel(mirrorBuffer, work_width, work_height, bitmap, turn,
                     [&](uint8_t* out, int32_t j, int32_t i, int32_t ix, int32_t iy, double fx, double fy) {
    const uint8_t *p00 = bitmap.At(ix, iy), *p10 = bitmap.At(ix + 1, iy), *p01 = bitmap.At(ix, iy + 1),
                  *p11 = bitmap.At(ix + 1, iy + 1);
    if (mask) {
      // The unrotated pixel, addressed with the work picture's rows.
      const size_t at = static_cast<size_t>(work_row) * i + static_cast<size_t>(j) * 3;
      if (at + 3 > bitmap.size || IsBlackPixel(origData + at)) return;
    } else if (!keep && (IsBlackPixel(p00) || IsBlackPixel(p10) || IsBlackPixel(p01) || IsBlackPixel(p11))) {
      return;
    }
    Interpolate(p00, p10, p01, p11, fx, fy, out);
  });
}

void RotateElementImageMasked(const uint8_t* origData, uint8_t* mirrorBuffer, const PanelImageDesc& background,
                              int32_t work_width, int32_t work_height, int32_t bitmap_width, int32_t bitmap_height,
                              double scale_x, double scale_y, double centre_x, double centre_y,
                              int32_t background_offset_x, int32_t background_offset_y, double angle) {
  if (!background.data || !origData || !mirrorBuffer || work_width <= 0 || work_height <= 0) return;
  const Picture24 bitmap(origData, bitmap_width, bitmap_height);
  const int32_t background_row = (background.width * 2 + 3) & ~3;
  const Turn turn(scale_x, scale_y, centre_x, centre_y, angle);
  ForEachTurnedPixel(mirrorBuffer, work_width, work_height, bitmap, turn,
                     [&](uint8_t* out, int32_t j, int32_t i, int32_t ix, int32_t iy, double fx, double fy) {
    // The background pixel under this one, black outside the background.
    uint8_t under[3] = {0, 0, 0};
    const int64_t bx = static_cast<int64_t>(j) + background_offset_x;
    const int64_t by = static_cast<int64_t>(i) + background_offset_y;
    if (bx >= 0 && by >= 0 && bx < background.width && by < background.height &&
        (by * background_row + bx * 2 + 2) <= background.size) {
      uint16_t p;
      std::memcpy(&p, background.data.get() + by * background_row + bx * 2, 2);
      under[0] = static_cast<uint8_t>((p & 31) * 8);
      under[1] = static_cast<uint8_t>(((p >> 5) & 31) * 8);
      under[2] = static_cast<uint8_t>(((p >> 10) & 31) * 8);
    }
    const uint8_t* n[4] = {bitmap.At(ix, iy), bitmap.At(ix + 1, iy), bitmap.At(ix, iy + 1),
                           bitmap.At(ix + 1, iy + 1)};
    int black = 0;
    for (const uint8_t*& p : n)
      if (IsBlackPixel(p)) {
        p = under;
        ++black;
      }
    if (black == 4) return;
    Interpolate(n[0], n[1], n[2], n[3], fx, fy, out);
  });
}

void ShiftElementImage(const uint8_t* origData, uint8_t* mirrorBuffer, int32_t work_width, int32_t work_height,
                       int32_t bitmap_width, int32_t bitmap_height, double scale_x, double scale_y, double shift_x,
                       double shift_y, int32_t rect_x, int32_t rect_y, int32_t rect_width, int32_t rect_height) {
  if (!origData || !mirrorBuffer || work_width <= 0 || work_height <= 0) return;
  if (!(scale_x > 0 && scale_y > 0 && std::isfinite(scale_x) && std::isfinite(scale_y))) return;
  shift_x = Bounded(shift_x);
  shift_y = Bounded(shift_y);
  scale_x = Bounded(scale_x);
  scale_y = Bounded(scale_y);
  const auto to_int = [](double v) { return static_cast<int64_t>(Bounded(v)); };
  int64_t left = to_int((rect_x - shift_x) * scale_x), top = to_int((rect_y + shift_y) * scale_y);
  int64_t right = to_int(left + rect_width * scale_x), bottom = to_int(top + rect_height * scale_y);
  if (right < 0 || bottom < 0) return;
  left = std::clamp<int64_t>(left, 0, work_width - 1);
  top = std::clamp<int64_t>(top, 0, work_height - 1);
  right = std::min<int64_t>(right, work_width - 1);
  bottom = std::min<int64_t>(bottom, work_height - 1);
  const Picture24 bitmap(origData, bitmap_width, bitmap_height);
  const int32_t work_row = PanelRowBytes24(work_width);
  for (int64_t i = top; i <= bottom; ++i) {
    for (int64_t j = left; j <= right; ++j) {
      uint8_t* out = PixelAt(mirrorBuffer, work_row, static_cast<int32_t>(j), static_cast<int32_t>(i));
      int32_t ix, iy;
      double fx, fy;
      if (!SourceCell(j / scale_x + shift_x, i / scale_y - shift_y, bitmap_width, bitmap_height, &ix, &iy, &fx, &fy)) {
        std::memset(out, 0, 3);
        continue;
      }
      const uint8_t *p00 = bitmap.At(ix, iy), *p10 = bitmap.At(ix + 1, iy), *p01 = bitmap.At(ix, iy + 1),
                    *p11 = bitmap.At(ix + 1, iy + 1);
      if (IsBlackPixel(p00) && IsBlackPixel(p10) && IsBlackPixel(p01) && IsBlackPixel(p11)) {
        std::memset(out, 0, 3);
        continue;
      }
      Interpolate(p00, p10, p01, p11, fx, fy, out);
    }
  }
}
