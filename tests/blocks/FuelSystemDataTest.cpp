/*
 * Checks the fuel data block that GetFuelSystemData builds inside a CProp registry. One call must
 * register two names, the block and the descriptor header embedded in it, and a second call must
 * return the same pointer. The expected descriptor rows, the two side bytes and a sweep for zeros
 * then pin down the content, and one release must empty the registry again.
 */
#include "blocks/FuelSystemData.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/CProp.h"
#include "tests/support/BlockTestSupport.h"
#include "tests/support/IcpTableCheck.h"

namespace {

// The last column is the byte offset in the block and the fourth the size in bytes. The records
// are packed: systems[1] starts right after the 27 bytes of systems[0], so its temperature is at
// 27 + 2 = 29, and fuel_to_transfer is a double at the odd offset 57. Whole-struct rows overlap
// the rows of their own fields.
const std::vector<ExpectedIcp> kFuelDescriptors = {
    {0x6000, "Fuel_->systems[0].AuxFuelPumpButton", "unsigned char", 1, 64, 0x0009, 0, 19},
    {0x6001, "Fuel_->systems[1].AuxFuelPumpButton", "unsigned char", 1, 64, 0x000B, 0, 46},
    {0x6002, "Fuel_->fuelTransferSwitch", "unsigned char", 1, 64, 0x000B, 0, 54},
    {0x6003, "Fuel_->FuelPanelOpenSwitch", "unsigned char", 1, 64, 0x000B, 0, 55},
    {0x6004, "Fuel_->systems[0].AuxFuelPumpOperating", "unsigned char", 1, 32, 0x0010, 0, 16},
    {0x6005, "Fuel_->systems[1].AuxFuelPumpOperating", "unsigned char", 1, 32, 0x0010, 0, 43},
    {0x6006, "Fuel_->systems[0].FireShutoffValveOpenLight", "unsigned char", 1, 64, 0x0010, 0, 24},
    {0x6007, "Fuel_->systems[0].FireShutoffValveClosedLight", "unsigned char", 1, 64, 0x0010, 0, 25},
    {0x6008, "Fuel_->systems[1].FireShutoffValveOpenLight", "unsigned char", 1, 64, 0x0012, 0, 51},
    {0x6009, "Fuel_->systems[1].FireShutoffValveClosedLight", "unsigned char", 1, 64, 0x0012, 0, 52},
    {0x600A, "Fuel_->systems[0].AuxFuelPumplight", "unsigned char", 1, 4, 0x0010, 0, 22},
    {0x600B, "Fuel_->systems[1].AuxFuelPumplight", "unsigned char", 1, 4, 0x0010, 0, 49},
    {0x600C, "Fuel_->fuel_disbalance", "unsigned char", 1, 64, 0x0000, 0, 56},
    {0x600D, "Fuel_->fuel_to_transfer", "double", 8, 64, 0x0000, 0, 57},
    {0x600E, "Fuel_->systems[0]", "struct FUELSysType", 27, 32, 0x0001, 0, 0},
    {0x600F, "Fuel_->systems[1]", "struct FUELSysType", 27, 32, 0x0003, 0, 27},
    {0x6010, "Fuel_->systems[0].FuelTankTemperature", "int", 4, 64, 0x0581, 0, 2},
    {0x6011, "Fuel_->systems[1].FuelTankTemperature", "int", 4, 64, 0x0582, 0, 29},
    {0x6012, "Fuel_->systems[0].FuelQuantity_Kgs", "double", 8, 64, 0x0581, 0, 6},
    {0x6013, "Fuel_->systems[1].FuelQuantity_Kgs", "double", 8, 64, 0x0582, 0, 33},
};

}  // namespace

TEST(FuelSystemData, IsCreatedOnceWithItsDescriptorsAndDefaults) {
  CProp reg;
  FuelSystemData* d = GetFuelSystemData(&reg);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetFuelSystemData(&reg), d);
  // Still two after the second call: the block and its header, which is a pointer into the block
  // and not an object of its own.
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("Fuel System data"), d);
  EXPECT_EQ(reg.getObject("ICP Fuel System"), &d->header);
  // This and the checks below run after the second call, so they would also show a repeat call
  // that altered the block.
  ExpectIcpTable(d->header, d, sizeof *d, kFuelDescriptors);
  EXPECT_EQ(d->systems[0].side, 0);
  EXPECT_EQ(d->systems[1].side, 1);

  // Apart from the descriptor header and the right side byte, every byte starts at zero.
  ExpectZeroOutside(d, sizeof *d, {RANGE_OF(d->header), RANGE_OF(d->systems[1].side)});

  ReleaseFuelSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}
