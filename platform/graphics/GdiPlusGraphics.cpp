#include "platform/graphics/GdiPlusGraphics.h"

#include "platform/graphics/ClampedVertices.h"

#include <agg_conv_dash.h>
#include <agg_conv_stroke.h>
#include <agg_conv_transform.h>
#include <agg_gamma_functions.h>
#include <agg_path_storage.h>
#include <agg_trans_affine.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/graphics/AggCanvas.h"
#include "platform/graphics/CallRecorder.h"
#include "platform/graphics/FontFace.h"
#include "platform/graphics/GdiPlusFonts.h"
#include "platform/graphics/GlyphCells.h"
#include "platform/graphics/ObjectTable.h"
#include "platform/graphics/RasterCache.h"
#include "platform/graphics/RegionShapes.h"
#include "platform/graphics/ScanlineRasterizer.h"
#include "platform/graphics/SpanPainter.h"
#include "platform/graphics/TextRender.h"

namespace gdiplus {

using gdi::detail::DrawTarget;
using gdi::detail::ObjectTable;

namespace {

// GDI+'s default miter limit, in pen widths.
constexpr double kMiterLimit = 10.0;
// Bounds on how finely curves and round joins are cut, so a huge radius or
// width costs a bounded number of vertices.
constexpr int kMinCurveSteps = 8;
constexpr int kMaxCurveSteps = 2048;
constexpr double kMaxDeviceWidth = 1e4;

struct Vec2 {
  double x = 0;
  double y = 0;
};

// One figure of a primitive, in world units.
struct Figure {
  std::vector<Vec2> points;
  bool is_closed = false;
};

bool AreFinite(std::initializer_list<double> values) {
  for (double value : values)
    if (!std::isfinite(value)) return false;
  return true;
}

agg::trans_affine ToAffine(const double* m) { return agg::trans_affine(m[0], m[1], m[2], m[3], m[4], m[5]); }

agg::trans_affine MappingAffine(const gdi::Mapping& mapping) {
  const double sx = static_cast<double>(mapping.viewport_ext.cx) / mapping.window_ext.cx;
  const double sy = static_cast<double>(mapping.viewport_ext.cy) / mapping.window_ext.cy;
  return agg::trans_affine(sx, 0, 0, sy, mapping.viewport_org.x - mapping.window_org.x * sx,
                           mapping.viewport_org.y - mapping.window_org.y * sy);
}

// How many device pixels one world unit spans at most.
double DeviceScale(const agg::trans_affine& m) {
  return std::max(std::hypot(m.sx, m.shy), std::hypot(m.shx, m.sy));
}


// The figure as a path, into path (emptied first, its storage kept).
void ToPath(const Figure& figure, agg::path_storage& path) {
  path.remove_all();
  if (figure.points.empty()) return;
  path.move_to(figure.points[0].x, figure.points[0].y);
  for (size_t i = 1; i < figure.points.size(); ++i) path.line_to(figure.points[i].x, figure.points[i].y);
  if (figure.is_closed) path.close_polygon();
}

Figure Transformed(const Figure& figure, const agg::trans_affine& m) {
  Figure out = figure;
  for (Vec2& p : out.points) m.transform(&p.x, &p.y);
  return out;
}

// Points of the ellipse in the box from parameter t0 to t1 (radians,
// clockwise on the y-down surface), cut finely enough for the device scale.
void AppendEllipsePoints(std::vector<Vec2>& points, double x, double y, double width, double height, double t0,
                         double t1, double device_scale) {
  const double rx = width / 2;
  const double ry = height / 2;
  const double cx = x + rx;
  const double cy = y + ry;
  const double radius_px = std::max(std::fabs(rx), std::fabs(ry)) * device_scale;
  const double step = radius_px > 0.125 ? std::acos(radius_px / (radius_px + 0.125)) * 2 : std::numbers::pi / 4;
  const double turns = std::fabs(t1 - t0) / (2 * std::numbers::pi);
  const double wanted = std::ceil(std::fabs(t1 - t0) / step);
  const int steps = std::clamp(static_cast<int>(std::min(wanted, 1e6)), std::max(2, static_cast<int>(kMinCurveSteps * turns)),
                               kMaxCurveSteps);
  for (int i = 0; i <= steps; ++i) {
    const double t = t0 + (t1 - t0) * i / steps;
    points.push_back({cx + rx * std::cos(t), cy + ry * std::sin(t)});
  }
}

// The first pixel of row[x, to) with a cover, or to; eight at a time.
int32_t SkipZeros(const uint8_t* row, int32_t x, int32_t to) {
  uint64_t word;
  while (x + 8 <= to && (std::memcpy(&word, row + x, 8), word == 0)) x += 8;
  while (x < to && row[x] == 0) ++x;
  return x;
}

// Splits the covered span row[first, last] of a row into runs of full
// cover at least kLongFullRun long, which an opaque colour copies (large
// fills spend most of their time there), and runs of any other covers,
// which are blended pixel by pixel: full(x, end) and partial(x, end) for
// each. A shorter stretch of full cover (the inside of an edge, a text's
// stroke) costs less blended with the covers about it than painted as a
// run of its own; a full cover blends as the copy paints it. Pixels of no
// cover (between a text's strokes, outside a clip) are left out: blending
// them changes nothing.
constexpr int32_t kLongFullRun = 16;
template <class Full, class Partial>
void SplitRow(const uint8_t* row, int32_t first, int32_t last, Full&& full, Partial&& partial) {
  constexpr uint64_t kFull = ~uint64_t{0};
  const int32_t to = last + 1;
  for (int32_t x = first; x < to;) {
    if (row[x] == 0) {
      x = SkipZeros(row, x, to);
      continue;
    }
    int32_t start = x;  // of the covers to blend
    while (x < to && row[x] != 0) {
      if (row[x] != 255) {
        ++x;
        continue;
      }
      // Eight covers at a time through the inside of a fill.
      int32_t end = x;
      uint64_t word;
      while (end + 8 <= to && (std::memcpy(&word, row + end, 8), word == kFull)) end += 8;
      while (end < to && row[end] == 255) ++end;
      if (end - x >= kLongFullRun) {
        if (start < x) partial(start, x);
        full(x, end);
        start = end;
      }
      x = end;
    }
    if (start < x) partial(start, x);
  }
}

// The pixels a primitive's rows cover, grown as the rows come.
struct TouchedPixels {
  gdi::RECT rect{};  // empty while no row came

  void Add(int32_t y, int32_t first, int32_t last) {
    if (rect.bottom == 0) {
      rect = gdi::RECT{first, y, last + 1, y + 1};
      return;
    }
    rect.left = std::min(rect.left, first);
    rect.top = std::min(rect.top, y);
    rect.right = std::max(rect.right, last + 1);
    rect.bottom = std::max(rect.bottom, y + 1);
  }
};

// The coverage of one primitive after the clip, ready to blend in any
// colour: row by row, runs of pixels that are all fully covered and runs of
// partial covers; pixels of no cover lie in no run.
struct CoverageRuns {
  static constexpr int32_t kFull = -1;
  struct Run {
    int32_t x;
    int32_t y;
    int32_t length;
    int32_t covers;  // offset of the run's covers, or kFull
  };
  std::vector<Run> runs;
  std::vector<uint8_t> covers;
  TouchedPixels touched;  // the pixels the runs span

  size_t Bytes() const { return sizeof *this + runs.size() * sizeof(Run) + covers.size(); }
  void Clear() {
    runs.clear();
    covers.clear();
    touched = {};
  }
  // Row y's covers row[first, last], first and last covered, as runs.
  void AddRow(const uint8_t* row, int32_t y, int32_t first, int32_t last) {
    touched.Add(y, first, last);
    SplitRow(
        row, first, last, [&](int32_t x, int32_t end) { runs.push_back({x, y, end - x, kFull}); },
        [&](int32_t x, int32_t end) {
          runs.push_back({x, y, end - x, static_cast<int32_t>(covers.size())});
          covers.insert(covers.end(), row + x, row + end);
        });
  }
};

// The rows of a primitive that is not memoised, painted as they come: the
// pixels its runs (see CoverageRuns) would give, without keeping the runs.
class RowPainter {
 public:
  RowPainter(const DrawTarget& target, ARGB colour)
      : width_(target.width), height_(target.height), painter_(target, colour) {}

  const gdi::RECT& Touched() const { return touched_.rect; }

  // The rows of a shape drawn without a clip, straight from the rasteriser's
  // sweep (see ScanlineRasterizer::SweepRows): each pixel gets the cover it
  // would have in the row.
  void Begin(int y) {
    y_ = y;
    first_ = INT32_MAX;
    last_ = INT32_MIN;
    pixels_ = y >= 0 && y < height_ ? painter_.PixelRow(y) : nullptr;
  }
  void Cell(int x, unsigned alpha) {
    if (pixels_ == nullptr || x < 0 || x >= width_) {
      Span(x, 1, alpha);
      return;
    }
    painter_.Cover(pixels_ + x, alpha);
    first_ = std::min(first_, x);
    last_ = std::max(last_, x);
  }
  void Span(int x, int length, unsigned alpha) {
    const int32_t end = std::min(x + length, width_);
    x = std::max(x, 0);
    if (x >= end || y_ < 0 || y_ >= height_) return;
    if (pixels_ != nullptr)
      painter_.EvenAt(pixels_ + x, end - x, alpha);
    else
      painter_.Even(x, y_, end - x, static_cast<uint8_t>(alpha));
    first_ = std::min(first_, x);
    last_ = std::max(last_, end - 1);
  }
  void End(int) {
    if (first_ <= last_) touched_.Add(y_, first_, last_);
  }

  // The covers row[from, to) of row y painted.
  void PaintCovers(const uint8_t* row, int32_t y, int32_t from, int32_t to) {
    from = SkipZeros(row, from, to);
    while (to > from && row[to - 1] == 0) --to;
    if (from >= to) return;
    if (gdi::detail::SpanPainter::Pixel* pixels = painter_.PixelRow(y)) {
      painter_.CoversSkippingZerosAt(pixels + from, to - from, row + from);
    } else {
      for (int32_t x = from; x < to; ++x)
        if (row[x] != 0) painter_.Partial(x, y, 1, row + x);
    }
    touched_.Add(y, from, to - 1);
  }

  // Row y of a shape by sums, each cover in [from, to) of the target
  // painted as the sums give it.
  void PaintRow(gdi::detail::ScanlineRasterizer& shape, int32_t y, int32_t from, int32_t to) {
    if (y < 0 || y >= height_) return;
    from = std::max(from, 0);
    to = std::min(to, width_);
    int32_t first = INT32_MAX, last = INT32_MIN;
    if (gdi::detail::SpanPainter::Pixel* pixels = painter_.PixelRow(y)) {
      shape.PaintRow(y, from, to, [&](int32_t x, unsigned alpha) {
        painter_.Cover(pixels + x, alpha);
        first = std::min(first, x);
        last = x;
      });
    } else {
      shape.PaintRow(y, from, to, [&](int32_t x, unsigned alpha) {
        const auto cover = static_cast<uint8_t>(alpha);
        painter_.Partial(x, y, 1, &cover);
        first = std::min(first, x);
        last = x;
      });
    }
    if (first <= last) touched_.Add(y, first, last);
  }

 private:
  int32_t width_;
  int32_t height_;
  int32_t y_ = 0;
  int32_t first_ = INT32_MAX, last_ = INT32_MIN;  // the row's covered pixels
  gdi::detail::SpanPainter::Pixel* pixels_ = nullptr;  // row y_ of a 16-bit target
  gdi::detail::SpanPainter painter_;
  TouchedPixels touched_;
};

// A primitive's coverage as the memo keeps it. A text line also keeps the
// families its glyphs came from (for the call record) and its faces, so no
// face the key names by address is freed and replaced while it is held.
struct CachedCoverage {
  CoverageRuns coverage;
  std::vector<std::string> used_families;
  std::shared_ptr<gdi::fonts::FontFace> faces[3];
};

// A clip in pixels for one target size: row by row, the union of its
// shapes' spans, sorted and apart.
struct ClipSpans {
  std::vector<uint32_t> row_starts;  // one per row and one past the last, into spans
  std::vector<gdi::detail::PixelSpan> spans;
  bool is_box = false;  // every row of the clip's bounds, and none other, is one span across them

  size_t Bytes() const { return sizeof *this + row_starts.size() * sizeof(uint32_t) + spans.size() * sizeof spans[0]; }

  // Narrows [from, to) to the clip's extent in the row; empty when the row has none.
  void Narrow(int32_t y, int32_t& from, int32_t& to) const {
    if (row_starts[y] == row_starts[y + 1]) {
      to = from;
      return;
    }
    from = std::max(from, spans[row_starts[y]].first);
    to = std::min(to, spans[row_starts[y + 1] - 1].last);
  }

  // Row y's spans, from first to one past the last.
  const gdi::detail::PixelSpan* RowBegin(int32_t y) const { return spans.data() + row_starts[y]; }
  const gdi::detail::PixelSpan* RowEnd(int32_t y) const { return spans.data() + row_starts[y + 1]; }

  // Whether row y of the clip holds a pixel of [from, to).
  bool Meets(int32_t y, int32_t from, int32_t to) const {
    for (uint32_t i = row_starts[y]; i < row_starts[y + 1]; ++i)
      if (spans[i].first < to && spans[i].last > from) return true;
    return false;
  }

  // Zeroes the covers of row[from, to) outside the clip.
  void Apply(uint8_t* row, int32_t y, int32_t from, int32_t to) const {
    int32_t cursor = from;
    for (uint32_t i = row_starts[y]; i < row_starts[y + 1] && cursor < to; ++i) {
      const gdi::detail::PixelSpan& span = spans[i];
      if (span.last <= cursor) continue;
      if (span.first > cursor) std::fill(row + cursor, row + std::min(span.first, to), uint8_t{0});
      cursor = span.last;
    }
    if (cursor < to) std::fill(row + cursor, row + to, uint8_t{0});
  }
};

// The rows a sweep hands over (see ScanlineRasterizer::SweepRows), painted
// by a RowPainter only inside a clip's spans: a cell outside them is left
// out, a span cut to them.
class ClippedRows {
 public:
  ClippedRows(const ClipSpans& clip, RowPainter& sink, int32_t height) : clip_(clip), sink_(sink), height_(height) {}

  void Begin(int y) {
    span_ = end_ = nullptr;
    if (y >= 0 && y < height_) {
      span_ = clip_.RowBegin(y);
      end_ = clip_.RowEnd(y);
    }
    sink_.Begin(y);
  }
  void Cell(int x, unsigned alpha) {
    while (span_ != end_ && span_->last <= x) ++span_;
    if (span_ != end_ && span_->first <= x) sink_.Cell(x, alpha);
  }
  void Span(int x, int length, unsigned alpha) {
    const int to = x + length;
    while (span_ != end_ && span_->last <= x) ++span_;
    for (const gdi::detail::PixelSpan* span = span_; span != end_ && span->first < to; ++span) {
      const int from = std::max(x, span->first), until = std::min(to, span->last);
      if (from < until) sink_.Span(from, until - from, alpha);
    }
  }
  void End(int y) { sink_.End(y); }

 private:
  const ClipSpans& clip_;
  RowPainter& sink_;
  int32_t height_;
  const gdi::detail::PixelSpan* span_ = nullptr;  // the first of the row's spans not yet passed
  const gdi::detail::PixelSpan* end_ = nullptr;
};

// A box in device units, which holds a shape's vertices.
struct DeviceBox {
  double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  bool is_empty = true;

  void Add(double x, double y) {
    if (is_empty) {
      min_x = max_x = x;
      min_y = max_y = y;
      is_empty = false;
      return;
    }
    min_x = std::min(min_x, x);
    min_y = std::min(min_y, y);
    max_x = std::max(max_x, x);
    max_y = std::max(max_y, y);
  }
  // The corners of the box from (x0, y0) to (x1, y1) through m.
  void AddMapped(const agg::trans_affine& m, double x0, double y0, double x1, double y1) {
    for (double x : {x0, x1}) {
      for (double y : {y0, y1}) {
        double u = x, v = y;
        m.transform(&u, &v);
        Add(u, v);
      }
    }
  }
};

// The rasteriser and scanlines of a graphics object, kept between its
// primitives: a fresh rasteriser allocates its cell blocks and sort tables
// again for every shape.
struct RasterTools {
  // A primitive's shapes (a stroke's body and its two caps), each on a
  // rasteriser of its own, so that their covers are merged by the larger.
  static constexpr size_t kMaxShapes = 3;
  gdi::detail::ScanlineRasterizer shapes[kMaxShapes];
  bool is_threshold_gamma[kMaxShapes] = {};  // the aliased raster's gamma is set
  std::vector<uint8_t> sweep_row;  // all zero between the rows of a primitive
  // A primitive's figure and a stroke's cap, their vertex blocks kept.
  agg::path_storage figure_path;
  agg::path_storage cap_path;
  std::vector<Vec2> cap_points;  // of a round cap
  // The solid stroke of figure_path, its vertex blocks kept: every setting
  // the strokes make is made again for each.
  agg::conv_stroke<agg::path_storage> solid_stroke{figure_path};
};

// The memo's bounds per graphics object: several pictures' worth of texts
// and strokes; large fills take few bytes, being runs of full cover.
constexpr size_t kCoverageCacheBytes = size_t{8} << 20;
constexpr size_t kCoverageCacheEntries = 4096;
// Glyphs kept per graphics object: every place of every character of a
// picture's hundred readouts.
constexpr size_t kGlyphCellBytes = size_t{4} << 20;
constexpr size_t kGlyphCellEntries = 8192;
// Clips kept per graphics object: a display switches between a few
// clips in every picture.
constexpr size_t kClipEntries = 8;

}  // namespace

struct Graphics::Internals {
  gdi::HDC dc;
  SmoothingMode smoothing = SmoothingModeDefault;
  CompositingQuality compositing = 0;
  PixelOffsetMode pixel_offset = 0;
  TextRenderingHint text_hint = 0;
  double world[6] = {1, 0, 0, 1, 0, 0};
  bool is_hdc_out = false;
  gdi::CallRecorder* recorder = nullptr;
  bool has_clip = false;
  std::vector<gdi::detail::RegionShape> clip_shapes;
  // The clip shapes' bytes, part of every coverage key while the clip is set.
  gdi::detail::RasterKey clip_key;
  // The clip in pixels, by clip and target size; the key of its look-up;
  // the last one looked up, for the target size it was made for, while the
  // clip stays (is_clip_known).
  gdi::detail::RasterCache<ClipSpans> clip_masks{SIZE_MAX, kClipEntries};
  gdi::detail::RasterKey clip_mask_key;
  const ClipSpans* clip_mask = nullptr;
  int32_t clip_mask_width = 0, clip_mask_height = 0;
  bool is_clip_known = false;
  RasterTools raster;
  std::vector<uint8_t> row;  // covers of one row of a primitive drawn straight into runs
  gdi::detail::RasterCache<CachedCoverage> coverage_memo{kCoverageCacheBytes, kCoverageCacheEntries};
  gdi::detail::RepeatFilter repeats;  // which missed primitives are memoised
  gdi::detail::RasterKey key;  // the primitive being drawn
  gdi::detail::RasterKey place_key;  // the place of the text line being drawn
  // The coverage of a primitive that is not memoised, its buffers kept.
  CachedCoverage scratch;
  std::vector<gdi::fonts::PlacedGlyph> glyphs;  // of the text line being drawn
  gdi::detail::GlyphCellMemo glyph_cells{kGlyphCellBytes, kGlyphCellEntries};
  // The figure of the call being drawn, its points' room kept from call to call.
  Figure figure;

  bool IsAntiAliased() const { return smoothing == SmoothingModeAntiAlias || smoothing == SmoothingModeHighQuality; }
};

namespace {

using Internals = Graphics::Internals;

// Coverage of one primitive over the target: each shape is rasterised on its
// own and the coverages merged by their maximum, so that caps, joins and the
// stroke never add up at their overlaps.
class Coverage {
 public:
  Coverage(RasterTools& raster, int32_t width, int32_t height) : raster_(raster), width_(width), height_(height) {}

  RasterTools& Tools() { return raster_; }
  // The pixels the rasteriser clips to.
  const gdi::RECT& Limit() const { return limit_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

  // Rasterises only inside the box (device pixels): what lies outside the
  // clip's bounds would be masked away afterwards anyway.
  void LimitTo(const gdi::RECT& box) {
    limit_.left = std::clamp(box.left, 0, width_);
    limit_.top = std::clamp(box.top, 0, height_);
    limit_.right = std::clamp(box.right, limit_.left, width_);
    limit_.bottom = std::clamp(box.bottom, limit_.top, height_);
  }

  // Whether a shape whose vertices lie in the box may leave a cover inside
  // the limit and the clip (null: none); one that may not draws nothing, so
  // need not be rasterised. Its cells lie in the pixels the box spans, one
  // more each way for the rounding to subpixels. Those of its edges outside
  // the limit the rasteriser's clip moves onto the limit's sides, where a
  // closed shape's add up to no cover in every row; the clip clears the
  // covers outside it.
  bool MayCover(const DeviceBox& box, const ClipSpans* clip) const {
    if (box.is_empty) return false;
    if (!AreFinite({box.min_x, box.min_y, box.max_x, box.max_y})) return true;
    const auto pixel = [](double v) { return static_cast<int32_t>(std::floor(std::clamp(v, -1e9, 1e9))); };
    const int32_t left = std::max(pixel(box.min_x) - 1, limit_.left);
    const int32_t right = std::min(pixel(box.max_x) + 2, limit_.right);
    const int32_t top = std::max(pixel(box.min_y) - 1, limit_.top);
    const int32_t bottom = std::min(pixel(box.max_y) + 2, limit_.bottom);
    if (left >= right || top >= bottom) return false;
    if (clip == nullptr) return true;
    for (int32_t y = top; y < bottom; ++y)
      if (clip->Meets(y, left, right)) return true;
    return false;
  }

  // Takes note that every vertex of the primitive's shapes lies in the box.
  // Well inside the limit (a pixel in, for the rounding of the box's
  // corners), the rasteriser's clip would pass every line as it is, so the
  // shapes are rasterised without it.
  void Bound(const DeviceBox& box) {
    is_inside_ = !box.is_empty && box.min_x >= limit_.left + 1 && box.max_x <= limit_.right - 1 &&
                 box.min_y >= limit_.top + 1 && box.max_y <= limit_.bottom - 1;
  }

  // A shape is the paths added between StartShape and EndShape, rasterised
  // together inside the limit; the shapes of a primitive (at most
  // RasterTools::kMaxShapes) are merged by TakeRows.
  void StartShape(bool is_anti_aliased, agg::filling_rule_e rule) {
    assert(shapes_ < RasterTools::kMaxShapes);
    gdi::detail::ScanlineRasterizer& rasterizer = raster_.shapes[shapes_];
    rasterizer.reset();
    if (is_inside_)
      rasterizer.reset_clipping();
    else
      rasterizer.clip_box(limit_.left, limit_.top, limit_.right, limit_.bottom);
    rasterizer.filling_rule(rule);
    bool& is_threshold_gamma = raster_.is_threshold_gamma[shapes_];
    if (is_threshold_gamma == is_anti_aliased) {
      if (is_anti_aliased)
        rasterizer.gamma(agg::gamma_none());
      else
        rasterizer.gamma(agg::gamma_threshold(0.5));
      is_threshold_gamma = !is_anti_aliased;
    }
  }
  template <class Source>
  void AddPath(Source& source) {
    gdi::ClampedVertices<Source> clamped(source);
    raster_.shapes[shapes_].add_path(clamped);
  }
  // Closes the shape and makes its covers; one that covers nothing is left out.
  void EndShape() {
    if (limit_.left >= limit_.right || limit_.top >= limit_.bottom) return;
    if (raster_.shapes[shapes_].rewind_scanlines()) ++shapes_;
  }

  // The shapes' covers, each pixel keeping the largest, row by row with the
  // clip (null: none) applied, to the sink (a CoverageRuns, empty on entry,
  // or a RowPainter); then the shapes are gone.
  template <class Sink>
  void TakeRows(const ClipSpans* clip, Sink& sink) {
    const size_t count = shapes_;
    shapes_ = 0;
    if (count == 0) return;
    gdi::detail::ScanlineRasterizer* shapes = raster_.shapes;
    if constexpr (std::is_same_v<Sink, RowPainter>) {
      // A shape's cells go straight to the pixels, cut to the clip's spans:
      // a large fill's inside costs no pass over its covers but the copy.
      if (count == 1 && !shapes[0].IsBySums()) {
        if (clip == nullptr) {
          shapes[0].SweepRows(sink);
        } else {
          ClippedRows clipped(*clip, sink, height_);
          shapes[0].SweepRows(clipped);
        }
        return;
      }
    }
    std::vector<uint8_t>& row = raster_.sweep_row;
    if (row.size() != static_cast<size_t>(width_)) row.assign(static_cast<size_t>(width_), 0);
    int top = INT32_MAX, bottom = INT32_MIN;
    for (size_t k = 0; k < count; ++k) {
      top = std::min(top, shapes[k].min_y());
      bottom = std::max(bottom, shapes[k].max_y());
    }
    // The row holds no cover outside the one being taken.
    for (int32_t y = std::max(top, 0); y <= std::min(bottom, height_ - 1); ++y) {
      if constexpr (std::is_same_v<Sink, RowPainter>) {
        // A row of one shape by sums is painted as it is summed, without a
        // clip or inside the one span of the clip's row; the covers of a
        // few, or through a few spans, merge and clip in fewer steps in the
        // row.
        size_t in_row = 0, last = 0;
        for (size_t k = 0; k < count; ++k)
          if (shapes[k].HasRow(y)) {
            ++in_row;
            last = k;
          }
        if (in_row == 0) continue;
        if (in_row == 1 && shapes[last].IsBySums()) {
          if (clip == nullptr) {
            sink.PaintRow(shapes[last], y, 0, width_);
            continue;
          }
          if (clip->RowEnd(y) - clip->RowBegin(y) == 1) {
            sink.PaintRow(shapes[last], y, clip->RowBegin(y)->first, clip->RowBegin(y)->last);
            continue;
          }
        }
      }
      int32_t from = INT32_MAX, to = INT32_MIN;
      bool is_written = false;
      for (size_t k = 0; k < count; ++k)
        is_written = shapes[k].RowInto(y, row.data(), width_, is_written, from, to) || is_written;
      if (from >= to) continue;
      int32_t first = from, last = to;
      if (clip != nullptr) clip->Narrow(y, first, last);
      if (first < last) {
        if (clip != nullptr) clip->Apply(row.data(), y, first, last);
        if constexpr (std::is_same_v<Sink, RowPainter>)
          sink.PaintCovers(row.data(), y, first, last);  // in one pass: few are long runs of full cover
        else
          TakeRow(row.data(), y, first, last, sink);
      }
      std::fill(row.data() + from, row.data() + to, uint8_t{0});
    }
  }

  // A primitive of one shape, straight to the sink as TakeRows takes them.
  template <class Source, class Sink>
  void AddAsRows(Source& source, bool is_anti_aliased, agg::filling_rule_e rule, const ClipSpans* clip, Sink& sink) {
    StartShape(is_anti_aliased, rule);
    AddPath(source);
    EndShape();
    TakeRows(clip, sink);
  }

  // The covered part of row[from, to), found from both ends (a filled row
  // stops at once), to the sink.
  template <class Sink>
  static void TakeRow(const uint8_t* row, int32_t y, int32_t from, int32_t to, Sink& sink) {
    const int32_t first = SkipZeros(row, from, to);
    if (first == to) return;
    int32_t last = to - 1;
    // Eight covers at a time back through a clipped-away end.
    uint64_t word;
    while (last - 7 > first && (std::memcpy(&word, row + last - 7, 8), word == 0)) last -= 8;
    while (row[last] == 0) --last;
    sink.AddRow(row, y, first, last);
  }

 private:
  RasterTools& raster_;
  size_t shapes_ = 0;  // the shapes ended with cells
  bool is_inside_ = false;  // the primitive's vertices lie well inside the limit
  int32_t width_;
  int32_t height_;
  gdi::RECT limit_{0, 0, width_, height_};
};

// Blends the colour through the coverage onto the target; the pixels it
// touched.
gdi::RECT BlendRuns(const DrawTarget& target, ARGB colour, const CoverageRuns& coverage) {
  gdi::detail::SpanPainter painter(target, colour);
  if (painter.PixelRow(0) == nullptr) {
    for (const CoverageRuns::Run& run : coverage.runs) {
      if (run.covers == CoverageRuns::kFull)
        painter.Full(run.x, run.y, run.length);
      else
        painter.Partial(run.x, run.y, run.length, coverage.covers.data() + run.covers);
    }
    return coverage.touched.rect;
  }
  for (const CoverageRuns::Run& run : coverage.runs) {
    gdi::detail::SpanPainter::Pixel* pixels = painter.PixelRow(run.y) + run.x;
    if (run.covers == CoverageRuns::kFull)
      painter.FullAt(pixels, run.length);
    else
      painter.CoversAt(pixels, run.length, coverage.covers.data() + run.covers);
  }
  return coverage.touched.rect;
}

agg::line_join_e ToAggJoin(LineJoin join) {
  switch (join) {
    case LineJoinBevel:
      return agg::bevel_join;
    case LineJoinRound:
      return agg::round_join;
    case LineJoinMiterClipped:
      return agg::miter_join;
    case LineJoinMiter:
      break;
  }
  return agg::miter_join_revert;  // a miter beyond the limit becomes a bevel
}

// Dash and gap lengths in pen widths; an odd custom count repeats once more
// so that dashes and gaps keep alternating.
std::vector<double> DashPattern(const Pen& pen) {
  switch (pen.GetDashStyle()) {
    case DashStyleCustom: {
      std::vector<double> lengths(pen.GetDashPattern(), pen.GetDashPattern() + pen.GetDashPatternCount());
      if (lengths.size() % 2 != 0) lengths.insert(lengths.end(), lengths.begin(), lengths.end());
      return lengths;
    }
    case DashStyleDash:
      return {3, 1};
    case DashStyleDot:
      return {1, 1};
    case DashStyleDashDot:
      return {3, 1, 1, 1};
    case DashStyleDashDotDot:
      return {3, 1, 1, 1, 1, 1};
    case DashStyleSolid:
      break;
  }
  return {};
}

// The cap at an open end p of a figure, where the stroke arrives going in
// unit direction d, added to the coverage's shape; it extends beyond p by
// half the width.
void AddCap(Coverage& coverage, LineCap cap, Vec2 p, Vec2 d, double half_width, const agg::trans_affine& after,
            double approximation_scale) {
  const Vec2 n{-d.y * half_width, d.x * half_width};
  const Vec2 e{d.x * half_width, d.y * half_width};
  agg::path_storage& shape = coverage.Tools().cap_path;
  shape.remove_all();
  switch (cap) {
    case LineCapSquare:
      shape.move_to(p.x + n.x, p.y + n.y);
      shape.line_to(p.x + n.x + e.x, p.y + n.y + e.y);
      shape.line_to(p.x - n.x + e.x, p.y - n.y + e.y);
      shape.line_to(p.x - n.x, p.y - n.y);
      break;
    case LineCapTriangle:
      shape.move_to(p.x + n.x, p.y + n.y);
      shape.line_to(p.x + e.x, p.y + e.y);
      shape.line_to(p.x - n.x, p.y - n.y);
      break;
    case LineCapRound: {
      std::vector<Vec2>& points = coverage.Tools().cap_points;
      points.clear();
      AppendEllipsePoints(points, p.x - half_width, p.y - half_width, 2 * half_width, 2 * half_width, 0,
                          2 * std::numbers::pi, approximation_scale);
      shape.move_to(points[0].x, points[0].y);
      for (const Vec2& q : points) shape.line_to(q.x, q.y);
      break;
    }
    case LineCapFlat:
      return;
  }
  shape.close_polygon();
  agg::conv_transform<agg::path_storage, const agg::trans_affine> mapped(shape, after);
  coverage.AddPath(mapped);
}

// Unit direction from a to the first point of the run that differs from it;
// false when all are the same point.
template <class Iterator>
bool DirectionFrom(Iterator from, Iterator end, Vec2* d) {
  const Vec2 a = *from;
  for (Iterator it = from; it != end; ++it) {
    const double dx = it->x - a.x;
    const double dy = it->y - a.y;
    const double length = std::hypot(dx, dy);
    if (length > 0 && std::isfinite(length)) {
      *d = {dx / length, dy / length};
      return true;
    }
  }
  return false;
}

// A stroke is three shapes, its body and the caps at its two ends, merged
// by their maximum, so that caps and joins never add up at their overlaps.
enum class StrokePiece { kBody, kStartCap, kEndCap };

// Adds the piece of the stroke of a figure whose points are in the units the
// width is in to the coverage's shape, its outline mapped with after.
void AddStrokePiece(Coverage& coverage, StrokePiece piece, const Figure& figure, const Pen& pen, double width,
                    const agg::trans_affine& after) {
  if (figure.points.size() < 2) return;
  const double scale = DeviceScale(after);
  const double approximation_scale = std::clamp(std::min(scale, kMaxDeviceWidth / width), 1e-3, 1e3);
  if (piece != StrokePiece::kBody) {
    if (figure.is_closed) return;
    Vec2 d;
    if (piece == StrokePiece::kStartCap) {
      if (DirectionFrom(figure.points.begin(), figure.points.end(), &d))
        AddCap(coverage, pen.GetStartCap(), figure.points.front(), {-d.x, -d.y}, width / 2, after, approximation_scale);
    } else if (DirectionFrom(figure.points.rbegin(), figure.points.rend(), &d)) {
      AddCap(coverage, pen.GetEndCap(), figure.points.back(), {-d.x, -d.y}, width / 2, after, approximation_scale);
    }
    return;
  }
  agg::path_storage& path = coverage.Tools().figure_path;
  ToPath(figure, path);
  const std::vector<double> pattern = DashPattern(pen);
  if (pattern.empty()) {
    agg::conv_stroke<agg::path_storage>& stroke = coverage.Tools().solid_stroke;
    stroke.width(width);
    stroke.line_join(ToAggJoin(pen.GetLineJoin()));
    stroke.line_cap(agg::butt_cap);
    stroke.miter_limit(kMiterLimit);
    stroke.approximation_scale(approximation_scale);
    agg::conv_transform<agg::conv_stroke<agg::path_storage>, const agg::trans_affine> mapped(stroke, after);
    coverage.AddPath(mapped);
    return;
  }
  agg::conv_dash<agg::path_storage> dash(path);
  const double unit = std::max(width, 1e-3);
  for (size_t i = 0; i + 1 < pattern.size(); i += 2) dash.add_dash(pattern[i] * unit, pattern[i + 1] * unit);
  agg::conv_stroke<decltype(dash)> stroke(dash);
  stroke.width(width);
  stroke.line_join(ToAggJoin(pen.GetLineJoin()));
  stroke.line_cap(pen.GetDashCap() == DashCapRound ? agg::round_cap : agg::butt_cap);
  stroke.miter_limit(kMiterLimit);
  stroke.approximation_scale(approximation_scale);
  agg::conv_transform<decltype(stroke), const agg::trans_affine> mapped(stroke, after);
  coverage.AddPath(mapped);
}

// The most a unit stretches to under the map (the root of the sum of its
// squares, never below its largest stretch).
double Stretch(const agg::trans_affine& m) { return std::sqrt(m.sx * m.sx + m.shy * m.shy + m.shx * m.shx + m.sy * m.sy); }

// Whether the caps of a figure's two ends lie so far apart that no pixel
// takes covers of both: each reaches root two half widths from its end, and
// a pixel spans root two pixels; a margin of two pixels also takes the
// vertices' rounding.
bool AreCapsApart(const Figure& figure, double width, const agg::trans_affine& after) {
  constexpr double kMargin_px = 2;
  Vec2 front = figure.points.front(), back = figure.points.back();
  after.transform(&front.x, &front.y);
  after.transform(&back.x, &back.y);
  const double reach_px = width / 2 * std::numbers::sqrt2 * Stretch(after);
  return std::hypot(back.x - front.x, back.y - front.y) > 2 * reach_px + kMargin_px;
}

// Strokes a figure whose points are in the units the width is in, then maps
// the outline with after. Caps apart are one shape: a shape's cells are its
// paths' together, and where no pixel holds cells of both, every pixel gets
// the covers of the one cap it lies by.
void StrokeFigure(Coverage& coverage, const Figure& figure, const Pen& pen, double width,
                  const agg::trans_affine& after, bool is_anti_aliased) {
  if (figure.points.size() < 2) return;
  coverage.StartShape(is_anti_aliased, agg::fill_non_zero);
  AddStrokePiece(coverage, StrokePiece::kBody, figure, pen, width, after);
  coverage.EndShape();
  if (figure.is_closed) return;
  coverage.StartShape(is_anti_aliased, agg::fill_non_zero);
  AddStrokePiece(coverage, StrokePiece::kStartCap, figure, pen, width, after);
  if (!AreCapsApart(figure, width, after)) {
    coverage.EndShape();
    coverage.StartShape(is_anti_aliased, agg::fill_non_zero);
  }
  AddStrokePiece(coverage, StrokePiece::kEndCap, figure, pen, width, after);
  coverage.EndShape();
}

// What one drawing call does, before it touches pixels.
struct TextLine {
  gdi::fonts::TextFont font;
  std::u32string text;
  double x = 0;
  double y = 0;
  gdi::fonts::TextRecord* record = nullptr;  // filled when given
};

struct Primitive {
  const Figure* figure = nullptr;  // none for text
  const Pen* pen = nullptr;  // stroke with it, or else fill
  ARGB colour = 0;
  agg::filling_rule_e rule = agg::fill_non_zero;
  const TextLine* text = nullptr;  // glyph outlines in place of the figure
};

// How far a stroke of the pen at the width reaches from its figure's
// points, in the width's units: half the width, a square cap's corners
// root two times that, a miter up to the miter limit out (a clipped miter
// just past it).
double StrokeReach(const Pen& pen, double width) {
  const LineJoin join = pen.GetLineJoin();
  const bool is_miter = join == LineJoinMiter || join == LineJoinMiterClipped;
  return width / 2 * (is_miter ? std::hypot(1.0, kMiterLimit) : std::numbers::sqrt2);
}

// A box holding every vertex a primitive of the figure (a stroke with the
// pen, or a fill without) gives the rasteriser, full being its map to
// device units.
DeviceBox FigureBox(const Figure& figure, const Pen* pen, const agg::trans_affine& full) {
  DeviceBox points;  // in world units
  for (const Vec2& p : figure.points) points.Add(p.x, p.y);
  DeviceBox box;
  if (points.is_empty) return box;
  if (pen == nullptr || pen->GetWidth() <= 0) {
    box.AddMapped(full, points.min_x, points.min_y, points.max_x, points.max_y);
    if (pen == nullptr) return box;
    // One device pixel wide, stroked after the map.
    const double reach = StrokeReach(*pen, 1.0);
    DeviceBox widened;
    widened.AddMapped(agg::trans_affine(), box.min_x - reach, box.min_y - reach, box.max_x + reach, box.max_y + reach);
    return widened;
  }
  const double reach = StrokeReach(*pen, pen->GetWidth());
  box.AddMapped(full, points.min_x - reach, points.min_y - reach, points.max_x + reach, points.max_y + reach);
  return box;
}

// A box holding the placed glyph's outline in device units.
DeviceBox GlyphBox(const gdi::fonts::PlacedGlyph& placed) {
  DeviceBox box;
  const agg::rect_d& bounds = placed.glyph->bounds;
  if (bounds.x1 <= bounds.x2) box.AddMapped(placed.to_device, bounds.x1, bounds.y1, bounds.x2, bounds.y2);
  return box;
}

// Pixel centres lie on integer device coordinates, so the anti-aliased
// raster moves every shape by half a pixel. The aliased one keeps a pixel
// when a shape covers at least half of it; moving shapes by a quarter pixel
// only makes an edge on a whole coordinate take the pixels right of and
// below it, corners included (a rectangle 0..10 fills pixels 0..9, a line of
// width 1 on y = 2 fills row 2 alone).
double PixelShift(bool is_anti_aliased) { return is_anti_aliased ? 0.5 : 0.25; }

// The clip in pixels for the target, built once for each clip and size the
// graphics object draws with; null without a clip, or for a clip that is
// the rectangle of its bounds, to which the coverage's limit already holds
// the rasteriser.
const ClipSpans* ClipMaskOf(Internals& internals, const DrawTarget& target) {
  gdi::detail::RasterKey& key = internals.clip_mask_key;
  key.Clear();
  key.Add(target.width).Add(target.height);
  const std::string_view shapes = internals.clip_key.View();
  key.AddBytes(shapes.data(), shapes.size());
  if (const ClipSpans* clip = internals.clip_masks.Find(key.View())) return clip->is_box ? nullptr : clip;
  ClipSpans clip;
  clip.row_starts.reserve(static_cast<size_t>(target.height) + 1);
  std::vector<gdi::detail::PixelSpan> row;
  for (int32_t y = 0; y < target.height; ++y) {
    clip.row_starts.push_back(static_cast<uint32_t>(clip.spans.size()));
    row.clear();
    for (const gdi::detail::RegionShape& shape : internals.clip_shapes)
      if (y >= shape.box.top && y < shape.box.bottom) gdi::detail::ShapeRowSpans(shape, y, target.width, row);
    std::sort(row.begin(), row.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const gdi::detail::PixelSpan& span : row) {
      if (span.first >= span.last) continue;
      const bool joins = clip.spans.size() > clip.row_starts.back() && span.first <= clip.spans.back().last;
      if (joins)
        clip.spans.back().last = std::max(clip.spans.back().last, span.last);
      else
        clip.spans.push_back(span);
    }
  }
  clip.row_starts.push_back(static_cast<uint32_t>(clip.spans.size()));
  const gdi::RECT bounds = gdi::detail::RegionBounds(internals.clip_shapes);
  const int32_t left = std::clamp(bounds.left, 0, target.width), right = std::clamp(bounds.right, left, target.width);
  const int32_t top = std::clamp(bounds.top, 0, target.height), bottom = std::clamp(bounds.bottom, top, target.height);
  clip.is_box = true;
  for (int32_t y = 0; y < target.height && clip.is_box; ++y) {
    const uint32_t count = clip.row_starts[y + 1] - clip.row_starts[y];
    if (y < top || y >= bottom || left == right)
      clip.is_box = count == 0;
    else
      clip.is_box = count == 1 && clip.spans[clip.row_starts[y]].first == left && clip.spans[clip.row_starts[y]].last == right;
  }
  const size_t bytes = clip.Bytes();
  const ClipSpans* stored = internals.clip_masks.Store(key.View(), std::move(clip), bytes);
  return stored != nullptr && stored->is_box ? nullptr : stored;
}

// The clip in pixels for the target (see ClipMaskOf).
const ClipSpans* ClipOf(Internals& internals, const DrawTarget& target) {
  if (!internals.has_clip) return nullptr;
  // Most primitives draw with the clip the one before drew with.
  if (internals.is_clip_known && internals.clip_mask_width == target.width &&
      internals.clip_mask_height == target.height)
    return internals.clip_mask;
  const ClipSpans* mask = ClipMaskOf(internals, target);
  internals.clip_mask = mask;
  internals.clip_mask_width = target.width;
  internals.clip_mask_height = target.height;
  internals.is_clip_known = true;
  return mask;
}

void AddShapeKey(gdi::detail::RasterKey& key, const gdi::detail::RegionShape& shape) {
  key.Add(shape.is_ellipse).Add(shape.box.left).Add(shape.box.top).Add(shape.box.right).Add(shape.box.bottom);
  key.Add(shape.is_winding).Add(shape.polygon.size());
  for (const gdi::POINT& p : shape.polygon) key.Add(p.x).Add(p.y);
  key.Add(shape.cut_outs.size());
  for (const gdi::detail::RegionShape& cut_out : shape.cut_outs) AddShapeKey(key, cut_out);
}

// What every primitive's coverage depends on besides its own geometry: the
// target's size, the transform to pixels and the clip.
void StartKey(gdi::detail::RasterKey& key, const Internals& internals, const DrawTarget& target,
              const agg::trans_affine& full, char kind) {
  key.Clear();
  key.Add(kind).Add(target.width).Add(target.height);
  for (double m : {full.sx, full.shy, full.shx, full.sy, full.tx, full.ty}) key.Add(m);
  key.Add(internals.has_clip);
  const std::string_view shapes = internals.clip_key.View();
  if (internals.has_clip) key.AddBytes(shapes.data(), shapes.size());
}

// The line's font and place; its text when with_text.
void AddTextKey(gdi::detail::RasterKey& key, const TextLine& line, const gdi::fonts::FontFace* fallback,
                bool with_text = true) {
  const gdi::fonts::TextFont& font = line.font;
  key.Add(font.face.regular.get()).Add(font.face.bold.get()).Add(fallback);
  key.Add(font.em_size).Add(font.x_scale).Add(font.is_bold).Add(line.x).Add(line.y);
  if (with_text) key.AddBytes(line.text.data(), line.text.size() * sizeof(char32_t));
}

void AddFigureKey(gdi::detail::RasterKey& key, const Primitive& primitive, bool is_anti_aliased) {
  const Figure& figure = *primitive.figure;
  key.Add(is_anti_aliased).Add(primitive.rule).Add(figure.is_closed).Add(figure.points.size());
  static_assert(sizeof(Vec2) == 2 * sizeof(double), "points are pairs of doubles");
  key.AddArray(reinterpret_cast<const double*>(figure.points.data()), 2 * figure.points.size());
  key.Add(primitive.pen != nullptr);
  if (const Pen* pen = primitive.pen) {
    key.Add(pen->GetWidth()).Add(pen->GetLineJoin()).Add(pen->GetStartCap()).Add(pen->GetEndCap());
    key.Add(pen->GetDashCap()).Add(pen->GetDashStyle());
    if (pen->GetDashStyle() == DashStyleCustom)
      key.AddBytes(pen->GetDashPattern(), sizeof(float) * static_cast<size_t>(pen->GetDashPatternCount()));
  }
}

// A text line's coverage to the sink (see TakeRows): composed from its
// glyphs' cells where a line was drawn at its place before (is_in_place)
// and its glyphs are kept or repeat, else rasterised whole. A line at a
// new place (a moving scale's number) costs no look-up of its glyphs.
template <class Sink>
void AddTextRows(Internals& internals, Coverage& coverage, const std::vector<gdi::fonts::PlacedGlyph>& glyphs,
                 std::initializer_list<const std::shared_ptr<gdi::fonts::FontFace>*> faces, const ClipSpans* clip,
                 bool is_in_place, Sink& sink) {
  if (is_in_place && internals.glyph_cells.Gather(glyphs, faces, coverage.Limit(), internals.repeats)) {
    if constexpr (std::is_same_v<Sink, RowPainter>) {
      // The composed covers go straight to the pixels, cut to the clip's spans.
      if (clip == nullptr) {
        internals.glyph_cells.Sweep(coverage.Height(), sink);
      } else {
        ClippedRows clipped(*clip, sink, coverage.Height());
        internals.glyph_cells.Sweep(coverage.Height(), clipped);
      }
    } else {
      // Row by row as TakeRows takes the rasteriser's.
      std::vector<uint8_t>& row = internals.row;
      internals.glyph_cells.Compose(coverage.Width(), coverage.Height(), row, [&](int32_t y, int32_t from, int32_t to) {
        if (clip != nullptr) clip->Narrow(y, from, to);
        if (from >= to) return;
        if (clip != nullptr) clip->Apply(row.data(), y, from, to);
        Coverage::TakeRow(row.data(), y, from, to, sink);
      });
    }
    return;
  }
  gdi::fonts::GlyphOutlines outlines(glyphs);
  coverage.AddAsRows(outlines, true, agg::fill_non_zero, clip, sink);
}

// Makes a primitive's coverage with make(sink) and blends it; the pixels it
// touched. One the memo is to keep comes as runs (runs, empty on entry);
// any other is painted row by row as it is made.
template <class Make>
gdi::RECT MakeAndBlend(const DrawTarget& target, ARGB colour, bool is_kept, CoverageRuns& runs, Make&& make) {
  if (is_kept) {
    make(runs);
    return BlendRuns(target, colour, runs);
  }
  RowPainter painter(target, colour);
  make(painter);
  return painter.Touched();
}

Status RenderPrimitive(Internals& internals, const Primitive& primitive, gdi::RECT* bounds) {
  if (internals.is_hdc_out) return ObjectBusy;
  DrawTarget target;
  {
    ObjectTable& table = ObjectTable::Instance();
    auto lock = table.Lock();
    if (!table.DrawTargetOf(internals.dc.value, &target)) return InvalidParameter;
  }
  agg::trans_affine full = ToAffine(internals.world);
  full *= MappingAffine(target.mapping);
  const bool draws = (primitive.colour >> 24) != 0 && target.pixels != nullptr && target.width > 0 && target.height > 0;
  if (primitive.text != nullptr) {
    // Text keeps GDI text's placement (no pixel shift) and is always smoothed,
    // so a line looks the same whichever call drew it.
    const TextLine& line = *primitive.text;
    if (!draws) {
      gdi::fonts::TextOutlines(full, line.font, line.text, line.x, line.y, line.record);
      return Ok;
    }
    const std::shared_ptr<gdi::fonts::FontFace> fallback = gdi::fonts::FallbackFace();
    StartKey(internals.key, internals, target, full, 't');
    AddTextKey(internals.key, line, fallback.get());
    const gdi::detail::HashedKey key = internals.key.Hashed();
    if (const CachedCoverage* cached = internals.coverage_memo.Find(key)) {
      if (line.record != nullptr)
        *line.record = gdi::fonts::TextRecord{line.font.requested_face, line.font.face.name, cached->used_families,
                                              line.font.em_size,          line.font.is_bold,
                                              gdi::fonts::ToUtf8(line.text), line.x, line.y};
      *bounds = BlendRuns(target, primitive.colour, cached->coverage);
      return Ok;
    }
    const bool is_kept = internals.repeats.IsRepeat(key);
    StartKey(internals.place_key, internals, target, full, 'p');
    AddTextKey(internals.place_key, line, fallback.get(), false);
    const bool is_in_place = internals.repeats.IsRepeat(internals.place_key.Hashed());
    std::vector<gdi::fonts::PlacedGlyph>& glyphs = internals.glyphs;
    gdi::fonts::LayOutLine(full, line.font, line.text, line.x, line.y, glyphs);
    // The record is only made where it is kept: its strings cost more than
    // a small line's outlines.
    gdi::fonts::TextRecord record;
    if (is_kept || line.record != nullptr) record = gdi::fonts::RecordOf(line.font, line.text, line.x, line.y, glyphs);
    Coverage coverage(internals.raster, target.width, target.height);
    if (internals.has_clip) coverage.LimitTo(gdi::detail::RegionBounds(internals.clip_shapes));
    const ClipSpans* clip = ClipOf(internals, target);
    // A line's cells are its glyphs' together, so a glyph that leaves no
    // cover alone adds none to the line's (a scale's number half out of its
    // window, a ladder's labels beyond the sphere).
    std::erase_if(glyphs, [&](const gdi::fonts::PlacedGlyph& placed) { return !coverage.MayCover(GlyphBox(placed), clip); });
    DeviceBox line_box;
    for (const gdi::fonts::PlacedGlyph& placed : glyphs) {
      const DeviceBox box = GlyphBox(placed);
      if (!box.is_empty) line_box.AddMapped(agg::trans_affine(), box.min_x, box.min_y, box.max_x, box.max_y);
    }
    coverage.Bound(line_box);
    CachedCoverage& made = internals.scratch;
    made.coverage.Clear();
    *bounds = MakeAndBlend(target, primitive.colour, is_kept, made.coverage, [&](auto& sink) {
      AddTextRows(internals, coverage, glyphs, {&line.font.face.regular, &line.font.face.bold, &fallback}, clip,
                  is_in_place, sink);
    });
    if (is_kept) {
      CachedCoverage kept{std::move(made.coverage), record.used_families,
                          {line.font.face.regular, line.font.face.bold, fallback}};
      const size_t bytes = kept.coverage.Bytes() + 64 * kept.used_families.size();
      internals.coverage_memo.Store(key.bytes, std::move(kept), bytes);
    }
    if (line.record != nullptr) *line.record = std::move(record);
    return Ok;
  }
  if (!draws) return Ok;
  const bool is_anti_aliased = internals.IsAntiAliased();
  const double shift = PixelShift(is_anti_aliased);
  full *= agg::trans_affine_translation(shift, shift);
  StartKey(internals.key, internals, target, full, 'f');
  AddFigureKey(internals.key, primitive, is_anti_aliased);
  const gdi::detail::HashedKey key = internals.key.Hashed();
  if (const CachedCoverage* cached = internals.coverage_memo.Find(key)) {
    *bounds = BlendRuns(target, primitive.colour, cached->coverage);
    return Ok;
  }
  const bool is_kept = internals.repeats.IsRepeat(key);
  Coverage coverage(internals.raster, target.width, target.height);
  if (internals.has_clip) coverage.LimitTo(gdi::detail::RegionBounds(internals.clip_shapes));
  const ClipSpans* clip = ClipOf(internals, target);
  const DeviceBox box = FigureBox(*primitive.figure, primitive.pen, full);
  if (!coverage.MayCover(box, clip)) return Ok;
  coverage.Bound(box);
  if (primitive.pen != nullptr) {
    const double width = primitive.pen->GetWidth();
    if (width > 0)
      StrokeFigure(coverage, *primitive.figure, *primitive.pen, width, full, is_anti_aliased);
    else  // one device pixel whatever the transform
      StrokeFigure(coverage, Transformed(*primitive.figure, full), *primitive.pen, 1.0, agg::trans_affine(),
                   is_anti_aliased);
  }
  CachedCoverage& made = internals.scratch;
  made.coverage.Clear();
  *bounds = MakeAndBlend(target, primitive.colour, is_kept, made.coverage, [&](auto& sink) {
    if (primitive.pen != nullptr) {
      coverage.TakeRows(clip, sink);
      return;
    }
    agg::path_storage& path = coverage.Tools().figure_path;
    ToPath(*primitive.figure, path);
    agg::conv_transform<agg::path_storage> mapped(path, full);
    coverage.AddAsRows(mapped, is_anti_aliased, primitive.rule, clip, sink);
  });
  if (!is_kept) return Ok;
  CachedCoverage kept;
  kept.coverage = std::move(made.coverage);
  const size_t bytes = kept.coverage.Bytes();
  internals.coverage_memo.Store(key.bytes, std::move(kept), bytes);
  return Ok;
}

// One drawing call as the recorder sees it; the arguments are only gathered
// while a recorder is attached.
struct Call {
  const char* operation;
  const Pen* pen = nullptr;
  const SolidBrush* brush = nullptr;
  std::vector<double> arguments;
};

Call MakeCall(const Internals& internals, const char* operation, const Pen* pen, const SolidBrush* brush,
              std::initializer_list<double> arguments) {
  Call call{operation, pen, brush, {}};
  if (internals.recorder != nullptr) call.arguments = arguments;
  return call;
}

template <class P>
Call MakePointsCall(const Internals& internals, const char* operation, const Pen* pen, const SolidBrush* brush,
                    const P* points, int32_t count) {
  Call call{operation, pen, brush, {static_cast<double>(count)}};
  if (internals.recorder == nullptr) return call;
  for (int32_t i = 0; points != nullptr && i < count; ++i) {
    call.arguments.push_back(points[i].X);
    call.arguments.push_back(points[i].Y);
  }
  return call;
}

void Record(Internals& internals, Call& call, Status status, bool is_dropped, const gdi::RECT& bounds) {
  gdi::CallRecord& record = internals.recorder->records.emplace_back();
  record.operation = call.operation;
  record.arguments = std::move(call.arguments);
  std::copy(internals.world, internals.world + 6, record.world);
  {
    ObjectTable& table = ObjectTable::Instance();
    auto lock = table.Lock();
    DrawTarget target;
    if (table.DrawTargetOf(internals.dc.value, &target)) {
      const agg::trans_affine m = MappingAffine(target.mapping);
      const double mapping[6] = {m.sx, m.shy, m.shx, m.sy, m.tx, m.ty};
      std::copy(mapping, mapping + 6, record.mapping);
    }
  }
  record.smoothing_mode = internals.smoothing;
  if (call.pen != nullptr) {
    const Pen& pen = *call.pen;
    record.has_pen = true;
    record.pen = gdi::RecordedPen{pen.GetColor(),     pen.GetWidth(),   pen.GetLineJoin(), pen.GetStartCap(),
                                  pen.GetEndCap(),    pen.GetDashCap(), pen.GetAlignment(), pen.GetDashStyle()};
  }
  if (call.brush != nullptr) {
    record.has_brush = true;
    record.brush_colour = call.brush->GetColor();
  }
  record.is_clipped = internals.has_clip;
  if (internals.has_clip) record.clip_bounds = gdi::detail::RegionBounds(internals.clip_shapes);
  record.bounds = bounds;
  record.is_dropped = is_dropped;
  record.status = status;
}

Status Refuse(Internals& internals, Call& call, Status status) {
  if (internals.recorder != nullptr) Record(internals, call, status, true, gdi::RECT{});
  return status;
}

Status Render(Internals& internals, Call& call, const Primitive& primitive) {
  gdi::RECT bounds{};
  const Status status = RenderPrimitive(internals, primitive, &bounds);
  if (internals.recorder != nullptr) Record(internals, call, status, status != Ok, bounds);
  return status;
}

// Each producer fills a figure from empty; the drawing calls fill the
// graphics object's own.
Figure& Emptied(Figure& figure, bool is_closed) {
  figure.points.clear();
  figure.is_closed = is_closed;
  return figure;
}

template <class P>
const Figure& FigureOf(const P* points, int32_t count, bool is_closed, Figure& figure) {
  Emptied(figure, is_closed).points.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) figure.points.push_back({static_cast<double>(points[i].X), static_cast<double>(points[i].Y)});
  return figure;
}

const Figure& LineFigure(double x1, double y1, double x2, double y2, Figure& figure) {
  Emptied(figure, false).points.assign({{x1, y1}, {x2, y2}});
  return figure;
}

template <class P>
bool ArePointsFinite(const P* points, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (!AreFinite({static_cast<double>(points[i].X), static_cast<double>(points[i].Y)})) return false;
  return true;
}

const Figure& RectangleFigure(double x, double y, double width, double height, Figure& figure) {
  Emptied(figure, true).points.assign({{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}});
  return figure;
}

// Device pixels per world unit under the current transform and mapping.
double CurrentDeviceScale(const Internals& internals) {
  agg::trans_affine full = ToAffine(internals.world);
  ObjectTable& table = ObjectTable::Instance();
  auto lock = table.Lock();
  DrawTarget target;
  if (table.DrawTargetOf(internals.dc.value, &target)) full *= MappingAffine(target.mapping);
  return DeviceScale(full);
}

// The whole ellipse in the box, cut for the current transform and mapping.
const Figure& EllipseFigure(const Internals& internals, double x, double y, double width, double height,
                            Figure& figure) {
  AppendEllipsePoints(Emptied(figure, true).points, x, y, width, height, 0, 2 * std::numbers::pi,
                      CurrentDeviceScale(internals));
  figure.points.pop_back();  // the last point repeats the first
  return figure;
}

// The ellipse parameter of the point where the ray from the centre at angle
// a meets the ellipse; it turns with a, never more than a quarter apart.
double ParameterOfAngle(double a, double rx, double ry) {
  if (rx == ry) return a;
  const double t = std::atan2(std::fabs(rx) * std::sin(a), std::fabs(ry) * std::cos(a));
  return t + 2 * std::numbers::pi * std::round((a - t) / (2 * std::numbers::pi));
}

const Figure& ArcFigure(const Internals& internals, double x, double y, double width, double height,
                        double start_deg, double sweep_deg, Figure& figure) {
  sweep_deg = std::clamp(sweep_deg, -360.0, 360.0);
  // Folding the start keeps the angles small whatever the caller passed.
  start_deg = std::fmod(start_deg, 360.0);
  const double a0 = start_deg * std::numbers::pi / 180;
  const double a1 = (start_deg + sweep_deg) * std::numbers::pi / 180;
  AppendEllipsePoints(Emptied(figure, false).points, x, y, width, height, ParameterOfAngle(a0, width / 2, height / 2),
                      ParameterOfAngle(a1, width / 2, height / 2), CurrentDeviceScale(internals));
  return figure;
}

// Cardinal spline through the points: segment i runs from p[i] to p[i+1]
// with control points p[i] + k (p[i+1] - p[i-1]) and p[i+1] - k (p[i+2] -
// p[i]), k = tension / 3, the end points standing in for missing neighbours.
const Figure& CurveFigure(const std::vector<Vec2>& p, double tension, double device_scale, Figure& figure) {
  const double k = tension / 3;
  Emptied(figure, false).points.push_back(p[0]);
  const size_t last = p.size() - 1;
  for (size_t i = 0; i < last; ++i) {
    const Vec2& before = p[i == 0 ? 0 : i - 1];
    const Vec2& after = p[std::min(i + 2, last)];
    const Vec2 b0 = p[i];
    const Vec2 b3 = p[i + 1];
    const Vec2 b1{b0.x + k * (b3.x - before.x), b0.y + k * (b3.y - before.y)};
    const Vec2 b2{b3.x - k * (after.x - b0.x), b3.y - k * (after.y - b0.y)};
    const double length_px = (std::hypot(b1.x - b0.x, b1.y - b0.y) + std::hypot(b2.x - b1.x, b2.y - b1.y) +
                              std::hypot(b3.x - b2.x, b3.y - b2.y)) * device_scale;
    const int steps = std::clamp(static_cast<int>(std::min(std::ceil(length_px / 3), 1e6)), 4, 256);
    for (int step = 1; step <= steps; ++step) {
      const double t = static_cast<double>(step) / steps;
      const double u = 1 - t;
      const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
      figure.points.push_back({w0 * b0.x + w1 * b1.x + w2 * b2.x + w3 * b3.x, w0 * b0.y + w1 * b1.y + w2 * b2.y + w3 * b3.y});
    }
  }
  return figure;
}

}  // namespace

Graphics::Graphics(gdi::HDC dc) : internals_(std::make_unique<Internals>()) {
  internals_->dc = dc;
  ObjectTable& table = ObjectTable::Instance();
  auto lock = table.Lock();
  DrawTarget target;
  if (!table.DrawTargetOf(dc.value, &target)) Fail(InvalidParameter);
}

Graphics::~Graphics() = default;

Status Graphics::SetSmoothingMode(SmoothingMode mode) {
  if (mode < SmoothingModeDefault || mode > SmoothingModeAntiAlias) return Fail(InvalidParameter);
  internals_->smoothing = mode;
  return Ok;
}
SmoothingMode Graphics::GetSmoothingMode() const { return internals_->smoothing; }

Status Graphics::SetCompositingQuality(CompositingQuality quality) {
  internals_->compositing = quality;
  return Ok;
}
CompositingQuality Graphics::GetCompositingQuality() const { return internals_->compositing; }

Status Graphics::SetPixelOffsetMode(PixelOffsetMode mode) {
  internals_->pixel_offset = mode;
  return Ok;
}
PixelOffsetMode Graphics::GetPixelOffsetMode() const { return internals_->pixel_offset; }

Status Graphics::SetTextRenderingHint(TextRenderingHint hint) {
  internals_->text_hint = hint;
  return Ok;
}
TextRenderingHint Graphics::GetTextRenderingHint() const { return internals_->text_hint; }

Status Graphics::SetTransform(const Matrix* matrix) {
  if (matrix == nullptr) return Fail(InvalidParameter);
  std::copy(matrix->Elements(), matrix->Elements() + 6, internals_->world);
  return Ok;
}

Status Graphics::ResetTransform() {
  const double identity[6] = {1, 0, 0, 1, 0, 0};
  std::copy(identity, identity + 6, internals_->world);
  return Ok;
}

Status Graphics::GetTransform(Matrix* matrix) const {
  if (matrix == nullptr) return InvalidParameter;
  const double* w = internals_->world;
  return matrix->SetElements(static_cast<float>(w[0]), static_cast<float>(w[1]), static_cast<float>(w[2]),
                             static_cast<float>(w[3]), static_cast<float>(w[4]), static_cast<float>(w[5]));
}

Status Graphics::DrawLine(const Pen* pen, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return DrawLine(pen, static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2));
}

Status Graphics::DrawLine(const Pen* pen, float x1, float y1, float x2, float y2) {
  Call call = MakeCall(*internals_, "DrawLine", pen, nullptr, {x1, y1, x2, y2});
  if (pen == nullptr || !AreFinite({x1, y1, x2, y2})) return Keep(Refuse(*internals_, call, InvalidParameter));
  return Keep(Render(*internals_, call, Primitive{&LineFigure(x1, y1, x2, y2, internals_->figure), pen, pen->GetColor()}));
}

Status Graphics::DrawLines(const Pen* pen, const Point* points, int32_t count) {
  Call call = MakePointsCall(*internals_, "DrawLines", pen, nullptr, points, count);
  if (pen == nullptr || count < 2 || points == nullptr) return Keep(Refuse(*internals_, call, InvalidParameter));
  return Keep(Render(*internals_, call, Primitive{&FigureOf(points, count, false, internals_->figure), pen, pen->GetColor()}));
}

Status Graphics::DrawLines(const Pen* pen, const PointF* points, int32_t count) {
  Call call = MakePointsCall(*internals_, "DrawLines", pen, nullptr, points, count);
  if (pen == nullptr || count < 2 || points == nullptr || !ArePointsFinite(points, count))
    return Keep(Refuse(*internals_, call, InvalidParameter));
  return Keep(Render(*internals_, call, Primitive{&FigureOf(points, count, false, internals_->figure), pen, pen->GetColor()}));
}

Status Graphics::FillRectangle(const SolidBrush* brush, int32_t x, int32_t y, int32_t width, int32_t height) {
  return FillRectangle(brush, static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                       static_cast<float>(height));
}

Status Graphics::FillRectangle(const SolidBrush* brush, float x, float y, float width, float height) {
  Call call = MakeCall(*internals_, "FillRectangle", nullptr, brush, {x, y, width, height});
  if (brush == nullptr || !AreFinite({x, y, width, height})) return Keep(Refuse(*internals_, call, InvalidParameter));
  return Keep(Render(*internals_, call, Primitive{&RectangleFigure(x, y, width, height, internals_->figure), nullptr, brush->GetColor()}));
}

Status Graphics::DrawEllipse(const Pen* pen, int32_t x, int32_t y, int32_t width, int32_t height) {
  return DrawEllipse(pen, static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                     static_cast<float>(height));
}

Status Graphics::DrawEllipse(const Pen* pen, float x, float y, float width, float height) {
  Call call = MakeCall(*internals_, "DrawEllipse", pen, nullptr, {x, y, width, height});
  if (pen == nullptr || !AreFinite({x, y, width, height})) return Keep(Refuse(*internals_, call, InvalidParameter));
  return Keep(
      Render(*internals_, call, Primitive{&EllipseFigure(*internals_, x, y, width, height, internals_->figure), pen, pen->GetColor()}));
}

Status Graphics::FillEllipse(const SolidBrush* brush, int32_t x, int32_t y, int32_t width, int32_t height) {
  return FillEllipse(brush, static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                     static_cast<float>(height));
}

Status Graphics::FillEllipse(const SolidBrush* brush, float x, float y, float width, float height) {
  Call call = MakeCall(*internals_, "FillEllipse", nullptr, brush, {x, y, width, height});
  if (brush == nullptr || !AreFinite({x, y, width, height})) return Keep(Refuse(*internals_, call, InvalidParameter));
  return Keep(Render(*internals_, call,
                     Primitive{&EllipseFigure(*internals_, x, y, width, height, internals_->figure), nullptr, brush->GetColor()}));
}

Status Graphics::FillPolygon(const SolidBrush* brush, const Point* points, int32_t count, FillMode mode) {
  Call call = MakePointsCall(*internals_, "FillPolygon", nullptr, brush, points, count);
  if (brush == nullptr || count < 3 || points == nullptr) return Keep(Refuse(*internals_, call, InvalidParameter));
  return Keep(Render(*internals_, call, Primitive{&FigureOf(points, count, true, internals_->figure), nullptr, brush->GetColor(),
                                                  mode == FillModeWinding ? agg::fill_non_zero : agg::fill_even_odd}));
}

Status Graphics::FillPolygon(const SolidBrush* brush, const PointF* points, int32_t count, FillMode mode) {
  Call call = MakePointsCall(*internals_, "FillPolygon", nullptr, brush, points, count);
  if (brush == nullptr || count < 3 || points == nullptr || !ArePointsFinite(points, count))
    return Keep(Refuse(*internals_, call, InvalidParameter));
  return Keep(Render(*internals_, call, Primitive{&FigureOf(points, count, true, internals_->figure), nullptr, brush->GetColor(),
                                                  mode == FillModeWinding ? agg::fill_non_zero : agg::fill_even_odd}));
}

Status Graphics::DrawArc(const Pen* pen, int32_t x, int32_t y, int32_t width, int32_t height, float start_deg,
                         float sweep_deg) {
  return DrawArc(pen, static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                 static_cast<float>(height), start_deg, sweep_deg);
}

Status Graphics::DrawArc(const Pen* pen, float x, float y, float width, float height, float start_deg,
                         float sweep_deg) {
  Call call = MakeCall(*internals_, "DrawArc", pen, nullptr, {x, y, width, height, start_deg, sweep_deg});
  if (pen == nullptr || !AreFinite({x, y, width, height, start_deg, sweep_deg}))
    return Keep(Refuse(*internals_, call, InvalidParameter));
  return Keep(Render(*internals_, call,
                     Primitive{&ArcFigure(*internals_, x, y, width, height, start_deg, sweep_deg, internals_->figure), pen,
                               pen->GetColor()}));
}

Status Graphics::DrawCurve(const Pen* pen, const Point* points, int32_t count, float tension) {
  std::vector<PointF> floats;
  for (int32_t i = 0; points != nullptr && i < count; ++i)
    floats.push_back({static_cast<float>(points[i].X), static_cast<float>(points[i].Y)});
  return DrawCurve(pen, points != nullptr ? floats.data() : nullptr, count, tension);
}

Status Graphics::DrawCurve(const Pen* pen, const PointF* points, int32_t count, float tension) {
  Call call = MakePointsCall(*internals_, "DrawCurve", pen, nullptr, points, count);
  if (internals_->recorder != nullptr) call.arguments.push_back(tension);
  if (pen == nullptr || count < 2 || points == nullptr || !ArePointsFinite(points, count) || !std::isfinite(tension))
    return Keep(Refuse(*internals_, call, InvalidParameter));
  Figure through;
  FigureOf(points, count, false, through);
  return Keep(Render(*internals_, call,
                     Primitive{&CurveFigure(through.points, tension, CurrentDeviceScale(*internals_), internals_->figure), pen,
                               pen->GetColor()}));
}

Status Graphics::DrawString(const char16_t* text, int32_t length, const Font* font, const PointF& origin,
                            const StringFormat*, const SolidBrush* brush) {
  size_t count = 0;
  if (text != nullptr) {
    if (length >= 0) count = static_cast<size_t>(length);
    else
      while (text[count] != 0) ++count;
  }
  Call call = MakeCall(*internals_, "DrawString", nullptr, brush, {origin.X, origin.Y, static_cast<double>(count)});
  if (brush == nullptr || font == nullptr || (length != 0 && text == nullptr) || !AreFinite({origin.X, origin.Y}))
    return Keep(Refuse(*internals_, call, InvalidParameter));
  // The glyphs start a padding in from the origin, as the measure counts them.
  TextLine line{TextFontOf(*font), gdi::fonts::FromUtf16(text, count), origin.X + StringPadding(*font), origin.Y,
                nullptr};
  // Filled while drawing; a call that draws nothing still names what it asked for.
  gdi::fonts::TextRecord record;
  const bool is_observed = gdi::fonts::HasTextObserver();
  if (internals_->recorder != nullptr || is_observed) {
    record = {line.font.requested_face, line.font.face.name, {}, line.font.em_size, line.font.is_bold,
              gdi::fonts::ToUtf8(line.text), origin.X, origin.Y};
    line.record = &record;
  }
  Status status = font->GetLastStatus();
  gdi::RECT bounds{};
  if (status == Ok) {
    Primitive primitive;
    primitive.colour = brush->GetColor();
    primitive.text = &line;
    status = RenderPrimitive(*internals_, primitive, &bounds);
  }
  // The record names the line box asked for, which the padding lies inside,
  // and the pixels the glyphs drew.
  record.x = origin.X;
  if (bounds.left < bounds.right && bounds.top < bounds.bottom) {
    record.ink_left = bounds.left;
    record.ink_top = bounds.top;
    record.ink_right = bounds.right;
    record.ink_bottom = bounds.bottom;
    ObjectTable& table = ObjectTable::Instance();
    auto lock = table.Lock();
    DrawTarget target;
    if (table.DrawTargetOf(internals_->dc.value, &target)) record.surface = target.pixels;
  }
  if (is_observed) gdi::fonts::TellTextObserver(record);
  if (internals_->recorder != nullptr) {
    Record(*internals_, call, status, status != Ok, bounds);
    gdi::CallRecord& recorded = internals_->recorder->records.back();
    recorded.has_text = true;
    recorded.text = std::move(record);
  }
  return Keep(status);
}

Status Graphics::MeasureString(const char16_t* text, int32_t length, const Font* font, const TextBox& layout,
                               const StringFormat* format, TextBox* bounds) {
  if (font == nullptr) return Fail(InvalidParameter);
  return Keep(gdiplus::MeasureString(text, length, *font, layout, format, bounds));
}

Status Graphics::SetClip(gdi::HRGN region, CombineMode mode) {
  if (mode != CombineModeReplace) return Fail(NotImplemented);
  ObjectTable& table = ObjectTable::Instance();
  auto lock = table.Lock();
  const gdi::detail::RegionObject* found = table.Find<gdi::detail::RegionObject>(region.value);
  if (found == nullptr) return Fail(InvalidParameter);
  internals_->clip_shapes = found->shapes;
  internals_->has_clip = true;
  internals_->is_clip_known = false;
  internals_->clip_key.Clear();
  internals_->clip_key.Add(internals_->clip_shapes.size());
  for (const gdi::detail::RegionShape& shape : internals_->clip_shapes) AddShapeKey(internals_->clip_key, shape);
  return Ok;
}

Status Graphics::ResetClip() {
  internals_->has_clip = false;
  internals_->is_clip_known = false;
  internals_->clip_shapes.clear();
  internals_->clip_key.Clear();
  return Ok;
}

bool Graphics::IsClipped() const { return internals_->has_clip; }

gdi::HDC Graphics::GetHDC() {
  Call call = MakeCall(*internals_, "GetHDC", nullptr, nullptr, {});
  if (internals_->is_hdc_out) {
    Keep(Refuse(*internals_, call, ObjectBusy));
    return {};
  }
  internals_->is_hdc_out = true;
  if (internals_->recorder != nullptr) Record(*internals_, call, Ok, false, gdi::RECT{});
  return internals_->dc;
}

void Graphics::ReleaseHDC(gdi::HDC dc) {
  Call call = MakeCall(*internals_, "ReleaseHDC", nullptr, nullptr, {static_cast<double>(dc.value)});
  if (dc != internals_->dc || !internals_->is_hdc_out) {
    Refuse(*internals_, call, InvalidParameter);
    return;
  }
  internals_->is_hdc_out = false;
  if (internals_->recorder != nullptr) Record(*internals_, call, Ok, false, gdi::RECT{});
}

void Graphics::AttachRecorder(gdi::CallRecorder* recorder) { internals_->recorder = recorder; }

}  // namespace gdiplus
