#include "platform/graphics/GlyphCells.h"

#include <algorithm>
#include <utility>

#include "platform/graphics/FontFace.h"

namespace gdi::detail {
namespace {

// The rasteriser's cell blocks hold about four million cells and drop any
// beyond; a line whose glyphs make fewer than this lost none when
// rasterised whole, as each of its glyphs made no more cells alone.
constexpr size_t kMaxLineCells = size_t{1} << 20;

// Whether the glyph is drawn at the same place earlier in the line: only
// glyphs of no advance lie between such two.
bool IsEarlierInLine(const std::vector<fonts::PlacedGlyph>& glyphs, size_t index) {
  const fonts::PlacedGlyph& placed = glyphs[index];
  for (size_t i = index; i-- > 0;) {
    const agg::trans_affine& m = glyphs[i].to_device;
    if (m.sx != placed.to_device.sx || m.shy != placed.to_device.shy || m.shx != placed.to_device.shx ||
        m.sy != placed.to_device.sy || m.tx != placed.to_device.tx || m.ty != placed.to_device.ty)
      return false;
    if (glyphs[i].glyph == placed.glyph) return true;
  }
  return false;
}

}  // namespace

bool GlyphCells::IsInside(const RECT& box) const {
  if (min_x > max_x) return true;  // no outline: draws nothing anywhere
  const auto sub = [](int32_t pixels) { return agg::ras_conv_int::upscale(pixels); };
  return min_x >= sub(box.left) && max_x <= sub(box.right) && min_y >= sub(box.top) && max_y <= sub(box.bottom);
}

bool GlyphCells::IsValidFor(const RECT& box) const {
  const bool is_same_clip =
      box.left == clip.left && box.top == clip.top && box.right == clip.right && box.bottom == clip.bottom;
  return is_same_clip || (IsInside(box) && IsInside(clip));
}

void GlyphCellMaker::Make(const agg::path_storage& path, const RECT& box, GlyphCells& out) {
  out.cells.clear();
  out.top = 0;
  out.rows = 0;
  out.min_x = out.min_y = INT32_MAX;
  out.max_x = out.max_y = INT32_MIN;
  out.clip = box;
  out.face.reset();
  out.raw_cells = 0;
  cells_.reset();
  const auto sub = [](int32_t pixels) { return agg::ras_conv_int::upscale(pixels); };
  clipper_.clip_box(sub(box.left), sub(box.top), sub(box.right), sub(box.bottom));
  // The rasteriser's walk of a path: subpixel coordinates rounded as its
  // converter rounds them, each line through its clipper, a polygon closed
  // by a line back to its start at the next move and at the end.
  int start_x = 0, start_y = 0;
  bool is_open = false;  // a line was added since the last move
  const auto close = [&] {
    if (is_open) clipper_.line_to(cells_, start_x, start_y);
    is_open = false;
  };
  for (unsigned i = 0; i < path.total_vertices(); ++i) {
    double x, y;
    const unsigned command = path.vertex(i, &x, &y);
    if (agg::is_vertex(command)) {
      const int sx = agg::ras_conv_int::upscale(x);
      const int sy = agg::ras_conv_int::upscale(y);
      out.min_x = std::min(out.min_x, sx);
      out.max_x = std::max(out.max_x, sx);
      out.min_y = std::min(out.min_y, sy);
      out.max_y = std::max(out.max_y, sy);
      if (agg::is_move_to(command)) {
        close();
        clipper_.move_to(start_x = sx, start_y = sy);
      } else {
        clipper_.line_to(cells_, sx, sy);
        is_open = true;
      }
    } else if (agg::is_close(command)) {
      close();
    }
  }
  close();
  cells_.sort_cells();
  out.raw_cells = cells_.total_cells();
  if (out.raw_cells == 0) return;
  out.top = cells_.min_y();
  out.rows = cells_.max_y() - cells_.min_y() + 1;
  out.cells.resize(static_cast<size_t>(out.rows) + 1);
  for (int32_t r = 0; r < out.rows; ++r) {
    const auto start = static_cast<int32_t>(out.cells.size());
    out.cells[static_cast<size_t>(r)].x = start;
    const auto y = static_cast<unsigned>(out.top + r);
    const unsigned count = cells_.scanline_num_cells(y);
    const agg::cell_aa* const* row = cells_.scanline_cells(y);
    for (unsigned i = 0; i < count; ++i) {
      const agg::cell_aa& cell = *row[i];
      if (static_cast<int32_t>(out.cells.size()) > start && out.cells.back().x == cell.x) {
        out.cells.back().cover += cell.cover;
        out.cells.back().area += cell.area;
      } else {
        out.cells.push_back({cell.x, cell.cover, cell.area});
      }
    }
  }
  out.cells[static_cast<size_t>(out.rows)].x = static_cast<int32_t>(out.cells.size());
}

void GlyphCellMemo::StartKey(const fonts::PlacedGlyph& placed) {
  key_.Clear();
  key_.Add(placed.glyph);
  const agg::trans_affine& m = placed.to_device;
  for (double v : {m.sx, m.shy, m.shx, m.sy, m.tx, m.ty}) key_.Add(v);
}

bool GlyphCellMemo::Gather(const std::vector<fonts::PlacedGlyph>& glyphs,
                           std::initializer_list<const std::shared_ptr<fonts::FontFace>*> faces, const RECT& box,
                           RepeatFilter& repeats) {
  glyphs_ = nullptr;
  if (box.left >= box.right || box.top >= box.bottom) return false;
  line_.clear();
  misses_.clear();
  bool is_any_found = false;
  bool is_any_kept = false;
  size_t raw_cells = 0;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    StartKey(glyphs[i]);
    const HashedKey key = key_.Hashed();
    const GlyphCells* found = memo_.Find(key);
    if (found != nullptr && found->IsValidFor(box)) {
      raw_cells += found->raw_cells;
      line_.push_back(found);
      is_any_found = true;
      continue;
    }
    // Cells kept for another clip are made afresh for this one, and so is
    // a glyph drawn again at the same place in the line (after glyphs of no
    // advance), which is no repeat of an earlier drawing.
    const std::shared_ptr<fonts::FontFace>* face = nullptr;
    if (found == nullptr && !IsEarlierInLine(glyphs, i) && repeats.IsRepeat(key)) {
      // Kept only with the face that holds its outline.
      for (const std::shared_ptr<fonts::FontFace>* candidate : faces)
        if (candidate != nullptr && candidate->get() == glyphs[i].face) face = candidate;
      is_any_kept = is_any_kept || face != nullptr;
    }
    misses_.push_back({i, face});
    line_.push_back(nullptr);
  }
  if (!misses_.empty() && !is_any_found && !is_any_kept) return false;
  if (fresh_.size() < misses_.size()) fresh_.resize(misses_.size());
  for (size_t k = 0; k < misses_.size(); ++k) {
    GlyphCells& made = fresh_[k];
    outline_.remove_all();
    fonts::AppendGlyphOutline(glyphs[misses_[k].glyph], outline_);
    maker_.Make(outline_, box, made);
    raw_cells += made.raw_cells;
    line_[misses_[k].glyph] = &made;
  }
  if (raw_cells > kMaxLineCells) return false;
  glyphs_ = &glyphs;
  return true;
}

bool GlyphCellMemo::StartRow(int32_t y) {
  pieces_.clear();
  bool is_sorted = true;
  for (const GlyphCells* cells : line_) {
    const int32_t r = y - cells->top;
    if (r < 0 || r >= cells->rows) continue;
    const GlyphCells::Cell* first = cells->RowBegin(r);
    const GlyphCells::Cell* last = cells->RowEnd(r);
    if (first == last) continue;
    if (!pieces_.empty() && first->x < pieces_.back().last[-1].x) is_sorted = false;
    pieces_.push_back({first, last});
  }
  if (pieces_.empty()) return false;
  if (!is_sorted) {
    // Glyphs reaching over each other: the sums do not depend on the order
    // of a pixel's cells.
    merged_.clear();
    for (const Piece& piece : pieces_) merged_.insert(merged_.end(), piece.first, piece.last);
    std::sort(merged_.begin(), merged_.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    pieces_.assign(1, Piece{merged_.data(), merged_.data() + merged_.size()});
  }
  return true;
}

bool GlyphCellMemo::SweepRow(int32_t y, int32_t width, uint8_t* row, int32_t& from, int32_t& to) {
  if (!StartRow(y)) return false;
  from = std::max(pieces_.front().first->x, 0);
  to = std::min(pieces_.back().last[-1].x + 1, width);
  if (from >= to) return false;
  std::fill(row + from, row + to, uint8_t{0});
  struct Writer {
    uint8_t* row;
    int32_t width;
    void Cell(int32_t x, unsigned alpha) {
      if (x >= 0 && x < width) row[x] = static_cast<uint8_t>(alpha);
    }
    void Span(int32_t x, int32_t length, unsigned alpha) {
      const int32_t span_from = std::max(x, 0);
      const int32_t span_to = std::min(x + length, width);
      if (span_from < span_to) std::fill(row + span_from, row + span_to, static_cast<uint8_t>(alpha));
    }
  } writer{row, width};
  WalkRow(writer);
  return true;
}

void GlyphCellMemo::KeepRepeats() {
  if (glyphs_ == nullptr) return;
  for (size_t k = 0; k < misses_.size(); ++k) {
    if (misses_[k].face == nullptr) continue;
    StartKey((*glyphs_)[misses_[k].glyph]);
    if (memo_.Find(key_.View()) != nullptr) continue;  // Store takes only a key not stored
    GlyphCells& made = fresh_[k];
    made.face = *misses_[k].face;
    const size_t bytes = made.Bytes() + key_.View().size();
    memo_.Store(key_.View(), std::move(made), bytes);
  }
  glyphs_ = nullptr;
  line_.clear();
}

}  // namespace gdi::detail
