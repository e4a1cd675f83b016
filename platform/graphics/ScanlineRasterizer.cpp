#include "platform/graphics/ScanlineRasterizer.h"

#include <algorithm>

namespace gdi::detail {
namespace {

constexpr int kSubpixelShift = agg::poly_subpixel_shift;
constexpr int kSubpixelScale = agg::poly_subpixel_scale;
constexpr int kSubpixelMask = agg::poly_subpixel_mask;

// Bounds of the sums' box: a shape wider or larger goes to cells. The
// width also keeps every line far below the length the cell maker splits.
constexpr int kMaxSumsWidth = 2048;
constexpr int64_t kMaxSumsPixels = int64_t{1} << 16;
// The sums cost about a step per pixel of the box's rows, the cells a
// few per cell (stored, sorted, swept): a box up to this many pixels per
// cell the lines make goes to sums.
constexpr int64_t kSumsPixelsPerCell = 16;

// p / d rounded down, with the remainder in [0, d) (d above 0), as the
// cell maker steps its lines.
inline void FloorDivide(int p, int d, int& quotient, int& remainder) {
  quotient = p / d;
  remainder = p % d;
  if (remainder < 0) {
    --quotient;
    remainder += d;
  }
}

}  // namespace

void qsort_cells(RasterCell** start, unsigned count) {
  std::sort(start, start + count, [](const RasterCell* a, const RasterCell* b) { return a->x < b->x; });
}

void PixelSums::Start(int left, int top, int right, int bottom) {
  left_ = left;
  top_ = top;
  width_ = right - left + 1;
  rows_ = bottom - top + 1;
  const size_t size = static_cast<size_t>(width_) * static_cast<size_t>(rows_);
  if (sums_.size() < size) sums_.resize(size, Sum{0, 0});
  first_.assign(static_cast<size_t>(rows_), std::numeric_limits<int>::max());
  last_.assign(static_cast<size_t>(rows_), std::numeric_limits<int>::min());
}

void PixelSums::Clear() {
  for (int r = 0; r < rows_; ++r) {
    const int first = first_[static_cast<size_t>(r)], last = last_[static_cast<size_t>(r)];
    if (first > last) continue;
    const size_t from = static_cast<size_t>(r) * width_ + static_cast<size_t>(first - left_);
    std::fill_n(sums_.begin() + static_cast<std::ptrdiff_t>(from), last - first + 1, Sum{0, 0});
  }
  rows_ = 0;
}

// rasterizer_cells_aa::render_hline: the part of a line inside row ey, its
// y in subpixels of the row. The lines of a box no wider than kMaxSumsWidth
// keep every product and quotient in 32 bits, where the cell maker takes
// 64: the same values, and a division of half the time.
void PixelSums::HLine(int ey, int x1, int y1, int x2, int y2) {
  int ex1 = x1 >> kSubpixelShift;
  const int ex2 = x2 >> kSubpixelShift;
  const int fx1 = x1 & kSubpixelMask;
  const int fx2 = x2 & kSubpixelMask;
  if (y1 == y2) {
    At(ex2, ey);
    return;
  }
  Walk(ey, ex1, ex2);
  if (ex1 == ex2) {
    const int delta = y2 - y1;
    Add(delta, (fx1 + fx2) * delta);
    return;
  }
  int p = (kSubpixelScale - fx1) * (y2 - y1);
  int first = kSubpixelScale;
  int incr = 1;
  int dx = x2 - x1;
  if (dx < 0) {
    p = fx1 * (y2 - y1);
    first = 0;
    incr = -1;
    dx = -dx;
  }
  int delta, mod;
  FloorDivide(p, dx, delta, mod);
  Add(delta, (fx1 + first) * delta);
  ex1 += incr;
  Step(incr);
  y1 += delta;
  if (ex1 != ex2) {
    p = kSubpixelScale * (y2 - y1 + delta);
    int lift, rem;
    FloorDivide(p, dx, lift, rem);
    mod -= dx;
    while (ex1 != ex2) {
      delta = lift;
      mod += rem;
      if (mod >= 0) {
        mod -= dx;
        ++delta;
      }
      Add(delta, kSubpixelScale * delta);
      y1 += delta;
      ex1 += incr;
      Step(incr);
    }
  }
  delta = y2 - y1;
  Add(delta, (fx2 + kSubpixelScale - first) * delta);
}

// rasterizer_cells_aa::line, for a line far shorter than the length it
// splits, in a box of at most kMaxSumsPixels (so its height in subpixels
// too takes 32 bits).
void PixelSums::Line(int x1, int y1, int x2, int y2) {
  const int dx = x2 - x1;
  int dy = y2 - y1;
  const int ex1 = x1 >> kSubpixelShift;
  int ey1 = y1 >> kSubpixelShift;
  const int ey2 = y2 >> kSubpixelShift;
  const int fy1 = y1 & kSubpixelMask;
  const int fy2 = y2 & kSubpixelMask;
  At(ex1, ey1);
  if (ey1 == ey2) {
    HLine(ey1, x1, fy1, x2, fy2);
    return;
  }
  int incr = 1;
  if (dx == 0) {
    // A vertical line: one pixel of each row, all alike between the ends.
    const int ex = x1 >> kSubpixelShift;
    const int two_fx = (x1 - (ex << kSubpixelShift)) << 1;
    int first = kSubpixelScale;
    if (dy < 0) {
      first = 0;
      incr = -1;
    }
    int delta = first - fy1;
    Walk(ey1, ex, ex);
    Add(delta, two_fx * delta);
    ey1 += incr;
    At(ex, ey1);
    delta = first + first - kSubpixelScale;
    const int area = two_fx * delta;
    while (ey1 != ey2) {
      Walk(ey1, ex, ex);
      Add(delta, area);
      ey1 += incr;
      At(ex, ey1);
    }
    delta = fy2 - kSubpixelScale + first;
    Walk(ey1, ex, ex);
    Add(delta, two_fx * delta);
    return;
  }
  int p = (kSubpixelScale - fy1) * dx;
  int first = kSubpixelScale;
  if (dy < 0) {
    p = fy1 * dx;
    first = 0;
    incr = -1;
    dy = -dy;
  }
  int delta, mod;
  FloorDivide(p, dy, delta, mod);
  int x_from = x1 + delta;
  HLine(ey1, x1, fy1, x_from, first);
  ey1 += incr;
  At(x_from >> kSubpixelShift, ey1);
  if (ey1 != ey2) {
    p = kSubpixelScale * dx;
    int lift, rem;
    FloorDivide(p, dy, lift, rem);
    mod -= dy;
    while (ey1 != ey2) {
      delta = lift;
      mod += rem;
      if (mod >= 0) {
        mod -= dy;
        ++delta;
      }
      const int x_to = x_from + delta;
      HLine(ey1, x_from, kSubpixelScale - first, x_to, first);
      x_from = x_to;
      ey1 += incr;
      At(x_from >> kSubpixelShift, ey1);
    }
  }
  HLine(ey1, x_from, kSubpixelScale - first, x2, fy2);
}

bool ScanlineRasterizer::IsWorthSums() const {
  const int64_t width = int64_t{lines_.max_x} - lines_.min_x + 1;
  const int64_t rows = int64_t{lines_.max_y} - lines_.min_y + 1;
  if (width > kMaxSumsWidth || width * rows > kMaxSumsPixels || way_ == Way::kCells) return false;
  return way_ == Way::kSums || width * rows <= kSumsPixelsPerCell * lines_.steps;
}

bool ScanlineRasterizer::rewind_scanlines() {
  ClosePolygon();
  if (is_rewound_) return is_sums_ ? sums_.Rows() > 0 : cells_.total_cells() != 0;
  is_rewound_ = true;
  if (lines_.lines.empty()) return false;
  is_sums_ = IsWorthSums();
  if (is_sums_) {
    sums_.Start(lines_.min_x, lines_.min_y, lines_.max_x, lines_.max_y);
    for (const Lines::Line& line : lines_.lines) sums_.Line(line.x1, line.y1, line.x2, line.y2);
    return true;
  }
  for (const Lines::Line& line : lines_.lines) cells_.line(line.x1, line.y1, line.x2, line.y2);
  cells_.sort_cells();
  return cells_.total_cells() != 0;
}

bool ScanlineRasterizer::RowInto(int y, uint8_t* row, int32_t width, bool is_max, int32_t& from, int32_t& to) {
  if (!is_rewound_) return false;
  const auto put = [&](int32_t x, int32_t end, unsigned alpha) {
    x = std::max(x, 0);
    end = std::min(end, width);
    if (x >= end) return;
    const auto cover = static_cast<uint8_t>(alpha);
    if (is_max)
      for (int32_t i = x; i < end; ++i) row[i] = std::max(row[i], cover);
    else
      std::fill(row + x, row + end, cover);
    from = std::min(from, x);
    to = std::max(to, end);
  };
  if (is_sums_) {
    const int r = y - sums_.Top();
    if (r < 0 || r >= sums_.Rows() || sums_.First(r) > sums_.Last(r)) return false;
    PixelSums::Sum* sums = sums_.Sums(r);
    const int left = sums_.Left();
    const int first = sums_.First(r), last = sums_.Last(r);
    int cover = 0;
    // The sums left of the picture still count towards the pixels in it.
    int x = first;
    for (; x < 0 && x <= last; ++x) {
      cover += sums[x - left].cover;
      sums[x - left] = {0, 0};
    }
    const int end = std::min(last + 1, width);
    for (int i = x; i < end; ++i) {
      const PixelSums::Sum sum = sums[i - left];
      sums[i - left] = {0, 0};
      cover += sum.cover;
      const auto alpha = static_cast<uint8_t>(Alpha(cover * (1 << (kSubpixelShift + 1)) - sum.area));
      row[i] = is_max ? std::max(row[i], alpha) : alpha;
    }
    for (int i = std::max(x, end); i <= last; ++i) sums[i - left] = {0, 0};
    sums_.Taken(r);
    if (x >= end) return false;
    from = std::min(from, x);
    to = std::max(to, end);
    return true;
  }
  if (cells_.total_cells() == 0 || y < cells_.min_y() || y > cells_.max_y()) return false;
  if (cells_.scanline_num_cells(static_cast<unsigned>(y)) == 0) return false;
  SweepCellRow(
      y, [&](int x, unsigned alpha) { put(x, x + 1, alpha); }, [&](int x, int end, unsigned alpha) { put(x, end, alpha); });
  return true;
}

}  // namespace gdi::detail
