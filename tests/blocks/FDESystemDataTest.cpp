/*
 * Tests the FDE data block in three situations: built without settings, built from settings lines,
 * and built while its descriptor table cannot be installed. Settings go into the states block of
 * the same registry before the FDE block is requested, as its factors are taken over only at
 * creation. There is no fixture here, so each test owns its registry, releases its blocks itself
 * and then checks that the count is back to zero.
 */
#include "blocks/FDESystemData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "tests/support/BlockTestSupport.h"
#include "tests/support/IcpTableCheck.h"
#include "tests/support/LogCapture.h"

namespace {

// The 32 rows are in id order, not in offset order. The large records lie back to back from the
// start of the block: two positions of 168 bytes, two engine records of 112 from 336,
// flightInstrumentData from 560 and environmentalData from 648. WDA_rad at 624 is a field 64 bytes
// into flightInstrumentData, so its row overlaps that of the record.
const std::vector<ExpectedIcp> kFDEDescriptors = {
    {0x2000, "fdeData_->position", "struct FDESystemPositionType", 168, 0, 0x0400, 0, 0},
    {0x2001, "fdeData_->position_loopback", "struct FDESystemPositionType", 168, 0, 0x0000, 0, 168},
    {0x2002, "fdeData_->reportedAGL_m", "double", 8, 0, 0x0400, 0, 790},
    {0x2003, "fdeData_->commendReposition", "unsigned char", 1, 0, 0x0400, 0, 831},
    {0x2004, "fdeData_->commendReposition_confirmation", "unsigned char", 1, 0, 0x0400, 0, 832},
    {0x2005, "fdeData_->vision_GS", "double", 8, 0, 0x0400, 0, 798},
    {0x2006, "fdeData_->vision_TS", "double", 8, 0, 0x0400, 0, 806},
    {0x2007, "fdeData_->RealflapsPosition_grad", "double", 8, 8, 0x0000, 0, 871},
    {0x2008, "fdeData_->flightInstrumentData", "struct FDEFlightInstrumentsData", 88, 0, 0x0000, 0, 560},
    {0x2009, "fdeData_->main_RunCyclesControl", "unsigned short", 2, 4, 0x0682, 0, 928},
    {0x200A, "fdeData_->holdPosition", "unsigned char", 1, 4, 0x0283, 0, 833},
    {0x200B, "fdeData_->holdPositionAndOrientation", "unsigned char", 1, 4, 0x0283, 0, 834},
    {0x200C, "fdeData_->holdVelocities", "unsigned char", 1, 4, 0x0283, 0, 835},
    {0x200D, "fdeData_->prop_J [0]", "double", 8, 32, 0x0000, 0, 930},
    {0x200E, "fdeData_->prop_J [1]", "double", 8, 32, 0x0001, 0, 938},
    {0x200F, "fdeData_->prop_Thrust [0]", "double", 8, 32, 0x0002, 0, 946},
    {0x2010, "fdeData_->prop_Thrust [1]", "double", 8, 32, 0x0003, 0, 954},
    {0x2011, "fdeData_->engine_Params [0]", "struct FDEEngineParamsData", 112, 32, 0x0100, 0, 336},
    {0x2012, "fdeData_->engine_Params [1]", "struct FDEEngineParamsData", 112, 32, 0x0100, 0, 448},
    {0x2013, "fdeData_->prop_Beta_dgr [0]", "double", 8, 32, 0x0002, 0, 962},
    {0x2014, "fdeData_->prop_Beta_dgr [1]", "double", 8, 32, 0x0002, 0, 970},
    {0x2015, "fdeData_->ForceZeroElevation_FSI", "unsigned char", 1, 32, 0x0680, 0, 978},
    {0x2016, "fdeData_->flightInstrumentData.WDA_rad", "double", 8, 32, 0x0683, 0, 624},
    {0x2017, "fdeData_->transportDelayTestRequested", "unsigned char", 1, 32, 0x0683, 0, 980},
    {0x2018, "fdeData_->transportDelayTimeMs", "double", 8, 32, 0x0683, 0, 981},
    {0x2019, "fdeData_->solar_zenith_angle_rad", "double", 8, 64, 0x0080, 0, 989},
    {0x201A, "fdeData_->solar_azimuth_angle_rad", "double", 8, 64, 0x0081, 0, 997},
    {0x201B, "fdeData_->environmentalData", "struct FDEEnvironmentalData", 86, 64, 0x0083, 0, 648},
    {0x201C, "fdeData_->GS", "double", 8, 8, 0x0583, 0, 883},
    {0x201D, "fdeData_->FSI_apply_pushback_speed_active", "unsigned char", 1, 64, 0x0680, 0, 1115},
    {0x201E, "fdeData_->FSI_apply_pushback_speed", "double", 8, 64, 0x0681, 0, 1107},
    {0x201F, "fdeData_->pilot_acceleration_Z", "double", 8, 64, 0x0581, 0, 1132},
};

// Call this before GetFDESystemData, or the lines come too late. A failed ASSERT returns from this
// helper only, so the test itself would carry on.
void FillSettings(CProp& reg, const std::vector<std::string>& lines) {
  StatesSystemData* states = GetStatesSystemData(&reg);
  ASSERT_NE(states, nullptr);
  std::string section;
  for (const std::string& line : lines) states->settings.ParseLine(line, section);
}

}  // namespace

TEST(FDESystemData, IsCreatedOnceWithItsDescriptorsAndDefaults) {
  CProp reg;
  FDESystemData* d = GetFDESystemData(&reg);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetFDESystemData(&reg), d);
  // The block and its embedded header have a key each.
  EXPECT_EQ(reg.count(), 2);
  EXPECT_EQ(reg.getObject("FDE System data"), d);
  EXPECT_EQ(reg.getObject("ICP FDE System"), &d->header);
  ExpectIcpTable(d->header, d, sizeof *d, kFDEDescriptors);
  // The header has no row in kFDEDescriptors, so its place in the layout is pinned separately.
  EXPECT_EQ(reinterpret_cast<const char*>(&d->header) - reinterpret_cast<const char*>(d), 845);

  // A fresh block asks for a reposition; without a settings table the factors
  // take their defaults. Multi-byte fields are copied out ({}) before the
  // checks bind them to references, as most sit unaligned in the packed block.
  EXPECT_EQ(d->commendReposition, 2);
  EXPECT_EQ(double{d->elevatorEffectiveness}, 1.0);
  EXPECT_EQ(double{d->aileronsEffectiveness}, 1.0);
  EXPECT_EQ(double{d->ruddersEffectiveness}, 1.0);
  EXPECT_EQ(double{d->pedalsSteeringEffectiveness}, 1.0);
  EXPECT_EQ(double{d->yawDueToPropwash}, 1.0);
  EXPECT_EQ(double{d->turbulenceFactor}, 1.0);
  EXPECT_EQ(double{d->autoRudderFactor}, 0.5);
  EXPECT_EQ(d->zeroElevationRequest, 0);
  EXPECT_EQ(double{d->visionEyepointOffset}, 0.0);
  EXPECT_EQ(uint32_t{d->flightModel}, 0u);

  ReleaseFDESystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
  ReleaseFDESystemData(&reg);  // a second release finds nothing to free
}

TEST(FDESystemData, ReadsTheFlightControlFactorsOnceFromTheSettings) {
  CProp reg;
  // AILERONS_EFFECTIVENESS is given under [OTHER] and must be ignored, while the four keys under
  // [FLIGHTCONTROLS] count. The first line has blanks around its equals sign, which must not
  // become part of the key or the value.
  FillSettings(reg, {"[FLIGHTCONTROLS]", "ELEVATOR_EFFECTIVENESS = 0.8", "RUDDERS_EFFECTIVENESS=1.25",
                     "TURBULENCE_FACTOR=0", "AUTO_RUDDER_FACTOR=0.75", "[OTHER]", "AILERONS_EFFECTIVENESS=3"});
  FDESystemData* d = GetFDESystemData(&reg);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(reg.count(), 4);
  EXPECT_EQ(double{d->elevatorEffectiveness}, 0.8);
  EXPECT_EQ(double{d->aileronsEffectiveness}, 1.0);  // only its own section counts
  EXPECT_EQ(double{d->ruddersEffectiveness}, 1.25);
  EXPECT_EQ(double{d->pedalsSteeringEffectiveness}, 1.0);
  EXPECT_EQ(double{d->yawDueToPropwash}, 1.0);
  EXPECT_EQ(double{d->turbulenceFactor}, 0.0);  // a present zero is a value, not a missing key
  EXPECT_EQ(double{d->autoRudderFactor}, 0.75);

  // Settings read later do not reach an existing block.
  std::string section = "FLIGHTCONTROLS";
  // The section name is passed in directly, so this key belongs to FLIGHTCONTROLS and would give
  // 2.0 if the settings were read again.
  GetStatesSystemData(&reg)->settings.ParseLine("YAW_DUE_TO_PROPWASH=2", section);
  EXPECT_EQ(GetFDESystemData(&reg), d);
  EXPECT_EQ(double{d->yawDueToPropwash}, 1.0);

  ReleaseFDESystemData(&reg);
  ReleaseStatesSystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}

// Losing the descriptor table must not cost the caller the block: the failure is logged, the
// header stays empty, and the defaults and both registry keys are still in place.
TEST(FDESystemData, AFailedTableIsLoggedAndLeavesAUsableBlockWithoutTable) {
  CProp reg;
  // Has to exist before the block is requested, because the message is written during creation.
  LogCapture log;
  FDESystemData* d = nullptr;
  {
    // The shortage lasts only until the inner scope closes, so it covers the creation and not the
    // checks or the release.
    DescriptorHandleShortage shortage;  // the builder cannot install its table
    d = GetFDESystemData(&reg);
  }

  ASSERT_NE(d, nullptr);
  // The size in the message is hexadecimal: 32 * 23 = 736, which is 2e0.
  EXPECT_TRUE(log.Contains("FdeSystem: could not dedicate memory to ICP 2e0")) << "32 entries of 23 bytes";
  // With a count of 0 and no table, Find has to give null even for 0x2000, the first id of the
  // normal table.
  EXPECT_EQ(int32_t{d->header.count}, 0);
  EXPECT_EQ(d->header.Table(), nullptr);
  EXPECT_EQ(d->header.Find(0x2000), nullptr);
  EXPECT_EQ(d->commendReposition, 2);
  EXPECT_EQ(double{d->autoRudderFactor}, 0.5);
  EXPECT_EQ(reg.getObject("ICP FDE System"), &d->header);
  // The block without a table is kept and handed out again, not replaced by a new one.
  EXPECT_EQ(GetFDESystemData(&reg), d);

  // The release has to work for a header that never received a table.
  ReleaseFDESystemData(&reg);
  EXPECT_EQ(reg.count(), 0);
}
