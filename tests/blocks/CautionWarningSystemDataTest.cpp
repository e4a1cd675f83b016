/*
 * Checks the caution and warning block in two ways. The first test builds it through a registry
 * and compares its descriptors with a handwritten list, then requires zeros everywhere outside the
 * header. The second needs no registry: it writes lights by index into a bare input record and
 * reads them back through the named fields.
 */
#include "blocks/CautionWarningSystemData.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/CProp.h"
#include "tests/support/BlockTestSupport.h"
#include "tests/support/IcpTableCheck.h"

namespace {

// outs_ at 0, ins_ at 104 (light i at 104 + i), the reset buttons at 300/301.
const std::vector<ExpectedIcp> kCautionWarningDescriptors = {
    {0xB000, "CautionWarning_->ins_", "struct CautionWarning_InputsDataType", 98, 16, 0x0000, 0, 104},
    {0xB001, "CautionWarning_->outs_", "struct CautionWarning_OutputsDataType", 104, 0, 0x0002, 0, 0},
    {0xB002, "CautionWarning_->controls_.master_caution_reset_button", "unsigned char", 1, 4, 0x0008, 0, 300},
    {0xB003, "CautionWarning_->controls_.master_warning_reset_button", "unsigned char", 1, 4, 0x000A, 0, 301},
    {0xB004, "CautionWarning_->outs_.master_caution_light_blinking", "unsigned char", 1, 0, 0x0011, 0, 100},
    {0xB005, "CautionWarning_->outs_.master_warning_light_blinking", "unsigned char", 1, 0, 0x0013, 0, 101},
    {0xB006, "CautionWarning_->ins_.CL_N1_ENG_OIL_PRESS", "unsigned char", 1, 64, 0x8001, 0, 194},
    {0xB007, "CautionWarning_->ins_.CL_N2_ENG_OIL_PRESS", "unsigned char", 1, 64, 0x8003, 0, 197},
};

}  // namespace

TEST(CautionWarningSystemData, IsCreatedOnceWithItsDescriptorsAndNoDefaults) {
  CProp reg;
  CautionWarningSystemData* d = GetCautionWarningSystemData(&reg);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetCautionWarningSystemData(&reg), d);
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("CautionWarning System data"), d);
  EXPECT_EQ(reg.getObject("ICP CautionWarning System"), &d->header);
  ExpectIcpTable(d->header, d, sizeof *d, kCautionWarningDescriptors);
  // The block has no defaults, so the header is the only range left out; a builder that starts
  // setting a field needs that field added here.
  ExpectZeroOutside(d, sizeof *d, {RANGE_OF(d->header)});

  ReleaseCautionWarningSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}

// Light i is byte i of the inputs, which ties these indices to the table above: 104 + 90 = 194 and
// 104 + 93 = 197 are the offsets listed for the N1 and N2 conditions.
TEST(CautionWarningSystemData, LightIndicesReachTheNamedOilPressureConditions) {
  CautionWarning_InputsDataType ins{};
  ins.Light(90) = 1;
  ins.Light(93) = 2;
  // Index 97 is the last of the 98 input bytes and falls at 94 + 3, the fourth entry of
  // conditions_94_97.
  ins.Light(97) = 3;
  EXPECT_EQ(ins.CL_N1_ENG_OIL_PRESS, 1);
  EXPECT_EQ(ins.CL_N2_ENG_OIL_PRESS, 2);
  EXPECT_EQ(ins.conditions_94_97[3], 3);
  EXPECT_EQ(ins.Light(0), 0);
}
