/*
 * Checks creation, descriptor table and release of the shared-cockpit block. Its builder writes
 * only the descriptor header, so the test expects the rest of the block to be zero straight after
 * the fetch.
 */
#include "blocks/SharedCockpitSystemData.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/CProp.h"
#include "tests/support/BlockTestSupport.h"
#include "tests/support/IcpTableCheck.h"

namespace {

// From SCPosition on, the described fields leave no gap: 6 + 66 = 72, 72 + 2 = 74, and so on up to
// the last time stamp, which ends at 275 + 4 = 279. Growing one of these types shifts the offset
// of every field stored after it. Table order differs from storage order: the time stamps at 263
// to 275 come before masterEnv at 149, and xml_vars_data at 172 is listed last. The two fmsQueue
// rows are equal in size and rate but differ in their flags.
const std::vector<ExpectedIcp> kSharedCockpitDescriptors = {
    {0x2400, "SharedCockpit_->otherSideFCSStatusTransmit", "unsigned char", 1, 8, 0x0C80, 0, 0},
    {0x2401, "SharedCockpit_->otherSideENGStatusTransmit", "unsigned char", 1, 8, 0x0C80, 0, 1},
    {0x2402, "SharedCockpit_->SCPosition", "struct StateSystemSCPositionType", 66, 1, 0x0C81, 0, 6},
    {0x2403, "SharedCockpit_->SCPositionhash_", "unsigned short", 2, 1, 0x0C81, 0, 72},
    {0x2404, "SharedCockpit_->SCSecondary", "struct StateSystemSCSecondaryType", 28, 4, 0x0C82, 0, 74},
    {0x2405, "SharedCockpit_->SCCBdata", "struct SCCBDataType", 5, 4, 0x0C81, 0, 102},
    {0x2406, "SharedCockpit_->SCFCS", "struct StateSystemSCFCSMasterType", 24, 4, 0x0C83, 0, 107},
    {0x2407, "SharedCockpit_->SCSlave", "struct StateSystemSCFCSSlaveType", 8, 4, 0x0C80, 0, 131},
    {0x2408, "SharedCockpit_->SCPower", "struct StateSystemMasterPowerType", 10, 8, 0x0C81, 0, 139},
    {0x2409, "SharedCockpit_->FCSmasterQualityTimeStamp", "unsigned int", 4, 1, 0x0C80, 0, 263},
    {0x240A, "SharedCockpit_->FCSmasterQualityTimeStampReturn", "unsigned int", 4, 1, 0x0C80, 0, 267},
    {0x240B, "SharedCockpit_->FCSslaveQualityTimeStamp", "unsigned int", 4, 1, 0x0C80, 0, 271},
    {0x240C, "SharedCockpit_->FCSslaveQualityTimeStampReturn", "unsigned int", 4, 1, 0x0C80, 0, 275},
    {0x240D, "SharedCockpit_->masterEnv", "struct StateSystemSCFCSMasterEnvironmentType", 22, 32, 0x0C83, 0, 149},
    {0x240E, "SharedCockpit_->doorStatus", "unsigned char", 1, 32, 0x0C80, 0, 171},
    {0x240F, "SharedCockpit_->fmsQueue [0]", "struct fmsQueueDataType", 34, 2, 0x2C00, 0, 195},
    {0x2410, "SharedCockpit_->fmsQueue [1]", "struct fmsQueueDataType", 34, 2, 0x2C02, 0, 229},
    {0x2411, "SharedCockpit_->xml_vars_data", "unsigned char [23]", 23, 32, 0x0C83, 0, 172},
};

}  // namespace

TEST(SharedCockpitSystemData, IsCreatedOnceWithItsDescriptorsAndNoDefaults) {
  CProp reg;
  SharedCockpitSystemData* d = GetSharedCockpitSystemData(&reg);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetSharedCockpitSystemData(&reg), d);
  // The second fetch above must not add entries, so the count stays at the block plus its header.
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("SharedCockpit System data"), d);
  EXPECT_EQ(reg.getObject("ICP SharedCockpit System"), &d->header);
  ExpectIcpTable(d->header, d, sizeof *d, kSharedCockpitDescriptors);
  // SCPower's two 255 bytes are the shared-cockpit system's, not the builder's.
  ExpectZeroOutside(d, sizeof *d, {RANGE_OF(d->header)});

  ReleaseSharedCockpitSystemData(&reg);
  // Zero shows that the release dropped the header's entry together with the block's.
  EXPECT_EQ(reg.count(), 0);
}
