/*
 * Checks the maintenance counters block: one creation registers the block and its embedded header,
 * a second call returns the same block, the descriptor table matches the expected rows, and a
 * release empties the registry. The zero check matters beyond tidiness, because zero counters
 * carry a meaning for the maintenance system.
 */
#include "blocks/MaintenanceSystemData.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/CProp.h"
#include "tests/blocks/AvionicsBlockTestSupport.h"
#include "tests/support/IcpTableCheck.h"

namespace {

// Operating hours (bytes 8..15) have no descriptor.
const std::vector<ExpectedIcp> kMaintenanceDescriptors = {
    {0xF200, "Maintenance_->times_.flightHours", "double", 8, 64, 0x8480, 0, 0},
    {0xF201, "Maintenance_->times_.engineHours[0]", "double", 8, 64, 0x8481, 0, 16},
    {0xF202, "Maintenance_->times_.engineHours[1]", "double", 8, 64, 0x8481, 0, 24},
    {0xF203, "Maintenance_->times_.brakesHours[0]", "double", 8, 64, 0x8482, 0, 32},
    {0xF204, "Maintenance_->times_.brakesHours[1]", "double", 8, 64, 0x8482, 0, 40},
    {0xF205, "Maintenance_->times_.landings", "unsigned int", 4, 64, 0x8483, 0, 48},
};

}  // namespace

TEST(MaintenanceSystemData, IsCreatedOnceWithItsDescriptorsAndZeroCounters) {
  CProp reg;
  MaintenanceSystemData* d = GetMaintenanceSystemData(&reg);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetMaintenanceSystemData(&reg), d);
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("Maintenance System data"), d);
  EXPECT_EQ(reg.getObject("ICP Maintenance System"), &d->header);
  // The rows cover bytes 0 to 7 and 16 to 51. The operating hours between them are reached by the
  // zero check alone.
  ExpectIcpTable(d->header, d, sizeof *d, kMaintenanceDescriptors);

  // All zero counters are what the maintenance system takes for a new livery.
  ExpectZeroExcept(d, sizeof *d, {{offsetof(MaintenanceSystemData, header), sizeof(IcpTableHeader)}});

  ReleaseMaintenanceSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}
