#include "systems/ElectricalBreakers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "blocks/ElectricalSystemData.h"
#include "framework/CProp.h"
#include "tests/support/BlockCleanup.h"

namespace {

// Packed block fields are compared through a copy (unary +): gtest's
// comparisons take references, which a packed field cannot give.

using Grid = electricsCBType;

// A freshly created block: default ratings, every rated breaker in, nothing
// powered, every element at 0 V.
class ElectricalBreakersTest : public ::testing::Test {
 protected:
  void SetUp() override { d = GetElectricalSystemData(&registry); }
  void TearDown() override { ReleaseAllBlocks(registry); }

  CProp registry;
  ElectricalSystemData* d = nullptr;
};

// Which bus feeds a few cells of every region of the grids.
TEST_F(ElectricalBreakersTest, EachCellIsPoweredByTheBusBehindIt) {
  electricTypeOutputs& o = d->out;
  electricsCBsType& cb = d->CBs;
  struct Row {
    const char* note;
    ElectricalElement* bus;
    double volts;
    const Grid* cell;
    bool powered;
  };
  const Row rows[] = {
      {"left main feeds LeftDC columns 1..5", &o.LeftMainBus, 28, &cb.LeftDC[1][1], true},
      {"left main does not feed the essential block", &o.LeftMainBus, 28, &cb.LeftDC[1][6], false},
      {"left essential feeds LeftDC columns 6..12", &o.LeftEssentialBus, 28, &cb.LeftDC[9][10], true},
      {"left secondary feeds LeftDC columns 13..17", &o.LeftSecondaryBus, 28, &cb.LeftDC[4][17], true},
      {"left battery bus feeds the top corner of the essential block", &o.LeftBatteryBus, 28, &cb.LeftDC[2][9], true},
      {"left battery bus stops at row 2", &o.LeftBatteryBus, 28, &cb.LeftDC[3][9], false},
      {"right secondary feeds RightDC columns 1..4", &o.RightSecondaryBus, 28, &cb.RightDC[5][1], true},
      {"right main feeds RightDC columns 13..17", &o.RightMainBus, 28, &cb.RightDC[9][13], true},
      {"right main skips row 7", &o.RightMainBus, 28, &cb.RightDC[7][13], false},
      {"right essential feeds row 7 of the main block", &o.RightEssentialBus, 28, &cb.RightDC[7][14], true},
      {"right essential feeds RightDC columns 5..12", &o.RightEssentialBus, 28, &cb.RightDC[10][12], true},
      {"right battery bus feeds RightDC rows 1..3", &o.RightBatteryBus, 28, &cb.RightDC[3][6], true},
      {"right battery bus leaves [2][12] to the essential bus", &o.RightBatteryBus, 28, &cb.RightDC[2][12], false},
      {"avionics rows 1..3 from the left main bus", &o.LeftMainBus, 28, &cb.Avionics[2][1], true},
      {"avionics rows 4..6 from the right main bus", &o.RightMainBus, 28, &cb.Avionics[4][6], true},
      {"avionics rows 7..9 from the left essential bus", &o.LeftEssentialBus, 28, &cb.Avionics[9][5], true},
      {"avionics rows 10..11 from the right essential bus", &o.RightEssentialBus, 28, &cb.Avionics[11][5], true},
      {"a DC bus at 15 V is not live", &o.LeftMainBus, 15, &cb.LeftDC[1][1], false},
      {"a cell with rating 0 is never powered", &o.acA.LeftACBus, 115, &cb.ACVAR_a[5][1], false},
      {"phase A left bus feeds its column", &o.acA.LeftACBus, 115, &cb.ACVAR_a[6][1], true},
      {"phase B left bus feeds the TRU feeds of all phases", &o.acB.LeftACBus, 115, &cb.ACVAR_c[2][2], true},
      {"phase A left bus does not feed the TRU feeds", &o.acA.LeftACBus, 115, &cb.ACVAR_a[2][2], false},
      {"phase B right bus feeds the right TRU feeds", &o.acB.RightACBus, 115, &cb.ACVAR_a[2][5], true},
      {"an AC bus at 102 V is not live", &o.acB.LeftACBus, 102, &cb.ACVAR_b[2][2], false},
      {"RCCB cells follow K7A", &o.acC.K7a, 115, &cb.RCCB_c, true},
      {"a cell no row names stays unpowered", &o.RightEssentialBus, 28, &cb.RightDC[10][13], false},
  };
  for (const Row& row : rows) {
    for (int i = 0; i < electricTypeOutputs::kElementCount; ++i) ElectricalElementAt(o, i).Voltage = 0;
    row.bus->Voltage = row.volts;
    UpdateBreakerPower(cb, o);
    EXPECT_EQ(row.cell->powered, row.powered ? 1 : 0) << row.note;
  }
}

TEST_F(ElectricalBreakersTest, APulledBreakerOrFeederUnpowersItsCells) {
  electricTypeOutputs& o = d->out;
  electricsCBsType& cb = d->CBs;
  o.LeftMainBus.Voltage = 28;
  cb.LeftDC[3][1].closed = 0;
  UpdateBreakerPower(cb, o);
  EXPECT_EQ(+cb.LeftDC[3][1].powered, 0);
  EXPECT_EQ(+cb.LeftDC[3][2].powered, 1);

  for (int c = 1; c <= 4; ++c) cb.LeftDC[10][c].closed = 0;
  UpdateBreakerPower(cb, o);
  for (int r = 1; r <= 10; ++r)
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(+cb.LeftDC[r][c].powered, 0) << r << "," << c;
}

TEST_F(ElectricalBreakersTest, BusSumsCountLoadsOfPoweredCellsOnly) {
  electricsCBsType& cb = d->CBs;
  cb.LeftDC[1][1] = {10, 1, 1, 255};    // left main: 10 x 255 / 25500 = 0.1
  cb.Avionics[2][1] = {10, 1, 1, 255};  // left main too: 0.1
  cb.LeftDC[1][2] = {10, 1, 0, 255};    // unpowered: counts nothing
  cb.RightDC[2][6] = {20, 1, 1, 51};    // right battery and right essential: 0.04
  cb.ACVAR_b[5][2] = {10, 1, 1, 255};   // left AC phase B: 0.1
  SumBreakerLoads(cb);
  EXPECT_NEAR(cb.LeftMainBus_g, 0.2, 1e-12);
  EXPECT_NEAR(cb.RightBatteryBus_g, 0.04, 1e-12);
  EXPECT_NEAR(cb.RightEssentialBus_g, 0.04, 1e-12);
  EXPECT_NEAR(cb.Left_ACBus_B_g, 0.1, 1e-12);
  EXPECT_EQ(+cb.Left_ACBus_A_g, 0.0);
  EXPECT_EQ(+cb.MainBatteryBus_g, 0.0);
}

TEST_F(ElectricalBreakersTest, EveryClosedOrPoweredChangeChangesItsGridSignature) {
  electricsCBsType& cb = d->CBs;
  ComputeBreakerSignatures(cb);
  // The signature is read by a getter: a member pointer would lose the packing.
  const auto check = [&](auto& grid, auto signature, const char* name) {
    for (size_t r = 1; r < std::size(grid); ++r)
      for (size_t c = 1; c < std::size(grid[0]); ++c)
        for (uint8_t electricsCBType::*byte : {&electricsCBType::closed, &electricsCBType::powered}) {
          const int32_t before = signature();
          grid[r][c].*byte ^= 1;
          ComputeBreakerSignatures(cb);
          EXPECT_NE(signature(), before) << name << "[" << r << "][" << c << "]";
          grid[r][c].*byte ^= 1;
          ComputeBreakerSignatures(cb);
        }
  };
  check(cb.LeftDC, [&] { return +cb.signature_LeftDC; }, "LeftDC");
  check(cb.RightDC, [&] { return +cb.signature_RightDC; }, "RightDC");
  check(cb.Avionics, [&] { return +cb.signature_Avionics; }, "Avionics");
  check(cb.ACVAR_a, [&] { return +cb.signature_AC; }, "ACVAR_a");
  check(cb.ACVAR_c, [&] { return +cb.signature_AC; }, "ACVAR_c");
}

TEST_F(ElectricalBreakersTest, BusWeightsFollowTheSumsWithAFloorAndTheTruDraw) {
  electricTypeOutputs& o = d->out;
  electricsCBsType& cb = d->CBs;
  cb.LeftMainBus_g = 2.0;
  cb.Right_ACBus_B_g = 1.0;
  o.LeftTRU.Load = 1.0;
  cb.ACVAR_a[2][2].powered = 1;
  UpdateBusWeights(*d);
  EXPECT_DOUBLE_EQ(o.LeftMainBus.SourceWeight, 0.1);
  EXPECT_DOUBLE_EQ(o.RightMainBus.SourceWeight, 0.01) << "an unloaded DC bus keeps the floor";
  EXPECT_DOUBLE_EQ(o.acB.RightACBus.SourceWeight, 0.025);
  EXPECT_DOUBLE_EQ(o.acA.LeftACBus.SourceWeight, 0.007 + 0.0005) << "the TRU draws through its powered feed";
  EXPECT_DOUBLE_EQ(o.acB.LeftACBus.SourceWeight, 0.007);
  EXPECT_EQ(+cb.ACVAR_a[2][2].load, 180);
  EXPECT_EQ(+cb.ACVAR_c[2][2].load, 180);

  for (auto [load, expected] : {std::pair{1.42, 255}, {2.0, 255}, {-0.5, 0}, {0.0, 0}}) {
    o.LeftTRU.Load = load;
    UpdateBusWeights(*d);
    EXPECT_EQ(+cb.ACVAR_b[2][2].load, expected) << load;
  }
}

}  // namespace
