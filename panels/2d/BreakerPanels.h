#pragma once
// The four two-dimensional circuit-breaker panels: the avionics, left DC,
// right DC and three-phase AC grids of the electrical system. Each panel is
// one picture of all its breakers pushed in, with the pulled ones painted
// over it cell by cell from a picture of all of them pulled; a click
// anywhere on the grid finds the breaker cell under the pointer and toggles
// its closed byte. One design, four sets of constants. Host thread only.
#include <cstdint>

#include "panels/vc/BreakerRedrawFlags.h"

namespace gauge {
struct GaugeHeader;
}
struct ElectricalSystemData;
struct PanelElementRecord;

extern gauge::GaugeHeader CBAvionicsPanel_gauge;
extern gauge::GaugeHeader CBLeftDCPanel_gauge;
extern gauge::GaugeHeader CBRightDCPanel_gauge;
extern gauge::GaugeHeader CBACPanel_gauge;

// A breaker cell of a grid (row and column from 1, rows counted from the
// bottom of the picture); none when the position is in no cell.
struct BreakerCell {
  int32_t row = 0, column = 0;
  bool IsCell() const { return row > 0 && column > 0; }
};

// The cell at a position in the panel's design units.
BreakerCell BreakerCellAt(BreakerGrid grid, int32_t x, int32_t y);

// The breaker click of the grid's panel at a panel position (pixels of host
// element 0's image), with the mouse flags as received: toggles the cell's
// breaker on a left or right press, sounds and asks both pictures of the grid
// to be drawn again; the hand cursor over every fitted cell.
void BreakerClick(BreakerGrid grid, int32_t panel_x, int32_t panel_y, uint32_t flags);

// Repaints the pulled breakers into the main picture when the grid's
// signature changed, a redraw was asked for or the countdown after a
// re-render ran out; true when it repainted.
bool BreakerPanelRedraw(BreakerGrid grid);

// What tests look at: the pointer scale, the repaint state and the panel's
// layer table.
struct BreakerPanelView {
  double scale_x, scale_y;
  int32_t last_signature;
  uint8_t countdown;
  int32_t LightMapIndex;
  uint32_t repaints;  // since load
};
BreakerPanelView BreakerPanelStateOf(BreakerGrid grid);
// Record n of the panel's layer table (made current), null when none: 2 the
// main picture, 3 the pulled source, 4 the pushed source.
const PanelElementRecord* BreakerPanelRecord(BreakerGrid grid, int32_t n);
// Back to the load state (tests): signature 0, countdown 0, scale 1.
void ResetBreakerPanels();
