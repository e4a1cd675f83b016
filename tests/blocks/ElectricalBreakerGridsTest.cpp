/*
 * Checks the circuit breaker grids of a freshly built electrical block against rating tables typed
 * in by hand. The tables leave out row 0 and column 0, which the block's grids do have, so
 * ExpectGrid shifts the indices by one and expects zeros along those two edges. The single RCCB
 * breakers, the load scale, the signatures and the bus sums are then checked one by one on the
 * same block.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "blocks/ElectricalSystemData.h"
#include "framework/CProp.h"

namespace {

// Default ratings as the breaker tables list them, rows and columns from 1.
const uint8_t kLeftDC[10][17] = {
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
const uint8_t kRightDC[10][17] = {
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
// Most source lines here hold two grid rows, so the third line starts with row 5. The eleventh row
// stands alone.
const uint8_t kAvionics[11][15] = {
    {1, 1, 5, 0, 7, 5, 0, 1, 0, 7, 0, 3, 15, 0, 0}, {10, 5, 5, 0, 7, 7, 0, 5, 0, 0, 3, 0, 0, 0, 0},
    {5, 5, 2, 3, 7, 1, 2, 3, 5, 0, 3, 5, 1, 0, 0}, {5, 5, 2, 2, 3, 5, 2, 3, 5, 0, 3, 5, 0, 0, 0},
    {10, 10, 5, 2, 0, 7, 0, 1, 2, 0, 0, 0, 0, 0, 0}, {2, 10, 5, 7, 1, 7, 5, 0, 0, 7, 0, 0, 0, 0, 0},
    {2, 10, 5, 1, 0, 7, 5, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 7, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {5, 5, 5, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}, {5, 5, 2, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 10, 5, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
};
// One table serves all three ACVAR grids, which are expected to start out identical.
const uint8_t kACVAR[7][6] = {
    {0, 5, 0, 0, 5, 0}, {0, 35, 0, 0, 35, 0}, {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1},
    {0, 10, 0, 10, 10, 0}, {5, 7, 7, 5, 7, 7}, {1, 0, 30, 5, 10, 30},
};

// Every cell, row 0 and column 0 included: the listed rating, closed exactly
// where rated, unpowered and unloaded.
template <int Rows, int Columns>
void ExpectGrid(const char* name, const electricsCBType (&grid)[Rows][Columns],
                const uint8_t (&ratings)[Rows - 1][Columns - 1]) {
  // Both dimensions are deduced from the grid, and the ratings parameter must be one smaller each
  // way, so a table of the wrong size does not compile.
  for (int row = 0; row < Rows; ++row) {
    for (int column = 0; column < Columns; ++column) {
      const electricsCBType& cell = grid[row][column];
      // The test on row and column comes first because either one at 0 would index the table at
      // -1. For LeftDC, cell [1][1] takes ratings[0][0], which is 1, while cell [0][5] takes 0.
      const uint8_t rating = row > 0 && column > 0 ? ratings[row - 1][column - 1] : 0;
      SCOPED_TRACE(::testing::Message() << name << "[" << row << "][" << column << "]");
      EXPECT_EQ(cell.rating, rating);
      // A zero rating marks a position without a rated breaker and must start open: LeftDC[1][2]
      // has rating 0 and closed 0, LeftDC[1][1] has rating 1 and closed 1.
      EXPECT_EQ(cell.closed, rating != 0 ? 1 : 0);
      EXPECT_EQ(cell.powered, 0);
      EXPECT_EQ(cell.load, 0);
    }
  }
}

}  // namespace

TEST(ElectricalBreakerGrids, FreshBlockHoldsTheDefaultRatingsWithRatedBreakersClosed) {
  CProp reg;
  ElectricalSystemData* d = GetElectricalSystemData(&reg);
  ASSERT_NE(d, nullptr);
  const electricsCBsType& cb = d->CBs;
  EXPECT_EQ(cb.Initialised, 1);
  ExpectGrid("LeftDC", cb.LeftDC, kLeftDC);
  ExpectGrid("RightDC", cb.RightDC, kRightDC);
  ExpectGrid("Avionics", cb.Avionics, kAvionics);
  ExpectGrid("ACVAR_a", cb.ACVAR_a, kACVAR);
  ExpectGrid("ACVAR_b", cb.ACVAR_b, kACVAR);
  ExpectGrid("ACVAR_c", cb.ACVAR_c, kACVAR);
  // These three are single breakers outside the grids, so their rating of 60 is checked here
  // instead of through a table.
  for (const electricsCBType* rccb : {&cb.RCCB_a, &cb.RCCB_b, &cb.RCCB_c}) {
    EXPECT_EQ(rccb->rating, 60);
    EXPECT_EQ(rccb->closed, 1);
    EXPECT_EQ(rccb->powered, 0);
    EXPECT_EQ(rccb->load, 0);
  }

  // Packed fields are copied into plain values before gtest takes references.
  const double load_scale = cb.load_scale;
  // Exact equality is meant here: the stored double must be the result of this very division. The
  // next check compares it with the written-out decimal, within gtest's tolerance for doubles.
  EXPECT_EQ(load_scale, 1.0 / 25500.0);
  EXPECT_DOUBLE_EQ(load_scale, 3.9215686274509805e-05);
  const int32_t signatures[] = {cb.signature_LeftDC, cb.signature_RightDC, cb.signature_Avionics,
                                cb.signature_AC};
  for (int32_t signature : signatures) EXPECT_EQ(signature, 0);
  const electricsCBsType& v = cb;
  // All seventeen bus sums are copied, RightBatteryBus_g included, although that one has no row of
  // its own in the breaker descriptor list.
  const double sums[] = {v.LeftBatteryBus_g,   v.RightBatteryBus_g,   v.SbyBatteryBus_g, v.AuxBatteryBus_g,
                         v.MainBatteryBus_g,   v.LeftEssentialBus_g,  v.RightEssentialBus_g,
                         v.LeftMainBus_g,      v.RightMainBus_g,      v.LeftSecondaryBus_g,
                         v.RightSecondaryBus_g, v.Left_ACBus_A_g,     v.Left_ACBus_B_g,  v.Left_ACBus_C_g,
                         v.Right_ACBus_A_g,    v.Right_ACBus_B_g,     v.Right_ACBus_C_g};
  for (double sum : sums) EXPECT_EQ(sum, 0.0);
  ReleaseElectricalSystemData(&reg);
}
