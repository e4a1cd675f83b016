#pragma once
// Internal to the drawing stand-in: AGG's anti-aliased scanline rasteriser
// (rasterizer_scanline_aa with its integer clipper) over cells of a type of
// our own, so that each row's cells are sorted by the sort below rather
// than AGG's. AGG's clipper cuts the path into lines in subpixels, and
// AGG's cell maker turns the lines into the cells its sweep turns into
// covers, so a shape gets the coverage AGG's rasteriser gives it.
//
// A small shape (a stroke's tick, a line of text) takes no cells: its lines
// are walked as the cell maker walks them, but each step's cover and area
// go straight into per-pixel sums, and a row's covers come from a running
// sum along it. A pixel's cover is made of nothing but the sums of its
// cells' covers and areas and of the covers of the cells left of it, so
// both ways give every pixel the same cover; the sums save storing,
// sorting and sweeping the cells where the shape's pixels are few for its
// edges' length.
#include <agg_basics.h>
#include <agg_rasterizer_cells_aa.h>
#include <agg_rasterizer_sl_clip.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace gdi::detail {

// One cell: a pixel's share of the cover and area of the edges crossing
// it, as AGG's cell_aa.
struct RasterCell {
  int x;
  int y;
  int cover;
  int area;

  void initial() {
    x = std::numeric_limits<int>::max();
    y = std::numeric_limits<int>::max();
    cover = 0;
    area = 0;
  }
  void style(const RasterCell&) {}
  int not_equal(int ex, int ey, const RasterCell&) const {
    return static_cast<int>((static_cast<unsigned>(ex) - static_cast<unsigned>(x)) |
                            (static_cast<unsigned>(ey) - static_cast<unsigned>(y)));
  }
};

// Sorts one row's cells by x. AGG's cell store calls qsort_cells for each
// row, and for cells of this type finds this function by argument-dependent
// lookup (a plain function is taken over its template). AGG's own sort
// moves a cell down its row by swapping neighbours, which the compiler does
// with one wide load and store; the next swap's load overlaps that store
// and waits for it, so text, whose rows hold dozens of cells, spent a tenth
// of a picture there. The sweep sums the cells of a pixel, whatever their
// order.
void qsort_cells(RasterCell** start, unsigned count);

// A shape's per-pixel sums of cover and area, over the box of its lines'
// ends, made by walking each line as AGG's cell maker walks it
// (rasterizer_cells_aa::line and render_hline, step for step), each step
// adding to the sums of the pixel it is in instead of to a cell. The sums
// are zero outside the pixels walked and not yet taken; Clear makes them
// all so again.
class PixelSums {
 public:
  // Makes room for the box, every sum zero.
  void Start(int left, int top, int right, int bottom);
  void Line(int x1, int y1, int x2, int y2);
  void Clear();

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Rows() const { return rows_; }
  // Row r's walked pixels, first to last (first above last: none).
  int First(int r) const { return first_[static_cast<size_t>(r)]; }
  int Last(int r) const { return last_[static_cast<size_t>(r)]; }
  // One pixel's sums, side by side as they are read together.
  struct Sum {
    int cover;
    int area;
  };
  // Row r's sums from the box's left pixel on.
  const Sum* Sums(int r) const { return sums_.data() + static_cast<size_t>(r) * width_; }
  Sum* Sums(int r) { return sums_.data() + static_cast<size_t>(r) * width_; }
  // Row r is taken: its sums, zero again, are its walked pixels no more.
  void Taken(int r) {
    first_[static_cast<size_t>(r)] = std::numeric_limits<int>::max();
    last_[static_cast<size_t>(r)] = std::numeric_limits<int>::min();
  }

 private:
  void At(int ex, int ey) { index_ = static_cast<size_t>(ey - top_) * width_ + static_cast<size_t>(ex - left_); }
  // The next pixel of the row, left or right (incr -1 or 1).
  void Step(int incr) { index_ += static_cast<size_t>(static_cast<ptrdiff_t>(incr)); }
  void Add(int cover, int area) {
    sums_[index_].cover += cover;
    sums_[index_].area += area;
  }
  // The pixels from ex1 to ex2 of row ey take sums.
  void Walk(int ey, int ex1, int ex2) {
    const auto r = static_cast<size_t>(ey - top_);
    first_[r] = std::min(first_[r], std::min(ex1, ex2));
    last_[r] = std::max(last_[r], std::max(ex1, ex2));
  }
  void HLine(int ey, int x1, int y1, int x2, int y2);

  int left_ = 0, top_ = 0, width_ = 0, rows_ = 0;
  std::vector<Sum> sums_;
  std::vector<int> first_, last_;
  size_t index_ = 0;  // of the pixel being added to
};

// AGG's rasterizer_scanline_aa<rasterizer_sl_clip_int>, step for step, with
// the members the drawing uses; its sweep hands each row's covers over as it
// makes them.
class ScanlineRasterizer {
 public:
  // How the shape's lines become covers: by the cost of each (kAuto), or
  // always by cells or by sums (which tests compare).
  enum class Way { kAuto, kCells, kSums };

  ScanlineRasterizer() {
    for (int i = 0; i < kScale; ++i) gamma_[i] = i;
  }
  ScanlineRasterizer(const ScanlineRasterizer&) = delete;
  ScanlineRasterizer& operator=(const ScanlineRasterizer&) = delete;

  void reset() {
    lines_.Clear();
    cells_.reset();
    sums_.Clear();
    is_sums_ = false;
    is_rewound_ = false;
    status_ = Status::kInitial;
  }
  void clip_box(double x1, double y1, double x2, double y2) {
    reset();
    clipper_.clip_box(Conv::upscale(x1), Conv::upscale(y1), Conv::upscale(x2), Conv::upscale(y2));
  }
  // Draws without clipping: for shapes inside the clip box, whose lines
  // the clipper passes as they are.
  void reset_clipping() { clipper_.reset_clipping(); }
  void filling_rule(agg::filling_rule_e rule) { rule_ = rule; }
  template <class GammaF>
  void gamma(const GammaF& gamma_function) {
    is_linear_ = true;
    for (int i = 0; i < kScale; ++i) {
      gamma_[i] = static_cast<int>(agg::uround(gamma_function(double(i) / kMask) * kMask));
      is_linear_ = is_linear_ && gamma_[i] == i;
    }
  }
  void way(Way way) { way_ = way; }

  template <class VertexSource>
  void add_path(VertexSource& source, unsigned path_id = 0) {
    source.rewind(path_id);
    if (is_rewound_) reset();
    double x, y;
    unsigned command;
    while (!agg::is_stop(command = source.vertex(&x, &y))) {
      if (agg::is_move_to(command))
        MoveTo(x, y);
      else if (agg::is_vertex(command))
        LineTo(x, y);
      else if (agg::is_close(command))
        ClosePolygon();
    }
  }

  // The rows the shape's lines reach, as AGG's cell store counts them.
  int min_y() const { return lines_.min_y; }
  int max_y() const { return lines_.max_y; }

  // Closes the last polygon and makes the covers; false when the shape
  // covers nothing.
  bool rewind_scanlines();

  // The covers of every row AGG's sweep_scanline gives, handed over as the
  // sweep makes them rather than gathered in a scanline: for each row with cells
  // rows.Begin(y), then rows.Cell(x, alpha) for a pixel with cells and
  // rows.Span(x, length, alpha) for the pixels of one cover up to the next
  // cell, from left to right, then rows.End(y) (by sums, each pixel of a
  // cover is a cell).
  template <class Rows>
  void SweepRows(Rows& rows) const;

  // Walks the cells of row y (which has some), left to right, the cells of
  // one pixel merged: cell(x, alpha) for a pixel with cells and
  // span(x, end, alpha) for the pixels [x, end) of one cover up to the next
  // cell; neither for a cover of 0.
  template <class Cell, class Span>
  void SweepCellRow(int y, Cell&& cell, Span&& span) const;

  // Takes row y: its covers written into row[0, width), each pixel's cover,
  // or where is_max the larger of it and the one there; [from, to) grows by
  // the pixels written. By sums, the row's sums are cleared as they are
  // read, so each row is taken once. False when the row has none.
  bool RowInto(int y, uint8_t* row, int32_t width, bool is_max, int32_t& from, int32_t& to);

  // Whether the covers come from sums (no cells to sweep straight).
  bool IsBySums() const { return is_sums_; }
  // Whether row y holds covers.
  bool HasRow(int y) const {
    if (!is_rewound_) return false;
    if (is_sums_) {
      const int r = y - sums_.Top();
      return r >= 0 && r < sums_.Rows() && sums_.First(r) <= sums_.Last(r);
    }
    return cells_.total_cells() != 0 && y >= cells_.min_y() && y <= cells_.max_y() &&
           cells_.scanline_num_cells(static_cast<unsigned>(y)) != 0;
  }

  // By sums, takes row y as RowInto does: paint(x, alpha) for each pixel
  // of the row in [from, to) (from at least 0) with a cover, from left to
  // right. So a row needs no buffer nor any pass over its covers but the
  // one that paints them, which clears them too.
  template <class Paint>
  void PaintRow(int y, int32_t from, int32_t to, Paint&& paint) {
    const int r = y - sums_.Top();
    if (!is_sums_ || !is_rewound_ || r < 0 || r >= sums_.Rows() || sums_.First(r) > sums_.Last(r)) return;
    PixelSums::Sum* sums = sums_.Sums(r);
    const int left = sums_.Left();
    const int last = sums_.Last(r);
    int x = sums_.First(r);
    int cover = 0;
    // The sums left of the pixels painted still count towards them.
    for (; x < from && x <= last; ++x) {
      cover += sums[x - left].cover;
      sums[x - left] = {0, 0};
    }
    const int end = std::min(last + 1, to);
    if (rule_ == agg::fill_non_zero && is_linear_) {
      for (; x < end; ++x) {
        const PixelSums::Sum sum = sums[x - left];
        sums[x - left] = {0, 0};
        cover += sum.cover;
        int alpha = (cover * (1 << (agg::poly_subpixel_shift + 1)) - sum.area) >> (agg::poly_subpixel_shift * 2 + 1 - kShift);
        if (alpha < 0) alpha = -alpha;
        if (alpha != 0) paint(x, static_cast<unsigned>(std::min(alpha, kMask)));
      }
    } else {
      for (; x < end; ++x) {
        const PixelSums::Sum sum = sums[x - left];
        sums[x - left] = {0, 0};
        cover += sum.cover;
        const unsigned alpha = Alpha(cover * (1 << (agg::poly_subpixel_shift + 1)) - sum.area);
        if (alpha != 0) paint(x, alpha);
      }
    }
    for (; x <= last; ++x) sums[x - left] = {0, 0};
    sums_.Taken(r);
  }

  // The cover of a pixel from its summed cells (cover * 2 * 256 less the
  // area), under the filling rule and gamma.
  unsigned Alpha(int area) const {
    int cover = area >> (agg::poly_subpixel_shift * 2 + 1 - kShift);
    if (cover < 0) cover = -cover;
    if (rule_ == agg::fill_even_odd) {
      cover &= 2 * kScale - 1;
      if (cover > kScale) cover = 2 * kScale - cover;
    }
    if (cover > kMask) cover = kMask;
    return static_cast<unsigned>(gamma_[cover]);
  }

 private:
  using Conv = agg::ras_conv_int;
  enum class Status { kInitial, kMoveTo, kLineTo, kClosed };
  static constexpr int kShift = 8;
  static constexpr int kScale = 1 << kShift;
  static constexpr int kMask = kScale - 1;

  // The lines the clipper hands over, in subpixels, kept until the shape
  // is rewound; the box of their ends in pixels, as the cell store keeps
  // it (but for level lines', which make no cover).
  struct Lines {
    struct Line {
      int x1, y1, x2, y2;
    };
    std::vector<Line> lines;
    int min_x = std::numeric_limits<int>::max(), min_y = std::numeric_limits<int>::max();
    int max_x = std::numeric_limits<int>::min(), max_y = std::numeric_limits<int>::min();
    int64_t steps = 0;  // about the cells the lines make: the pixels they pass, across and down

    // A level line adds to no cell's cover or area (the cell maker only
    // moves along it), so it is left out.
    void line(int x1, int y1, int x2, int y2) {
      if (y1 == y2) return;
      lines.push_back({x1, y1, x2, y2});
      const int ex1 = x1 >> agg::poly_subpixel_shift, ex2 = x2 >> agg::poly_subpixel_shift;
      const int ey1 = y1 >> agg::poly_subpixel_shift, ey2 = y2 >> agg::poly_subpixel_shift;
      min_x = std::min({min_x, ex1, ex2});
      max_x = std::max({max_x, ex1, ex2});
      min_y = std::min({min_y, ey1, ey2});
      max_y = std::max({max_y, ey1, ey2});
      steps += (ex1 < ex2 ? int64_t{ex2} - ex1 : int64_t{ex1} - ex2) + (ey1 < ey2 ? int64_t{ey2} - ey1 : int64_t{ey1} - ey2) + 1;
    }
    void Clear() {
      lines.clear();
      min_x = min_y = std::numeric_limits<int>::max();
      max_x = max_y = std::numeric_limits<int>::min();
      steps = 0;
    }
  };

  void MoveTo(double x, double y) {
    if (is_rewound_) reset();
    ClosePolygon();
    clipper_.move_to(start_x_ = Conv::upscale(x), start_y_ = Conv::upscale(y));
    status_ = Status::kMoveTo;
  }
  void LineTo(double x, double y) {
    clipper_.line_to(lines_, Conv::upscale(x), Conv::upscale(y));
    status_ = Status::kLineTo;
  }
  void ClosePolygon() {
    if (status_ != Status::kLineTo) return;
    clipper_.line_to(lines_, start_x_, start_y_);
    status_ = Status::kClosed;
  }
  bool IsWorthSums() const;

  Lines lines_;
  agg::rasterizer_cells_aa<RasterCell> cells_{1024};
  PixelSums sums_;
  agg::rasterizer_sl_clip_int clipper_;
  int gamma_[kScale];
  bool is_linear_ = true;  // the gamma leaves every cover as it is
  agg::filling_rule_e rule_ = agg::fill_non_zero;
  Way way_ = Way::kAuto;
  bool is_sums_ = false;
  bool is_rewound_ = false;
  int start_x_ = 0;
  int start_y_ = 0;
  Status status_ = Status::kInitial;
};

template <class Rows>
void ScanlineRasterizer::SweepRows(Rows& rows) const {
  if (!is_rewound_) return;
  if (is_sums_) {
    for (int r = 0; r < sums_.Rows(); ++r) {
      if (sums_.First(r) > sums_.Last(r)) continue;
      const PixelSums::Sum* sums = sums_.Sums(r);
      const int left = sums_.Left();
      const int y = sums_.Top() + r;
      rows.Begin(y);
      int cover = 0;
      for (int x = sums_.First(r); x <= sums_.Last(r); ++x) {
        cover += sums[x - left].cover;
        const unsigned alpha = Alpha(cover * (1 << (agg::poly_subpixel_shift + 1)) - sums[x - left].area);
        if (alpha != 0) rows.Cell(x, alpha);
      }
      rows.End(y);
    }
    return;
  }
  if (cells_.total_cells() == 0) return;
  for (int y = cells_.min_y(); y <= cells_.max_y(); ++y) {
    if (cells_.scanline_num_cells(static_cast<unsigned>(y)) == 0) continue;
    rows.Begin(y);
    SweepCellRow(
        y, [&](int x, unsigned alpha) { rows.Cell(x, alpha); },
        [&](int x, int end, unsigned alpha) { rows.Span(x, end - x, alpha); });
    rows.End(y);
  }
}

template <class Cell, class Span>
void ScanlineRasterizer::SweepCellRow(int y, Cell&& put_cell, Span&& put_span) const {
  unsigned count = cells_.scanline_num_cells(static_cast<unsigned>(y));
  const RasterCell* const* cells = cells_.scanline_cells(static_cast<unsigned>(y));
  int cover = 0;
  while (count != 0) {
    const RasterCell* cell = *cells;
    int x = cell->x;
    int area = cell->area;
    cover += cell->cover;
    while (--count != 0) {
      cell = *++cells;
      if (cell->x != x) break;
      area += cell->area;
      cover += cell->cover;
    }
    if (area != 0) {
      const unsigned alpha = Alpha(cover * (1 << (agg::poly_subpixel_shift + 1)) - area);
      if (alpha != 0) put_cell(x, alpha);
      ++x;
    }
    if (count != 0 && cell->x > x) {
      const unsigned alpha = Alpha(cover * (1 << (agg::poly_subpixel_shift + 1)));
      if (alpha != 0) put_span(x, cell->x, alpha);
    }
  }
}

}  // namespace gdi::detail
