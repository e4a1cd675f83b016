/*
 * Turns the breaker states of the electrical block into sprites on the sheet's layer, and turns
 * clicks on those sprites back into breaker states. Both directions share one position table,
 * computed at compile time from character maps, so what is drawn and what takes a click cannot
 * drift apart. VCSheet4DrawBreakers enters DrawBreakerLayer, which compares a signature sum and
 * the redraw bytes with the last pass and stops early when nothing changed. Clicks enter in area
 * or sheet coordinates and reach a grid walk that closes pulled cells and requests a redraw, or
 * opens a panel window.
 */
#include "panels/vc/Sheet4Breakers.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "blocks/ElectricalSystemData.h"
#include "framework/ModuleContext.h"
#include "host/gauges/DisplayGauges.h"
#include "host/gauges/PanelServiceCalls.h"
#include "host/gauges/layer/PanelElementLayer.h"
#include "panels/vc/BreakerRedrawFlags.h"
#include "panels/vc/Sheet4Gauge.h"

namespace {

using Cells = electricsCBsType;
// These compare cell totals only. The row and column shapes are matched where DrawGrid and
// ClickGrid deduce one Rows and Columns pair from both the grid and its position table, so a
// mismatch there does not compile.
static_assert(sizeof(BreakerSpritePositionTables::AC) / sizeof(BreakerSpritePosition) == Cells::kAcRows * Cells::kAcColumns);
static_assert(sizeof(BreakerSpritePositionTables::Avionics) / sizeof(BreakerSpritePosition) ==
              Cells::kAvionicsRows * Cells::kAvionicsColumns);
static_assert(sizeof(BreakerSpritePositionTables::LeftDC) / sizeof(BreakerSpritePosition) ==
              Cells::kDcRows * Cells::kDcColumns);

constexpr int32_t kLayerElement = 0;
constexpr int32_t kSpriteSheetElement = 2;

// The sheet's breaker artwork, grid by grid: which cells (rows and cells from
// 1) have a sprite ('x'), and where the grid's sprites lie. Each grid's
// sprites follow one another in rows of the sheet below the HUD picture
// (which ends at y 626), left to right, clear of each other and of the
// annunciator lamps (x 7..174, y 929..1012). The cells are those holding a
// breaker in the default grids, plus one empty position each in the avionics
// and left DC grids (a place of the artwork with no breaker in it), and every
// right DC cell.
struct GridArtwork {
  // May be negative, as for the avionics grid, but no sprite may land on x 0 or y 0, because
  // HasSprite reads a 0 as no sprite.
  int32_t x, y;        // the first sprite's top left
  int32_t per_row;     // sprites side by side
};
constexpr GridArtwork kAvionicsArtwork{-5, 629, 11};  // x -5..325, y 629..769; the first cut at the left edge
constexpr GridArtwork kLeftDcArtwork{330, 628, 11};   // x 330..660, y 628..868
constexpr GridArtwork kRightDcArtwork{662, 629, 12};  // x 662..1022, y 629..929
constexpr GridArtwork kAcArtwork{125, 846, 6};        // x 125..305, y 846..926

// One string per row from row 1, one character per cell from cell 1, so character 0 of string 0 is
// cell [1][1]. Adding or removing an 'x' moves each later sprite of the grid by one place, so the
// map has to change together with the picture.
constexpr const char* kAvionicsCells[Cells::kAvionicsRows - 1] = {
    "xxxxxx.x.x.xx..", "xxx.xx.x..x....", "xxxxxxxxx.xxx..", "xxxxxxxxx.xx...",
    "xxxx.x.xx......", "xxxxxxx..x.....", "xxxx.xx........", ".x..x..........",
    "xxx.x.x........", "xxxx...........", ".xx.x..........",
};
constexpr const char* kLeftDcCells[Cells::kDcRows - 1] = {
    "xx..xxxxxxx.xxx..", "xxxxxxxxxxx.xxxx.", "xxxxxxxxxxxx.....", "..x..xxxxxxx.x.xx",
    "..x..xxxxxxx.....", "xxxxxxxxxxxx.x..x", "xxxxxxxxxxxx.x.xx", "xxxxxxxxxxxxxxxx.",
    ".....xxxxxx.x...x", "xxxxx.xxxxx.xxxx.",
};
constexpr const char* kRightDcCells[Cells::kDcRows - 1] = {
    "xxxxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxxxx",
    "xxxxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxxxx",
    "xxxxxxxxxxxxxxxxx", "xxxxxxxxxxxxxxxxx",
};
constexpr const char* kAcCells[Cells::kAcRows - 1] = {
    ".x..x.", ".x..x.", "......", "xxxxxx", ".x.xx.", "xxxxxx", "x.xxxx",
};

// Gaps in the map take no room in the artwork. Avionics row 1 has ten marks, so cell [1][13] is
// sprite 9 at x -5 + 9 * 30 = 265, y 629. Cell [2][1] is sprite 10 at x 295, still on that line,
// and cell [2][2] is sprite 11, which wraps to x -5, y 649.
template <int Rows, int Columns>
constexpr void LayOut(BreakerSpritePosition (&table)[Rows][Columns], const char* const (&cells)[Rows - 1],
                      const GridArtwork& art) {
  int k = 0;
  for (int r = 1; r < Rows; ++r)
    for (int c = 1; c < Columns; ++c) {
      if (cells[r - 1][c - 1] != 'x') continue;
      // The remainder picks the place in the line and the quotient the line, whatever grid row the
      // cell belongs to.
      table[r][c] = {art.x + (k % art.per_row) * kBreakerSpriteWidth, art.y + (k / art.per_row) * kBreakerSpriteHeight};
      ++k;
    }
}

// The value-initialised table leaves row 0, cell 0 and each unmarked cell at (0, 0), which is how
// HasSprite recognises a cell without artwork.
constexpr BreakerSpritePositionTables MakePositions() {
  BreakerSpritePositionTables t{};
  LayOut(t.AC, kAcCells, kAcArtwork);
  LayOut(t.Avionics, kAvionicsCells, kAvionicsArtwork);
  LayOut(t.LeftDC, kLeftDcCells, kLeftDcArtwork);
  LayOut(t.RightDC, kRightDcCells, kRightDcArtwork);
  return t;
}

// Used at compile time only. It applies the same test as HasSprite, so a sprite that an origin
// change moved onto coordinate 0 would be missing from the count and stop the build.
template <int Rows, int Columns>
constexpr int CountSprites(const BreakerSpritePosition (&table)[Rows][Columns]) {
  int n = 0;
  for (const auto& row : table)
    for (const BreakerSpritePosition& p : row) n += p.x != 0 && p.y != 0;
  return n;
}

// Tests against 0 and not for positive values, because the first avionics column stands at x -5.
bool HasSprite(const BreakerSpritePosition& p) { return p.x != 0 && p.y != 0; }
// Rating 0 marks a position with no breaker in it, so its closed byte says nothing and it must not
// count as pulled.
bool IsPulled(const electricsCBType& cell) { return cell.rating != 0 && cell.closed == 0; }

// Strictly inside the sprite: its edge pixels take no click.
bool Hits(const BreakerSpritePosition& p, const gauge::PixelPoint& point) {
  // Both comparisons are strict: a sprite at (330, 628) takes x 331 to 359 and y 629 to 647. Its
  // right neighbour begins at x 360, and a point on x 360 hits neither, so no point belongs to two
  // adjoining sprites.
  return p.x < point.x && point.x < p.x + kBreakerSpriteWidth && p.y < point.y && point.y < p.y + kBreakerSpriteHeight;
}

template <int Rows, int Columns>
void DrawGrid(gauge::ImageBuffer* layer, const gauge::ImageBuffer* sprites, const electricsCBType (&grid)[Rows][Columns],
              const BreakerSpritePosition (&positions)[Rows][Columns], int32_t sprite_column) {
  for (int r = 1; r < Rows; ++r)
    for (int c = 1; c < Columns; ++c)
      if (HasSprite(positions[r][c]) && IsPulled(grid[r][c]))
        BlitBreakerSprite(layer, sprites, positions[r][c].x, positions[r][c].y, grid[r][c].rating, sprite_column);
}

// A click on the avionics or a DC grid: every hit breaker that is pulled is
// pushed in, every hit one that is closed opens the grid's panel window.
template <int Rows, int Columns>
void ClickGrid(electricsCBType (&grid)[Rows][Columns], const BreakerSpritePosition (&positions)[Rows][Columns],
               const gauge::PixelPoint& point, int breaker_grid, int32_t window) {
  for (int r = 1; r < Rows; ++r)
    for (int c = 1; c < Columns; ++c) {
      electricsCBType& cell = grid[r][c];
      // The rating test keeps an artwork place with no breaker from opening the window, since its
      // closed byte could hold either value.
      if (!HasSprite(positions[r][c]) || cell.rating == 0 || !Hits(positions[r][c], point)) continue;
      if (cell.closed == 0) {
        // Only the cell is written here and the grid's signature is left as it is, so the redraw
        // is requested explicitly.
        cell.closed = 1;
        RequestBreakerRedraw(breaker_grid);
      } else {
        ShowHostPanelWindow(window);
      }
    }
}

// Looked up afresh on each call and null while the electrical block is absent, so callers test the
// result before using a grid.
Cells* Breakers() {
  ElectricalSystemData* electrics = ModuleBlocks().electricsData_;
  return electrics ? &electrics->CBs : nullptr;
}

// A bit test, so a left press still counts when other flag bits are set.
bool IsLeftPress(uint32_t flags) { return (flags & gauge::MOUSE_LEFTSINGLE) != 0; }

// The grid arrives as a member pointer and not as a reference, so it is applied only after the
// block is known to exist. The result is false in every case, whether or not a breaker was hit.
template <int Rows, int Columns>
bool ClickDcOrAvionics(electricsCBType (Cells::*grid)[Rows][Columns],
                       const BreakerSpritePosition (BreakerSpritePositionTables::*positions)[Rows][Columns],
                       int breaker_grid, int32_t window, gauge::PixelPoint* point, uint32_t flags) {
  Cells* cb = Breakers();
  if (!point || !cb || !IsLeftPress(flags)) return false;
  ClickGrid(cb->*grid, BreakerSpritePositions.*positions, *point, breaker_grid, window);
  return false;
}

bool AvionicsGridClick(gauge::PixelPoint* point, uint32_t flags) {
  return ClickDcOrAvionics(&Cells::Avionics, &BreakerSpritePositionTables::Avionics, kBreakerGridAvionics,
                           kAvionicsBreakerWindow, point, flags);
}
bool LeftDcGridClick(gauge::PixelPoint* point, uint32_t flags) {
  return ClickDcOrAvionics(&Cells::LeftDC, &BreakerSpritePositionTables::LeftDC, kBreakerGridLeftDc,
                           kLeftDcBreakerWindow, point, flags);
}
bool RightDcGridClick(gauge::PixelPoint* point, uint32_t flags) {
  return ClickDcOrAvionics(&Cells::RightDC, &BreakerSpritePositionTables::RightDC, kBreakerGridRightDc,
                           kRightDcBreakerWindow, point, flags);
}

// The AC grid: the three phases of a breaker share one position. A hit
// position with a phase pulled pushes every pulled phase in; one with none
// pulled opens the AC breaker panel and ends the walk.
bool AcGridClick(gauge::PixelPoint* point, uint32_t flags) {
  Cells* cb = Breakers();
  if (!point || !cb || !IsLeftPress(flags)) return false;
  bool pushed = false;
  for (int r = 1; r < Cells::kAcRows; ++r)
    for (int c = 1; c < Cells::kAcColumns; ++c) {
      const BreakerSpritePosition& p = BreakerSpritePositions.AC[r][c];
      electricsCBType* phases[3] = {&cb->ACVAR_a[r][c], &cb->ACVAR_b[r][c], &cb->ACVAR_c[r][c]};
      // One rated phase is enough to make the position clickable; the unrated phases are then
      // passed over by IsPulled.
      if (!HasSprite(p) || (phases[0]->rating == 0 && phases[1]->rating == 0 && phases[2]->rating == 0) ||
          !Hits(p, *point))
        continue;
      bool pushed_here = false;
      for (electricsCBType* phase : phases)
        if (IsPulled(*phase)) {
          phase->closed = 1;
          pushed_here = true;
        }
      // AC sprites lie 30 by 20 pixels apart without overlap, so a point hits one position at
      // most, and leaving here skips no redraw owed to an earlier push.
      if (!pushed_here) {
        ShowHostPanelWindow(kAcBreakerWindow);
        return false;
      }
      pushed = true;
    }
  if (pushed) RequestBreakerRedraw(kBreakerGridAc);
  return false;
}

// The breaker areas' offsets from their top left to the sheet, and the grid
// each belongs to.
struct AreaOffset {
  int32_t x, y;
  gauge::MouseCallback grid;
};
// The index in this table is the template argument of BreakerAreaHandler. For entry 16, area point
// (10, 10) becomes sheet point (672, 636), which lies in the right DC sprite at (662, 629), cell
// [1][1].
constexpr AreaOffset kAreaOffsets[kSheet4MouseHandlerCount] = {
    {330, 651, AvionicsGridClick}, {204, 628, AvionicsGridClick}, {137, 627, AvionicsGridClick},
    {4, 626, AvionicsGridClick},   {300, 800, AvionicsGridClick}, {335, 865, AvionicsGridClick},
    {304, 920, AvionicsGridClick}, {309, 985, AcGridClick},       {364, 985, AcGridClick},
    {199, 794, AcGridClick},       {135, 842, AcGridClick},       {313, 761, AcGridClick},
    {329, 627, LeftDcGridClick},   {328, 712, LeftDcGridClick},   {360, 627, LeftDcGridClick},
    {429, 628, LeftDcGridClick},   {662, 626, RightDcGridClick},
};

// A mouse callback receives no area number, so each area gets its own instance with the index
// compiled in. The shifted point is a local copy and the caller's point stays unchanged.
template <int Index>
bool BreakerAreaHandler(gauge::PixelPoint* point, uint32_t flags) {
  if (!point) return false;
  const AreaOffset& a = kAreaOffsets[Index];
  gauge::PixelPoint sheet{point->x + a.x, point->y + a.y};
  return a.grid(&sheet, flags);
}

}  // namespace

// The header's extern declaration gives this constant external linkage; a namespace-scope
// constexpr without it would be private to this translation unit.
constexpr BreakerSpritePositionTables BreakerSpritePositions = MakePositions();
static_assert(BreakerSpritePositions.Avionics[1][1].x == -5 && BreakerSpritePositions.Avionics[1][1].y == 629);
static_assert(BreakerSpritePositions.AC[1][2].x == 125 && BreakerSpritePositions.AC[1][2].y == 846);
static_assert(BreakerSpritePositions.LeftDC[1][1].x == 330 && BreakerSpritePositions.LeftDC[1][1].y == 628);
static_assert(BreakerSpritePositions.RightDC[1][1].x == 662 && BreakerSpritePositions.RightDC[1][1].y == 629);
// Guards the maps and the origins together: a changed mark or a sprite lost to a zero coordinate
// alters a total.
static_assert(CountSprites(BreakerSpritePositions.AC) == 24 && CountSprites(BreakerSpritePositions.Avionics) == 75 &&
              CountSprites(BreakerSpritePositions.LeftDC) == 125 && CountSprites(BreakerSpritePositions.RightDC) == 170);

uint32_t BreakerSignatureSum = 0;

// These take sheet positions directly, whereas the handlers in the next table take positions
// relative to their area.
const gauge::MouseCallback VCSheet4BreakerGridClick[4] = {AvionicsGridClick, LeftDcGridClick, RightDcGridClick,
                                                          AcGridClick};

const gauge::MouseCallback VCSheet4MouseHandlers[kSheet4MouseHandlerCount] = {
    BreakerAreaHandler<0>,  BreakerAreaHandler<1>,  BreakerAreaHandler<2>,  BreakerAreaHandler<3>,
    BreakerAreaHandler<4>,  BreakerAreaHandler<5>,  BreakerAreaHandler<6>,  BreakerAreaHandler<7>,
    BreakerAreaHandler<8>,  BreakerAreaHandler<9>,  BreakerAreaHandler<10>, BreakerAreaHandler<11>,
    BreakerAreaHandler<12>, BreakerAreaHandler<13>, BreakerAreaHandler<14>, BreakerAreaHandler<15>,
    BreakerAreaHandler<16>,
};

// Rows are 20 pixels high, one per class in rising order, and row 0 serves unknown ratings. A 15 A
// breaker is the sixth class and starts at 6 * 20 = 120.
int32_t BreakerRatingSpriteRow(uint8_t rating) {
  switch (rating) {
    case 2: return 20;
    case 3: return 40;
    case 5: return 60;
    case 7: return 80;
    case 10: return 100;
    case 15: return 120;
    case 20: return 140;
    case 25: return 160;
    case 30: return 180;
    case 35: return 200;
    case 50: return 220;
    case 75: return 240;
    default: return 0;
  }
}

void BlitBreakerSprite(gauge::ImageBuffer* destination, const gauge::ImageBuffer* source, int32_t x, int32_t y,
                       uint8_t rating, int32_t grid_column) {
  if (!destination || !source || !destination->pixels || !source->pixels) return;
  const int32_t source_x = kBreakerSpriteWidth * grid_column;
  const int32_t source_y = BreakerRatingSpriteRow(rating);
  // Cut at every edge of the layer (the positions are the artwork's, so a
  // sprite may stand over the sheet's edge) and of the sprite sheet.
  const int32_t first_column = std::max(0, -x);
  const int32_t end_column =
      std::min({kBreakerSpriteWidth, destination->width - x, source->width - source_x});
  // An empty span must leave here: its negative width, cast to size_t below, would become a huge
  // copy length.
  if (source_x < 0 || first_column >= end_column) return;
  for (int32_t row = 0; row < kBreakerSpriteHeight; ++row) {
    const int32_t dy = y + row, sy = source_y + row;
    // Rows are skipped one by one, which cuts the top and bottom edges. The source row needs no
    // lower check because the rating rows start at 0.
    if (dy < 0 || dy >= destination->height || sy >= source->height) continue;
    // Strides are in bytes, so the row address is formed on a byte pointer and the column is
    // scaled by two bytes per pixel afterwards.
    auto* to = reinterpret_cast<uint8_t*>(destination->pixels) + static_cast<ptrdiff_t>(dy) * destination->stride_bytes;
    const auto* from = reinterpret_cast<const uint8_t*>(source->pixels) + static_cast<ptrdiff_t>(sy) * source->stride_bytes;
    // A plain copy without blending: the sprite replaces the layer pixels beneath it. The 25
    // pixels left of a sprite at x -5 are 50 bytes.
    std::memcpy(to + static_cast<ptrdiff_t>(x + first_column) * 2, from + static_cast<ptrdiff_t>(source_x + first_column) * 2,
                static_cast<size_t>(end_column - first_column) * 2);
  }
}

// The order matters: detect a change, make sure the layer exists, record the change as handled,
// wipe, draw, then notify the host. Returns false when nothing was redrawn.
bool DrawBreakerLayer(gauge::ElementHeader* first, const electricsCBsType& cb) {
  // Unsigned, so that the sum wraps instead of overflowing.
  const uint32_t sum = static_cast<uint32_t>(cb.signature_Avionics) + static_cast<uint32_t>(cb.signature_LeftDC) +
                       static_cast<uint32_t>(cb.signature_RightDC) + static_cast<uint32_t>(cb.signature_AC);
  bool requested = false;
  for (int grid = kBreakerGridAvionics; grid <= kBreakerGridAc; ++grid) requested |= SheetBreakerRedraw(grid) != 0;
  if (sum == BreakerSignatureSum && !requested) return false;
  gauge::ImageBuffer* layer = GetElementImage(first, kLayerElement);
  // Leaving before the sum is stored and the bytes are cleared keeps the change pending, so a
  // later pass draws it once the layer has pixels.
  if (!layer || !layer->pixels) return false;
  BreakerSignatureSum = sum;
  for (int grid = kBreakerGridAvionics; grid <= kBreakerGridAc; ++grid) SheetBreakerRedraw(grid) = 0;
  // The whole layer is wiped because breakers pushed in since the last pass have no draw step that
  // would remove their sprites.
  std::memset(layer->pixels, 0, static_cast<size_t>(layer->stride_bytes) * static_cast<size_t>(layer->height));

  // Not tested here, since BlitBreakerSprite returns on a null image.
  const gauge::ImageBuffer* sprites = GetElementImage(first, kSpriteSheetElement);
  // The AC phases share one sprite, of the largest of their ratings.
  for (int r = 1; r < Cells::kAcRows; ++r)
    for (int c = 1; c < Cells::kAcColumns; ++c) {
      const BreakerSpritePosition& p = BreakerSpritePositions.AC[r][c];
      const electricsCBType& a = cb.ACVAR_a[r][c];
      const electricsCBType& b = cb.ACVAR_b[r][c];
      const electricsCBType& ph_c = cb.ACVAR_c[r][c];
      if (!HasSprite(p) || !(IsPulled(a) || IsPulled(b) || IsPulled(ph_c))) continue;
      // The maximum covers all three phases, pulled or not: with phase a closed at 10 A and phase
      // b pulled at 5 A, the 10 A sprite is shown.
      BlitBreakerSprite(layer, sprites, p.x, p.y, std::max({a.rating, b.rating, ph_c.rating}), kBreakerSpriteColumnAc);
    }
  DrawGrid(layer, sprites, cb.Avionics, BreakerSpritePositions.Avionics, kBreakerSpriteColumnAvionics);
  DrawGrid(layer, sprites, cb.LeftDC, BreakerSpritePositions.LeftDC, kBreakerSpriteColumnLeftDc);
  DrawGrid(layer, sprites, cb.RightDC, BreakerSpritePositions.RightDC, kBreakerSpriteColumnRightDc);
  // Comes after the last blit, so the host is told to take the image up only when it is complete.
  ClearGaugeElementFlags(first, kLayerElement, gauge::IMAGE_PIXELS_CURRENT);
  return true;
}

// Runs at the end of each pre-draw of the sheet; the early return in DrawBreakerLayer keeps passes
// without a change cheap.
void VCSheet4DrawBreakers() {
  const Cells* cb = Breakers();
  gauge::ElementHeader* first = Sheet4FirstElement();
  if (cb && first) DrawBreakerLayer(first, *cb);
}

// Resets the change tracking only; pixels already on the layer stay until the next rebuild.
void ResetSheet4Breakers() {
  BreakerSignatureSum = 0;
  for (int grid = kBreakerGridAvionics; grid <= kBreakerGridAc; ++grid) SheetBreakerRedraw(grid) = 0;
}
