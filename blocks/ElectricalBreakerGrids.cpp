/*
 * Sets the starting state of the circuit breakers in an electrical block from fixed rating tables.
 * FillBreakerRatings copies one table into each DC and avionics grid and a single shared table
 * into the three AC phase grids, then sets the three RCCB breakers, the load scale and the bus
 * values that lie outside the grids. It overwrites every grid cell, so on a running block it would
 * push all rated breakers back in.
 */
#include <cstdint>

#include "blocks/ElectricalSystemData.h"

namespace {

// Default ratings in amperes, rows and columns from 1; row 0 and column 0 of
// every grid hold no breaker.
constexpr uint8_t kLeftDCRatings[10][17] = {
    {1, 0, 0, 0, 1, 1, 1, 3, 10, 1, 5, 0, 30, 5, 5, 0, 0},
    {10, 5, 5, 30, 7, 2, 3, 2, 2, 5, 5, 0, 5, 20, 5, 5, 0},
    {5, 5, 5, 5, 5, 7, 5, 10, 5, 5, 5, 5, 0, 0, 0, 0, 0},
    {0, 0, 3, 0, 0, 3, 3, 3, 5, 5, 5, 5, 0, 3, 0, 5, 50},
    {0, 0, 3, 0, 0, 3, 3, 3, 7, 7, 3, 1, 0, 0, 0, 0, 0},
    {20, 20, 3, 3, 7, 7, 5, 5, 5, 5, 3, 20, 0, 5, 0, 0, 10},
    {1, 5, 5, 5, 2, 5, 5, 5, 5, 5, 5, 2, 0, 3, 0, 1, 10},
    {20, 20, 20, 5, 50, 5, 5, 5, 5, 10, 5, 5, 5, 5, 3, 5, 0},
    {0, 0, 0, 0, 0, 20, 20, 20, 50, 50, 5, 0, 5, 0, 0, 0, 3},
    {75, 75, 75, 75, 50, 0, 5, 50, 50, 50, 1, 0, 50, 50, 50, 50, 0},
};

constexpr uint8_t kRightDCRatings[10][17] = {
    {20, 20, 30, 5, 1, 7, 7, 5, 5, 7, 0, 7, 0, 0, 20, 20, 20},
    {20, 20, 30, 5, 0, 7, 7, 7, 7, 7, 7, 7, 30, 5, 7, 5, 20},
    {0, 5, 0, 5, 0, 1, 1, 5, 5, 5, 5, 10, 3, 5, 5, 5, 5},
    {50, 0, 1, 3, 0, 5, 3, 3, 5, 5, 5, 7, 7, 0, 5, 20, 20},
    {15, 0, 0, 0, 3, 3, 3, 3, 7, 7, 5, 5, 1, 5, 3, 3, 1},
    {10, 1, 3, 5, 0, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5},
    {5, 7, 7, 0, 0, 2, 5, 5, 5, 5, 25, 5, 10, 3, 3, 3, 0},
    {5, 5, 3, 3, 0, 5, 5, 10, 5, 5, 5, 5, 5, 5, 20, 20, 20},
    {0, 0, 0, 5, 5, 20, 20, 5, 5, 1, 20, 0, 50, 0, 0, 0, 0},
    {50, 50, 50, 50, 0, 50, 50, 5, 50, 50, 50, 75, 50, 75, 75, 75, 75},
};

// One row and one column smaller than the block's 12 by 16 grid: the 15 at [0][12] belongs to
// breaker row 1, column 13.
constexpr uint8_t kAvionicsRatings[11][15] = {
    {1, 1, 5, 0, 7, 5, 0, 1, 0, 7, 0, 3, 15, 0, 0},
    {10, 5, 5, 0, 7, 7, 0, 5, 0, 0, 3, 0, 0, 0, 0},
    {5, 5, 2, 3, 7, 1, 2, 3, 5, 0, 3, 5, 1, 0, 0},
    {5, 5, 2, 2, 3, 5, 2, 3, 5, 0, 3, 5, 0, 0, 0},
    {10, 10, 5, 2, 0, 7, 0, 1, 2, 0, 0, 0, 0, 0, 0},
    {2, 10, 5, 7, 1, 7, 5, 0, 0, 7, 0, 0, 0, 0, 0},
    {2, 10, 5, 1, 0, 7, 5, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 7, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {5, 5, 5, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0},
    {5, 5, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 10, 5, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// The same ratings in each of the three AC phase grids.
constexpr uint8_t kACVARRatings[7][6] = {
    {0, 5, 0, 0, 5, 0},   {0, 35, 0, 0, 35, 0}, {0, 0, 0, 0, 0, 0},  {1, 1, 1, 1, 1, 1},
    {0, 10, 0, 10, 10, 0}, {5, 7, 7, 5, 7, 7},   {1, 0, 30, 5, 10, 30},
};

// The RCCB breakers are single cells outside the grids, so their rating stands alone instead of in
// a table.
constexpr uint8_t kRCCBRating = 60;

// Every cell, row 0 and column 0 included: a rated breaker starts pushed in,
// an empty position open; nothing is powered or loaded yet.
template <int Rows, int Columns>
void FillGrid(electricsCBType (&grid)[Rows][Columns], const uint8_t (&ratings)[Rows - 1][Columns - 1]) {
  // The parameter types tie a table to its grid: one that is not exactly a row and a column
  // smaller does not compile.
  for (int row = 0; row < Rows; ++row) {
    for (int column = 0; column < Columns; ++column) {
      // The test keeps row - 1 and column - 1 from going below 0. In LeftDC, cell [1][9] takes
      // ratings[0][8] = 10 and starts as {10, 1, 0, 0}; cell [1][2] takes 0 and starts all zero.
      const uint8_t rating = (row > 0 && column > 0) ? ratings[row - 1][column - 1] : 0;
      grid[row][column] = electricsCBType{rating, static_cast<uint8_t>(rating != 0 ? 1 : 0), 0, 0};
    }
  }
}

}  // namespace

// Expects a non-null block and returns the same pointer. CBs.Initialised and the grid signatures
// are not touched here; GetElectricalSystemData sets Initialised after this call.
ElectricalSystemData* FillBreakerRatings(ElectricalSystemData* block) {
  electricsCBsType& cb = block->CBs;
  FillGrid(cb.LeftDC, kLeftDCRatings);
  FillGrid(cb.RightDC, kRightDCRatings);
  FillGrid(cb.Avionics, kAvionicsRatings);
  FillGrid(cb.ACVAR_a, kACVARRatings);
  FillGrid(cb.ACVAR_b, kACVARRatings);
  FillGrid(cb.ACVAR_c, kACVARRatings);
  cb.RCCB_a = cb.RCCB_b = cb.RCCB_c = electricsCBType{kRCCBRating, 1, 0, 0};

  cb.load_scale = kCBLoadFactor;
  cb.LeftBatteryBus_g = cb.RightBatteryBus_g = cb.SbyBatteryBus_g = cb.AuxBatteryBus_g = 0.0;
  cb.MainBatteryBus_g = cb.LeftEssentialBus_g = cb.RightEssentialBus_g = 0.0;
  cb.LeftMainBus_g = cb.RightMainBus_g = cb.LeftSecondaryBus_g = cb.RightSecondaryBus_g = 0.0;
  cb.Left_ACBus_A_g = cb.Left_ACBus_B_g = cb.Left_ACBus_C_g = 0.0;
  cb.Right_ACBus_A_g = cb.Right_ACBus_B_g = cb.Right_ACBus_C_g = 0.0;
  return block;
}
