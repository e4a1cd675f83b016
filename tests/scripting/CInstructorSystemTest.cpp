/*
 * Drives CInstructorSystem through the blocks of a registry: tests set station inputs in the
 * instructor block, run an update, and check what reached the sound and flight model blocks or was
 * copied back for the station. View switches and volume steps act once when they are set or
 * changed, while the wind is written on every update as long as it is enabled. The view settings
 * must be parsed before the system is constructed, which the fixture takes care of.
 */
#include "scripting/CInstructorSystem.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>

#include "blocks/AirdataSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/SoundSystemData.h"
#include "blocks/StatesSystemData.h"
#include "framework/CProp.h"
#include "tests/support/BlockCleanup.h"

namespace {

class CInstructorSystemTest : public ::testing::Test {
 protected:
  CInstructorSystemTest() {
    std::string section;
    // The section header leads the list and section lives outside the loop, so the four lines
    // after it are read as part of VISION.
    for (const char* line : {"[VISION]", "LeftViewAngle=-30", "LeftViewOffset=-0.25", "RightViewAngle=30",
                             "RightViewOffset=0.5"})
      states_->settings.ParseLine(line, section);
    system_ = std::make_unique<CInstructorSystem>(&registry_);
    instructor_ = system_->block();
  }
  ~CInstructorSystemTest() override {
    system_.reset();
    ReleaseAllBlocks(registry_);
  }

  CProp registry_;
  StatesSystemData* states_ = GetStatesSystemData(&registry_);
  SoundSystemData* sound_ = GetSoundSystemData(&registry_);
  FDESystemData* fde_ = GetFDESystemData(&registry_);
  AirdataSystemData* air_data_ = GetAirdataSystemData(&registry_);
  std::unique_ptr<CInstructorSystem> system_;
  InstructorSystemData* instructor_ = nullptr;
};

TEST_F(CInstructorSystemTest, ConstructionSetsTheStationDefaultsAndTheViewSettings) {
  // The unary plus hands the macro a plain value and not a reference to the block's field;
  // byte-sized fields also print as numbers that way.
  EXPECT_EQ(+instructor_->CloudLayer1_base, 2000);
  EXPECT_EQ(+instructor_->CloudLayer1_top, 10000);
  EXPECT_EQ(+instructor_->CloudLayer2_base, 15000);
  EXPECT_EQ(+instructor_->CloudLayer2_top, 20000);
  EXPECT_EQ(+instructor_->RightViewAngle, 30.0);
  EXPECT_EQ(+instructor_->LeftViewOffset, -0.25);
  EXPECT_EQ(+instructor_->VisionSwitch, 0);
}

TEST_F(CInstructorSystemTest, ViewRequestsAreAppliedOnceAndMarkedHandled) {
  system_->Update();  // the constructor's 0 applies the left view
  EXPECT_EQ(+instructor_->vision_eyepoint_angle, -30.0);
  EXPECT_EQ(+instructor_->vision_eyepoint_offset, -0.25);
  // 255 marks the request as handled, so later updates leave the eyepoint alone until the station
  // writes another view.
  EXPECT_EQ(+instructor_->VisionSwitch, 255);

  instructor_->VisionSwitch = 2;
  system_->Update();
  EXPECT_EQ(+instructor_->vision_eyepoint_angle, 30.0);
  EXPECT_EQ(+instructor_->vision_eyepoint_offset, 0.5);
  EXPECT_EQ(+instructor_->VisionSwitch, 255);

  instructor_->VisionSwitch = 7;  // no such view
  system_->Update();
  // An unknown view keeps the former eyepoint, but it is marked handled as well and is not tried
  // again.
  EXPECT_EQ(+instructor_->vision_eyepoint_angle, 30.0);
  EXPECT_EQ(+instructor_->VisionSwitch, 255);

  instructor_->VisionSwitch = 1;
  system_->Update();
  // View 1 looks straight ahead from the middle; its zeros have no entry among the settings.
  EXPECT_EQ(+instructor_->vision_eyepoint_angle, 0.0);
  EXPECT_EQ(+instructor_->vision_eyepoint_offset, 0.0);
}

TEST_F(CInstructorSystemTest, OnlyAChangedVolumeStepIsWrittenAsTwentyFiveTimesItInOneByte) {
  sound_->globalVolume = 200;  // the sound system's own start volume
  system_->Update();
  EXPECT_EQ(+sound_->globalVolume, 200);  // step 0 at start writes nothing

  instructor_->Volume = 4;
  system_->Update();
  EXPECT_EQ(+sound_->globalVolume, 100);
  // Step 4 gave 4 * 25 = 100. Planting 77 shows that an unchanged step is not written again, so a
  // volume set from elsewhere stays.
  sound_->globalVolume = 77;
  system_->Update();  // the step applied already
  EXPECT_EQ(+sound_->globalVolume, 77);

  instructor_->Volume = 11;
  system_->Update();
  EXPECT_EQ(+sound_->globalVolume, 19);  // 275 in eight bits
}

TEST_F(CInstructorSystemTest, TheInstructorWindReplacesTheFlightModelWindWhileEnabled) {
  fde_->environmentalData.windDirection_dgr = 90.0;
  fde_->environmentalData.windSpeed_kt = 5.0;
  instructor_->WindDirectionDegrees = 270;
  instructor_->WindSpeed = 15;
  system_->Update();
  EXPECT_EQ(+fde_->environmentalData.windDirection_dgr, 90.0);  // not enabled

  instructor_->InstructorWindEnable = 1;
  system_->Update();
  EXPECT_EQ(+fde_->environmentalData.windDirection_dgr, 270.0);
  EXPECT_EQ(+fde_->environmentalData.windSpeed_kt, 15.0);

  instructor_->InstructorWindEnable = 0;
  // With the switch off, the update must not touch the wind any more, so the 8 knots written here
  // have to survive it.
  fde_->environmentalData.windSpeed_kt = 8.0;  // the host's wind again
  system_->Update();
  EXPECT_EQ(+fde_->environmentalData.windSpeed_kt, 8.0);
}

TEST_F(CInstructorSystemTest, TheInstructorWindIsHeldToItsRangeAndItsDirectionFolded) {
  struct Case {
    int32_t direction_dgr, speed_kt;
    double expected_direction_dgr, expected_speed_kt;
    const char* note;
  };
  // Directions are folded into 0 to 359 and speeds held to 0 to 200. 725 less two turns of 360 is
  // 5, and -90 plus one turn is 270. The lowest integer leaves a remainder of -128, and adding 360
  // gives 232; the highest leaves 127. The remainder in C++ keeps the sign of the dividend, which
  // is why negative directions need the extra turn.
  const Case cases[] = {
      {0, 0, 0.0, 0.0, "calm"},
      {359, 200, 359.0, 200.0, "both at their top"},
      {360, 201, 0.0, 200.0, "a full turn; above the strongest wind"},
      {725, 116874836, 5.0, 200.0, "two turns and a bit; millions of knots"},
      {-90, -15, 270.0, 0.0, "negative direction and speed"},
      {INT32_MIN, INT32_MIN, 232.0, 0.0, "lowest integers"},
      {INT32_MAX, INT32_MAX, 127.0, 200.0, "highest integers"},
  };
  instructor_->InstructorWindEnable = 1;
  for (const Case& c : cases) {
    instructor_->WindDirectionDegrees = c.direction_dgr;
    instructor_->WindSpeed = c.speed_kt;
    system_->Update();
    EXPECT_EQ(+fde_->environmentalData.windDirection_dgr, c.expected_direction_dgr) << c.note;
    EXPECT_EQ(+fde_->environmentalData.windSpeed_kt, c.expected_speed_kt) << c.note;
  }
}

TEST_F(CInstructorSystemTest, PositionAndVariationAreCopiedForTheStation) {
  fde_->position.latitude_rad = 0.8;
  fde_->position.longitude_rad = -0.1;
  fde_->position.altitude_m = 1500.0;
  fde_->position.heading_rad = 2.0;
  fde_->flightInstrumentData.EAS_kt = 180.0;
  fde_->flightInstrumentData.TAS_kt = 210.0;
  fde_->flightInstrumentData.magVar_rad = 0.1;
  // The two computers get different altitudes so that the check can tell which one is copied: it
  // is the first, with 4900. EAS and TAS differ above for the same reason.
  air_data_->ADC[0].outputs.altitude = 4900.0;
  air_data_->ADC[1].outputs.altitude = 4800.0;
  system_->Update();
  const fde_position_from_ins_type& p = instructor_->current_position_from_fde;
  EXPECT_EQ(+p.latitude_rad, 0.8);
  EXPECT_EQ(+p.longitude_rad, -0.1);
  EXPECT_EQ(+p.altitude_m, 1500.0);
  EXPECT_EQ(+p.airdataAltitude, 4900.0);
  EXPECT_EQ(+p.heading_rad, 2.0);
  EXPECT_EQ(+p.TAS_kt, 210.0);
  // The variation is converted and not just copied: 0.1 * 180 / pi is about 5.73 degrees. The
  // comparison therefore allows for rounding, while the copied values must match exactly.
  EXPECT_DOUBLE_EQ(+instructor_->variationAtAirplane_dgr, 5.729577951308232);
}

}  // namespace
