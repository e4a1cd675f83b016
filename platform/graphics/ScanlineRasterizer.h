#pragma once
// Internal to the drawing stand-in: AGG's anti-aliased scanline rasteriser
// (rasterizer_scanline_aa with its integer clipper) over cells of a type of
// our own, so that each row's cells are sorted by the sort below rather
// than AGG's. Everything else is AGG's: its cell maker and clipper turn the
// path into the same cells, and the sweep turns a row's cells into the same
// covers, so a shape gets the coverage AGG's rasteriser gives it.
#include <agg_basics.h>
#include <agg_rasterizer_cells_aa.h>
#include <agg_rasterizer_sl_clip.h>

#include <limits>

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

// AGG's rasterizer_scanline_aa<rasterizer_sl_clip_int>, step for step, with
// the members the drawing uses; its sweep hands each row's covers over as it
// makes them.
class ScanlineRasterizer {
 public:
  ScanlineRasterizer() {
    for (int i = 0; i < kScale; ++i) gamma_[i] = i;
  }
  ScanlineRasterizer(const ScanlineRasterizer&) = delete;
  ScanlineRasterizer& operator=(const ScanlineRasterizer&) = delete;

  void reset() {
    cells_.reset();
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
    for (int i = 0; i < kScale; ++i) gamma_[i] = static_cast<int>(agg::uround(gamma_function(double(i) / kMask) * kMask));
  }

  template <class VertexSource>
  void add_path(VertexSource& source, unsigned path_id = 0) {
    source.rewind(path_id);
    if (cells_.sorted()) reset();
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

  int min_x() const { return cells_.min_x(); }
  int min_y() const { return cells_.min_y(); }
  int max_x() const { return cells_.max_x(); }
  int max_y() const { return cells_.max_y(); }

  // Closes the last polygon and sorts the cells; false when there are none.
  bool rewind_scanlines() {
    ClosePolygon();
    cells_.sort_cells();
    return cells_.total_cells() != 0;
  }

  // The covers of every row AGG's sweep_scanline gives, handed over as the
  // sweep makes them rather than gathered in a scanline: for each row with cells
  // rows.Begin(y), then rows.Cell(x, alpha) for a pixel with cells and
  // rows.Span(x, length, alpha) for the pixels of one cover up to the next
  // cell, from left to right, then rows.End(y).
  template <class Rows>
  void SweepRows(Rows& rows) {
    for (int y = cells_.min_y(); y <= cells_.max_y(); ++y) {
      unsigned count = cells_.scanline_num_cells(static_cast<unsigned>(y));
      if (count == 0) continue;
      const RasterCell* const* cells = cells_.scanline_cells(static_cast<unsigned>(y));
      rows.Begin(y);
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
          if (alpha != 0) rows.Cell(x, alpha);
          ++x;
        }
        if (count != 0 && cell->x > x) {
          const unsigned alpha = Alpha(cover * (1 << (agg::poly_subpixel_shift + 1)));
          if (alpha != 0) rows.Span(x, cell->x - x, alpha);
        }
      }
      rows.End(y);
    }
  }

 private:
  using Conv = agg::ras_conv_int;
  enum class Status { kInitial, kMoveTo, kLineTo, kClosed };
  static constexpr int kShift = 8;
  static constexpr int kScale = 1 << kShift;
  static constexpr int kMask = kScale - 1;

  void MoveTo(double x, double y) {
    if (cells_.sorted()) reset();
    ClosePolygon();
    clipper_.move_to(start_x_ = Conv::upscale(x), start_y_ = Conv::upscale(y));
    status_ = Status::kMoveTo;
  }
  void LineTo(double x, double y) {
    clipper_.line_to(cells_, Conv::upscale(x), Conv::upscale(y));
    status_ = Status::kLineTo;
  }
  void ClosePolygon() {
    if (status_ != Status::kLineTo) return;
    clipper_.line_to(cells_, start_x_, start_y_);
    status_ = Status::kClosed;
  }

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

  agg::rasterizer_cells_aa<RasterCell> cells_{1024};
  agg::rasterizer_sl_clip_int clipper_;
  int gamma_[kScale];
  agg::filling_rule_e rule_ = agg::fill_non_zero;
  int start_x_ = 0;
  int start_y_ = 0;
  Status status_ = Status::kInitial;
};

}  // namespace gdi::detail
