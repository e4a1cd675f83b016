/*
 * Checks the air-data block that GetAirdataSystemData creates: its descriptor table, a preset
 * barometric correction of 1013.0 in both ADC records, each record's number in its last byte, and
 * zeros elsewhere. The first test compares a fresh block with these values; the second changes one
 * correction and calls the getter again, which must hand back the same block with the change
 * intact.
 */
#include "blocks/AirdataSystemData.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/CProp.h"
#include "tests/support/BlockTestSupport.h"
#include "tests/support/IcpTableCheck.h"

namespace {

// ADC[0] starts at 0 and ADC[1] at 137; within a record sensors is at 2,
// outputs at 43 (altitude +24, IAS +40, TAS +48, barometric_correction +16),
// PowerAvailable at 125 and ext_failed at 126.
const std::vector<ExpectedIcp> kAirdataDescriptors = {
    {0x5000, "airData_->ADC[0].controls.barometricCorrectionRotaryDelta", "signed char", 1, 4, 0x0008, 0, 0},
    {0x5001, "airData_->ADC[0].controls.barometricCorrectionSTDPush", "unsigned char", 1, 4, 0x0008, 0, 1},
    {0x5002, "airData_->ADC[0].sensors", "struct airdataDataSensorsType", 41, 4, 0x0001, 0, 2},
    {0x5003, "airData_->ADC[0].outputs", "struct airdataDataOutputType", 77, 4, 0x0002, 0, 43},
    {0x5004, "airData_->ADC[0].PowerAvailable", "unsigned char", 1, 4, 0x0003, 0, 125},
    {0x5005, "airData_->ADC[1].controls.barometricCorrectionRotaryDelta", "signed char", 1, 4, 0x0008, 0, 137},
    {0x5006, "airData_->ADC[1].controls.barometricCorrectionSTDPush", "unsigned char", 1, 4, 0x0008, 0, 138},
    {0x5007, "airData_->ADC[1].sensors", "struct airdataDataSensorsType", 41, 4, 0x0001, 0, 139},
    {0x5008, "airData_->ADC[1].outputs", "struct airdataDataOutputType", 77, 4, 0x0002, 0, 180},
    {0x5009, "airData_->ADC[1].PowerAvailable", "unsigned char", 1, 4, 0x0003, 0, 262},
    {0x500A, "airData_->controls_pitotStaticIsolationValveSwitch", "unsigned char", 1, 4, 0x0008, 0, 274},
    {0x500B, "airData_->output_pitotStaticIsolationValveLightNorm", "unsigned char", 1, 4, 0x0011, 0, 276},
    {0x500C, "airData_->output_pitotStaticIsolationValveLightIsol", "unsigned char", 1, 4, 0x0012, 0, 277},
    {0x500D, "airData_->controls_Operational_Test_Switch", "unsigned char", 1, 32, 0x0008, 0, 275},
    {0x500E, "airData_->output_WarningTone", "unsigned char", 1, 4, 0x0001, 0, 278},
    {0x500F, "airData_->ADC[0].outputs.altitude", "double", 8, 32, 0x0000, 0, 67},
    {0x5010, "airData_->ADC[0].outputs.IAS", "double", 8, 32, 0x0001, 0, 83},
    {0x5011, "airData_->ADC[0].outputs.TAS", "double", 8, 32, 0x0002, 0, 91},
    {0x5012, "airData_->ADC[0].ext_failed", "unsigned char", 1, 32, 0x1202, 0, 126},
    {0x5013, "airData_->ADC[1].ext_failed", "unsigned char", 1, 32, 0x1202, 0, 263},
    {0x5014, "airData_->ADC[0].outputs.barometric_correction", "double", 8, 32, 0x0881, 0, 59},
    {0x5015, "airData_->ADC[1].outputs.barometric_correction", "double", 8, 32, 0x0883, 0, 196},
};

}  // namespace

TEST(AirdataSystemData, IsCreatedOnceWithStandardPressureOnBothSides) {
  CProp reg;
  AirdataSystemData* d = GetAirdataSystemData(&reg);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetAirdataSystemData(&reg), d);
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("Airdata System data"), d);
  EXPECT_EQ(reg.getObject("ICP Airdata System"), &d->header);
  // Rows for ADC[1] sit 137 bytes after their ADC[0] twins, such as barometric_correction at 43 +
  // 16 = 59 and 137 + 59 = 196; the rows outside the two records start at 2 * 137 = 274.
  ExpectIcpTable(d->header, d, sizeof *d, kAirdataDescriptors);

  // The displays read a setting before the air-data system has run, and the
  // last byte of each computer record is that computer's number.
  const auto* bytes = reinterpret_cast<const unsigned char*>(d);
  for (int side = 0; side < 2; ++side) {
    EXPECT_EQ(+d->ADC[side].outputs.barometric_correction, 1013.0);
    // Reads byte 136 for side 0 and 137 + 136 = 273 for side 1 through raw bytes, so the check
    // fixes the position of the number as well as its value.
    EXPECT_EQ(bytes[137 * side + 136], side);
  }
  // Of the two side indexes just ADC[1]'s needs an exemption, since ADC[0]'s is 0 and passes as a
  // zero byte. A new non-zero default has to be added to this list or the check fails.
  ExpectZeroOutside(d, sizeof *d,
                    {RANGE_OF(d->header), RANGE_OF(d->ADC[0].outputs.barometric_correction),
                     RANGE_OF(d->ADC[1].outputs.barometric_correction), RANGE_OF(d->ADC[1].sideIndex)});

  ReleaseAirdataSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}

TEST(AirdataSystemData, ASecondCallKeepsTheSettingsAlreadyMade) {
  CProp reg;
  AirdataSystemData* d = GetAirdataSystemData(&reg);
  ASSERT_NE(d, nullptr);
  // Any value other than the preset 1013.0 would do: a getter that applied its defaults again
  // would put 1013.0 back and fail the comparison below.
  d->ADC[0].outputs.barometric_correction = 998.0;
  EXPECT_EQ(GetAirdataSystemData(&reg), d);
  EXPECT_EQ(+d->ADC[0].outputs.barometric_correction, 998.0);
  ReleaseAirdataSystemData(&reg);
}
