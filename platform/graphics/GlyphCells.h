#pragma once
// Internal to the drawing stand-in: a text line drawn from the cells of its
// glyphs, kept per glyph and place, so that a readout whose digits change
// in place rasterises only the glyphs it has not drawn there before.
//
// The scanline rasteriser turns a path into cells, each pixel's share of
// the cover and area its edges leave there, and sums the cells of a pixel
// before it turns them into coverage. A line's path is its glyphs' outlines
// one after the other, so its cells are the cells of its glyphs together as
// long as the rasteriser's clip cuts no edge, whatever the glyphs share
// (a tight pair, a glyph reaching over its neighbour). The composer sums
// the kept cells of each pixel and turns them into coverage as the
// rasteriser does for text (non-zero rule, no gamma), so a composed line
// has the coverage of the line rasterised whole.
#include <agg_path_storage.h>
#include <agg_rasterizer_cells_aa.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_rasterizer_sl_clip.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/graphics/GdiTypes.h"
#include "platform/graphics/RasterCache.h"
#include "platform/graphics/TextRender.h"

namespace gdi::detail {

// One glyph's cells at one place: row by row, sorted by x, the cells of a
// pixel summed into one.
struct GlyphCells {
  struct Cell {
    int32_t x;
    int32_t cover;
    int32_t area;
  };
  int32_t top = 0;   // the first row
  int32_t rows = 0;
  // In one block, as a glyph's are read together: first for each row from
  // top and one past the last an index cell, whose x is where the row's
  // cells start in the block; then the cells.
  std::vector<Cell> cells;
  // The outline's vertices in the rasteriser's subpixels; none (min above
  // max) for a glyph without an outline.
  int32_t min_x = INT32_MAX, min_y = INT32_MAX, max_x = INT32_MIN, max_y = INT32_MIN;
  RECT clip{};           // the pixels the rasteriser clipped the outline to
  size_t raw_cells = 0;  // as the rasteriser counted them, before a pixel's were summed
  // Keeps the glyph's outline, whose address the key holds, from being freed.
  std::shared_ptr<const fonts::FontFace> face;

  const Cell* RowBegin(int32_t row) const { return cells.data() + cells[static_cast<size_t>(row)].x; }
  const Cell* RowEnd(int32_t row) const { return cells.data() + cells[static_cast<size_t>(row) + 1].x; }
  size_t Bytes() const { return sizeof *this + cells.size() * sizeof(Cell); }
  // Whether every vertex lies in the pixel box, edges included: there the
  // rasteriser's clip leaves every edge as it is.
  bool IsInside(const RECT& box) const;
  // Whether the cells are those the rasteriser makes clipping to the box.
  bool IsValidFor(const RECT& box) const;
};

// The cells of a path in device units as the scanline rasteriser makes them
// clipping to the box (its polygons closed), into out.
class GlyphCellMaker {
 public:
  void Make(const agg::path_storage& path, const RECT& box, GlyphCells& out);

 private:
  agg::rasterizer_sl_clip_int clipper_;
  agg::rasterizer_cells_aa<agg::cell_aa> cells_;
};

// The cells of glyphs drawn lately, by glyph and exact map to device units.
// A glyph's place is in its key, so its cells are kept in device pixels.
class GlyphCellMemo {
 public:
  GlyphCellMemo(size_t max_bytes, size_t max_entries) : memo_(max_bytes, max_entries) {}

  // Finds or makes the cells of the line's glyphs for Compose, the box
  // being the pixels the rasteriser clips to. False when the line is to be
  // rasterised whole: the box is empty, or no glyph of the line was drawn
  // at its place before and none is a repeat (repeats marks the glyphs
  // missed), as a line drawn at a new place every time gains nothing from
  // its glyphs' cells. faces are those the glyphs may come from.
  bool Gather(const std::vector<fonts::PlacedGlyph>& glyphs,
              std::initializer_list<const std::shared_ptr<fonts::FontFace>*> faces, const RECT& box,
              RepeatFilter& repeats);

  // The coverage of the gathered line, one row with cells at a time: take(y,
  // from, to) gets the covers of row y in row[from, to) (size width at
  // least), pixels outside the target left out. Then keeps the cells of the
  // glyphs missed again.
  template <class Take>
  void Compose(int32_t width, int32_t height, std::vector<uint8_t>& row, Take&& take) {
    if (row.size() < static_cast<size_t>(width)) row.resize(static_cast<size_t>(width));
    int32_t top, bottom;
    Rows(height, top, bottom);
    for (int32_t y = top; y < bottom; ++y) {
      int32_t from = 0, to = 0;
      if (SweepRow(y, width, row.data(), from, to)) take(y, from, to);
    }
    KeepRepeats();
  }

  // The same coverage handed over as ScanlineRasterizer::SweepRows hands
  // over a shape's: rows.Begin(y), rows.Cell(x, alpha) for a pixel with
  // cells, rows.Span(x, length, alpha) for the pixels of one cover up to the
  // next cell, rows.End(y), for every row in [0, height) with cells.
  template <class RowSink>
  void Sweep(int32_t height, RowSink& rows) {
    int32_t top, bottom;
    Rows(height, top, bottom);
    for (int32_t y = top; y < bottom; ++y) {
      if (!StartRow(y)) continue;
      rows.Begin(y);
      WalkRow(rows);
      rows.End(y);
    }
    KeepRepeats();
  }

 private:
  struct Miss {
    size_t glyph;  // index in the line
    const std::shared_ptr<fonts::FontFace>* face;  // null: not kept
  };
  // A row's cells of one glyph.
  struct Piece {
    const GlyphCells::Cell* first;
    const GlyphCells::Cell* last;
  };

  void StartKey(const fonts::PlacedGlyph& placed);
  // The rows of the gathered line in [0, height).
  void Rows(int32_t height, int32_t& top, int32_t& bottom) const {
    top = INT32_MAX;
    bottom = INT32_MIN;
    for (const GlyphCells* cells : line_) {
      if (cells->rows == 0) continue;
      top = std::min(top, cells->top);
      bottom = std::max(bottom, cells->top + cells->rows);
    }
    top = std::max(top, 0);
    bottom = std::min(bottom, height);
  }
  // Gathers row y's cells of the line's glyphs in x order: the glyphs'
  // pieces one after the other where they come in order (a line's glyphs
  // left to right), else merged and sorted; false when the row has none.
  bool StartRow(int32_t y);
  // The rasteriser's sweep of the gathered row: a pixel with cells takes
  // its area against the cover so far, the pixels up to the next cell the
  // cover alone; out.Cell(x, alpha) and out.Span(x, length, alpha) for
  // covers above zero.
  template <class Out>
  void WalkRow(Out& out) const {
    size_t piece = 0;
    const GlyphCells::Cell* cell = pieces_[0].first;
    // The next cell in x order, across the pieces; null past the last.
    const auto next = [&]() -> const GlyphCells::Cell* {
      if (++cell != pieces_[piece].last) return cell;
      if (++piece == pieces_.size()) return cell = nullptr;
      return cell = pieces_[piece].first;
    };
    int cover = 0;
    while (cell != nullptr) {
      int32_t x = cell->x;
      int area = cell->area;
      cover += cell->cover;
      while (next() != nullptr && cell->x == x) {
        area += cell->area;
        cover += cell->cover;
      }
      if (area != 0) {
        const unsigned alpha = Alpha(cover * (1 << (agg::poly_subpixel_shift + 1)) - area);
        if (alpha != 0) out.Cell(x, alpha);
        ++x;
      }
      if (cell != nullptr && cell->x > x) {
        const unsigned alpha = Alpha(cover * (1 << (agg::poly_subpixel_shift + 1)));
        if (alpha != 0) out.Span(x, cell->x - x, alpha);
      }
    }
  }
  // The rasteriser's coverage of a pixel from its summed area, for the
  // non-zero rule without gamma (the rasteriser's table is then the identity).
  static unsigned Alpha(int area) {
    int cover = area >> (agg::poly_subpixel_shift * 2 + 1 - 8);
    if (cover < 0) cover = -cover;
    return static_cast<unsigned>(std::min(cover, 255));
  }
  bool SweepRow(int32_t y, int32_t width, uint8_t* row, int32_t& from, int32_t& to);
  void KeepRepeats();

  RasterCache<GlyphCells> memo_;
  RasterKey key_;
  GlyphCellMaker maker_;
  agg::path_storage outline_;  // of the glyph being made, its blocks kept
  const std::vector<fonts::PlacedGlyph>* glyphs_ = nullptr;  // the gathered line
  std::vector<const GlyphCells*> line_;  // the cells of its glyphs, in order
  std::vector<Miss> misses_;
  std::vector<GlyphCells> fresh_;  // cells made for the line, one per miss, their buffers kept
  std::vector<Piece> pieces_;  // the row being swept
  std::vector<GlyphCells::Cell> merged_;  // the row's cells, where its glyphs reach over each other
};

}  // namespace gdi::detail
