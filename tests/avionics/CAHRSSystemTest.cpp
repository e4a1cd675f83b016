#include "avionics/CAHRSSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "blocks/AHRSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/PSEUSystemData.h"
#include "tests/support/AvionicsTestBed.h"

namespace {

constexpr uint8_t kBright = 128;
constexpr double kRadPerDeg = std::numbers::pi / 180.0;
// Either row of a unit powers it.
constexpr const char* kUnitRows[2][2] = {{"electricsData_->CBs.Avionics[9]", "electricsData_->CBs.Avionics[4]"},
                                         {"electricsData_->CBs.Avionics[10]", "electricsData_->CBs.Avionics[3]"}};

// Both units on both breakers, on the ground, heading 90 degrees, both ADCs valid.
class AHRSBed : public ::testing::Test, public AvionicsTestBed<CAHRSSystem> {
 protected:
  AHRSBed() : AvionicsTestBed("CAHRSSystem") {
    for (int n = 0; n < 2; ++n) SetPowered(n, true);
    SetAdvisoryLights(kBright, 0);
    SetOnGround(true);
    Position().heading_rad = 90 * kRadPerDeg;
    Instruments().magHeading_rad = 85 * kRadPerDeg;
  }

  void SetPowered(int n, bool is_powered) {
    SetBreakerPowered(kUnitRows[n][0], 1, is_powered);
    SetBreakerPowered(kUnitRows[n][1], 1, is_powered);
  }
  AHRSUnitType& Unit(int n) { return ahrs->AHRS[n]; }
  bool IsValid(int n) {
    const AHRSOutputsType& o = Unit(n).outputs;
    return o.att_Valid && o.hdg_Valid && o.vSpeed_Valid;
  }
  // Passes until unit n first reads valid, at most limit.
  int PassesUntilValid(int n, int limit) {
    for (int pass = 1; pass <= limit; ++pass) {
      RunPasses(1);
      if (IsValid(n)) return pass;
    }
    return -1;
  }
  // Unit 1 without power until its hold-up ran out, then powered and aligned.
  void PowerUpAndAlign() {
    RunPasses(4000);
    ASSERT_TRUE(IsValid(0));
  }
};

TEST_F(AHRSBed, PowerOnTestAndAlignmentDecideValidityOnTheGroundAndInTheAir) {
  struct Row {
    bool is_on_ground;
    int align_passes;
  };
  for (const Row& r : {Row{true, 7500}, Row{false, 11250}}) {
    SetOnGround(r.is_on_ground);
    SetPowered(0, false);
    RunPasses(255);  // the hold-up from start runs out
    ASSERT_EQ(+Unit(0).powerHoldup, 0);
    ASSERT_EQ(+Unit(0).powerOnTestProgress, 625);
    EXPECT_FALSE(IsValid(0));
    EXPECT_EQ(+Unit(0).outputs.alignIndicator, 0);

    SetPowered(0, true);
    int lit = 0, invalid = 0;
    for (int pass = 1; pass <= r.align_passes + 1000; ++pass) {
      RunPasses(1);
      lit += Unit(0).outputs.alignIndicator == kBright;
      invalid += !IsValid(0);
    }
    // 625 test passes and 2500 of alignment, less the two passes in which
    // the test's last pass starts the alignment and the first count is taken.
    EXPECT_EQ(invalid, 625 + 2500 - 2) << "ground " << r.is_on_ground;
    // lit from the pass that starts the alignment until the count is out
    EXPECT_EQ(lit, r.align_passes - 1) << "ground " << r.is_on_ground;
    EXPECT_TRUE(IsValid(0));
    EXPECT_EQ(+Unit(0).powerHoldup, 59);
  }
}

TEST_F(AHRSBed, AlignSwitchRestartsTheAlignment) {
  PowerUpAndAlign();
  // GIVEN an aligned unit on the ground WHEN align is pressed
  Unit(0).controls.AlignSwitchPressed = 1;
  // invalid for 2499 passes: the pass that restarts the count also takes its first step
  EXPECT_EQ(PassesUntilValid(0, 3000), 2500);
  EXPECT_EQ(+Unit(0).controls.AlignSwitchPressed, 0);
  EXPECT_EQ(+Unit(0).outputs.alignIndicator, kBright);
  EXPECT_TRUE(IsValid(1));  // the other unit is left alone
  // In the air the alignment runs longer but turns valid after the same 2500 passes
  SetOnGround(false);
  Unit(0).controls.AlignSwitchPressed = 1;
  EXPECT_EQ(PassesUntilValid(0, 3000), 2500);
}

TEST_F(AHRSBed, PowerInterruptionInsideTheHoldupChangesNothing) {
  PowerUpAndAlign();
  struct Row {
    int unpowered_passes;
    bool is_restarted;
  };
  for (const Row& r : {Row{58, false}, Row{59, true}}) {
    SetPowered(0, false);
    for (int pass = 1; pass <= r.unpowered_passes; ++pass) {
      RunPasses(1);
      if (pass < 59) {
        EXPECT_TRUE(IsValid(0)) << "pass " << pass;
      }
    }
    EXPECT_EQ(+Unit(0).powerOnTestProgress, r.is_restarted ? 625 : 0);
    EXPECT_EQ(IsValid(0), !r.is_restarted);
    SetPowered(0, true);
    RunPasses(1);
    EXPECT_EQ(IsValid(0), !r.is_restarted) << r.unpowered_passes << " passes without power";
  }
}

TEST_F(AHRSBed, EitherBreakerPowersAUnitAndBothCarryItsLoad) {
  PowerUpAndAlign();
  SetBreakerPowered(kUnitRows[0][0], 1, false);  // unit 1 on its second breaker only
  SetBreakerPowered(kUnitRows[1][1], 1, false);  // unit 2 on its first breaker only
  RunPasses(200);
  EXPECT_TRUE(IsValid(0));
  EXPECT_TRUE(IsValid(1));
  EXPECT_EQ(BreakerLoad(kUnitRows[0][0], 1), 76);
  EXPECT_EQ(BreakerLoad(kUnitRows[0][1], 1), 76);
  EXPECT_EQ(BreakerLoad(kUnitRows[1][0], 1), 63);
  EXPECT_EQ(BreakerLoad(kUnitRows[1][1], 1), 63);
}

TEST_F(AHRSBed, AttitudeRatesAndAccelerationsArePassedOn) {
  PowerUpAndAlign();
  FDESystemPositionType& p = Position();
  p.pitch_rad = -0.1;
  p.bank_rad = 0.2;
  p.phiDot_rps = 0.01;
  p.thetaDot_rps = 0.02;
  p.psiDot_rps = 0.03;
  p.pDot_rps2 = 0.04;
  p.qDot_rps2 = 0.05;
  p.rDot_rps2 = 0.06;
  fde->pilot_acceleration_X = 1.5;
  fde->pilot_acceleration_Y = -0.5;
  fde->pilot_acceleration_Z = 32.0;
  RunPasses(1);
  const AHRSOutputsType& o = Unit(1).outputs;
  EXPECT_EQ(+o.Pitch_rad, -0.1);
  EXPECT_EQ(+o.Bank_rad, 0.2);
  EXPECT_EQ(+o.speed_Roll, 0.01);
  EXPECT_EQ(+o.speed_Pitch, 0.02);
  EXPECT_EQ(+o.speed_Yaw, 0.03);
  EXPECT_EQ(+o.aux[0], 0.04);
  EXPECT_EQ(+o.aux[1], 0.05);
  EXPECT_EQ(+o.aux[2], 0.06);
  EXPECT_EQ(+o.accel_Long, 1.5);
  EXPECT_EQ(+o.accel_Lat, -0.5);
  EXPECT_EQ(+o.accel_Vert, 32.0);
  EXPECT_NEAR(o.THDG_rad, 90 * kRadPerDeg, 1e-12);
  EXPECT_NEAR(o.MHDG_rad, 85 * kRadPerDeg, 1e-12);
  EXPECT_NEAR(ahrs->AHRS_mag_input_from_FS_rad, 85 * kRadPerDeg, 1e-12);
}

TEST_F(AHRSBed, DirectionalGyroSlewsWithEitherSwitchAndHoldsWithBoth) {
  PowerUpAndAlign();
  Unit(0).controls.DGSwitchPressed = 1;
  RunPasses(1);
  ASSERT_EQ(+Unit(0).DG_mode, 1);
  EXPECT_EQ(+Unit(0).controls.DGSwitchPressed, 0);
  EXPECT_EQ(+Unit(0).outputs.DGIndicator, kBright);
  struct Row {
    uint8_t left, right;
    double change_deg;
  };
  for (const Row& r : {Row{0, 1, 1.0}, Row{1, 0, -1.0}, Row{1, 1, 0.0}}) {
    const double before = Unit(0).DGOffset;
    Unit(0).controls.DGSlewLeft_Switch_pressed = r.left;
    Unit(0).controls.DGSlewRight_Switch_pressed = r.right;
    RunPasses(10);
    EXPECT_NEAR((Unit(0).DGOffset - before) / kRadPerDeg, r.change_deg, 1e-9)
        << "left " << int{r.left} << " right " << int{r.right};
  }
  // Unit 2 is still slaved and did not slew
  Unit(1).controls.DGSlewRight_Switch_pressed = 1;
  RunPasses(10);
  EXPECT_EQ(+Unit(1).DGOffset, 0.0);
  EXPECT_EQ(+Unit(1).outputs.DGIndicator, 0);
  // A second press leaves DG mode and drops the offset
  Unit(0).controls.DGSwitchPressed = 1;
  RunPasses(1);
  EXPECT_EQ(+Unit(0).DG_mode, 0);
  EXPECT_EQ(+Unit(0).DGOffset, 0.0);
  EXPECT_NEAR(Unit(0).outputs.THDG_rad, 90 * kRadPerDeg, 1e-12);
}

TEST_F(AHRSBed, DirectionalGyroHeadingWrapsThroughNorth) {
  PowerUpAndAlign();
  Unit(0).DG_mode = 1;
  Unit(0).DGOffset = 1.0 * kRadPerDeg;
  Position().heading_rad = 359.5 * kRadPerDeg;
  Instruments().magHeading_rad = 2.0 * kRadPerDeg;
  RunPasses(1);
  EXPECT_NEAR(Unit(0).outputs.THDG_rad / kRadPerDeg, 0.5, 1e-9);
  EXPECT_NEAR(Unit(0).outputs.MHDG_rad / kRadPerDeg, 3.0, 1e-9);
  EXPECT_NEAR(Unit(0).sensors.lastMagHeading / kRadPerDeg, 2.0, 1e-12);  // updated in the same pass
  // and the other way: an offset taking the heading below north
  Unit(0).DGOffset = -3.0 * kRadPerDeg;
  Position().heading_rad = 1.0 * kRadPerDeg;
  RunPasses(1);
  EXPECT_NEAR(Unit(0).outputs.THDG_rad / kRadPerDeg, 358.0, 1e-9);
}

TEST_F(AHRSBed, DirectionalGyroDriftsWithTheAccelerations) {
  PowerUpAndAlign();
  Unit(0).DG_mode = 1;
  fde->pilot_acceleration_X = 2.0;
  fde->pilot_acceleration_Y = 1.0;
  Position().qDot_rps2 = 3.0;
  RunPasses(1);  // outputs now hold the accelerations; the drift used the old ones
  EXPECT_EQ(+Unit(0).DGOffset, 0.0);
  RunPasses(1);
  EXPECT_NEAR(Unit(0).DGOffset, 6.0 / 10000000.0, 1e-18);
}

TEST_F(AHRSBed, FluxValveFailureFreezesTheSlavedHeading) {
  PowerUpAndAlign();
  Unit(0).ext_flux_valve_fail = 1;
  Position().heading_rad = 120 * kRadPerDeg;
  Instruments().magHeading_rad = 115 * kRadPerDeg;
  RunPasses(3);
  const AHRSOutputsType& o = Unit(0).outputs;
  EXPECT_EQ(+o.hdg_Valid, 0);
  EXPECT_EQ(+o.att_Valid, 1);
  EXPECT_EQ(+o.slaveIndicator, kBright);
  EXPECT_NEAR(o.THDG_rad, 90 * kRadPerDeg, 1e-12);
  EXPECT_NEAR(o.MHDG_rad, 85 * kRadPerDeg, 1e-12);
  EXPECT_NEAR(Unit(1).outputs.THDG_rad, 120 * kRadPerDeg, 1e-12);  // unit 2 is slaved still
  // DG mode still works with a failed flux valve
  Unit(0).DG_mode = 1;
  RunPasses(1);
  EXPECT_EQ(+o.hdg_Valid, 1);
  EXPECT_NEAR(o.THDG_rad, 120 * kRadPerDeg, 1e-12);
  EXPECT_EQ(+o.slaveIndicator, kBright);
}

TEST_F(AHRSBed, BasicModeWhenBothAirDataComputersAreInvalid) {
  PowerUpAndAlign();
  struct Row {
    uint8_t adc1_invalid, adc2_invalid;
    bool is_basic;
  };
  for (const Row& r : {Row{1, 0, false}, Row{0, 1, false}, Row{1, 1, true}, Row{0, 0, false}}) {
    air_data->ADC[0].outputs.invalid = r.adc1_invalid;
    air_data->ADC[1].outputs.invalid = r.adc2_invalid;
    RunPasses(1);
    for (int n = 0; n < 2; ++n) {
      const AHRSOutputsType& o = Unit(n).outputs;
      EXPECT_EQ(+Unit(n).BASIC_mode, r.is_basic ? 1 : 0) << "unit " << n + 1;
      EXPECT_EQ(+o.basicIndicator, r.is_basic ? kBright : 0) << "unit " << n + 1;
      EXPECT_EQ(+o.vSpeed_Valid, r.is_basic ? 0 : 1) << "unit " << n + 1;
      EXPECT_EQ(+o.att_Valid, 1) << "unit " << n + 1;
    }
  }
}

TEST_F(AHRSBed, AltitudeComesFromTheOwnSideElseTheOtherAirDataComputer) {
  air_data->ADC[0].outputs.altitude = 1000;
  air_data->ADC[1].outputs.altitude = 2000;
  struct Row {
    uint8_t adc1_invalid, adc2_invalid;
    double unit1_ft, unit2_ft;
    const char* note;
  };
  const Row rows[] = {{0, 0, 1000, 2000, "each its own side"},
                      {1, 0, 2000, 2000, "ADC 1 invalid: unit 1 takes ADC 2"},
                      {0, 1, 1000, 1000, "ADC 2 invalid: unit 2 takes ADC 1"},
                      {1, 1, 1000, 1000, "both invalid: the last altitude stays"}};
  for (const Row& r : rows) {
    air_data->ADC[0].outputs.invalid = r.adc1_invalid;
    air_data->ADC[1].outputs.invalid = r.adc2_invalid;
    RunPasses(1);
    EXPECT_EQ(+Unit(0).altitudeOut, r.unit1_ft) << r.note;
    EXPECT_EQ(+Unit(1).altitudeOut, r.unit2_ft) << r.note;
  }
}

TEST_F(AHRSBed, VerticalSpeedIsFilteredFromTheDownwardVelocity) {
  Position().vDown_fps = 10.0;  // descending 600 ft/min
  RunPasses(1);
  EXPECT_NEAR(Unit(0).outputs.vSpeed, -600.0 / 51, 1e-9);
  RunPasses(2000);
  EXPECT_NEAR(Unit(0).outputs.vSpeed, -600.0, 1e-6);
}

TEST_F(AHRSBed, NonFiniteFlightModelValuesLeaveTheLastOnes) {
  PowerUpAndAlign();
  Unit(0).DG_mode = 1;
  Position().vDown_fps = 10.0;
  RunPasses(5);
  const double vspeed = Unit(0).outputs.vSpeed;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Position().vDown_fps = nan;
  Position().heading_rad = nan;
  Instruments().magHeading_rad = nan;
  fde->pilot_acceleration_X = nan;
  RunPasses(3);
  EXPECT_EQ(+Unit(0).outputs.vSpeed, vspeed);
  EXPECT_NEAR(Unit(0).outputs.THDG_rad, 90 * kRadPerDeg, 1e-12);
  EXPECT_NEAR(Unit(1).outputs.MHDG_rad, 85 * kRadPerDeg, 1e-12);
  EXPECT_TRUE(std::isfinite(Unit(0).DGOffset));
  EXPECT_TRUE(std::isfinite(Unit(0).outputs.accel_Long));
}

TEST_F(AHRSBed, FailedUnitKeepsComputingButIsInvalid) {
  PowerUpAndAlign();
  Unit(1).ext_failed = 1;
  Position().pitch_rad = 0.05;
  RunPasses(1);
  EXPECT_FALSE(IsValid(1));
  EXPECT_EQ(+Unit(1).outputs.Pitch_rad, 0.05);
  EXPECT_TRUE(IsValid(0));
}

TEST_F(AHRSBed, UnpoweredUnitIsDarkAndDropsMomentaryPresses) {
  PowerUpAndAlign();
  SetPowered(1, false);
  SetAdvisoryLights(kBright, 1);
  RunPasses(60);
  ASSERT_EQ(+Unit(1).powerHoldup, 0);
  const int32_t alignment = Unit(1).alignmentMode;  // counts stand still without power
  Unit(1).controls.DGSwitchPressed = 1;
  Unit(1).controls.AlignSwitchPressed = 1;
  RunPasses(1);
  EXPECT_EQ(+Unit(1).controls.DGSwitchPressed, 0);
  EXPECT_EQ(+Unit(1).controls.AlignSwitchPressed, 0);
  EXPECT_EQ(+Unit(1).DG_mode, 0);
  EXPECT_EQ(+Unit(1).alignmentMode, alignment);
  const AHRSOutputsType& dark = Unit(1).outputs;
  EXPECT_EQ(+dark.DGIndicator + dark.alignIndicator + dark.slaveIndicator + dark.basicIndicator, 0);
  // the powered unit shows every light under the lamp test
  const AHRSOutputsType& lit = Unit(0).outputs;
  EXPECT_EQ(+lit.DGIndicator, kBright);
  EXPECT_EQ(+lit.alignIndicator, kBright);
  EXPECT_EQ(+lit.slaveIndicator, kBright);
  EXPECT_EQ(+lit.basicIndicator, kBright);
}

TEST_F(AHRSBed, SlavedHeadingStepOfTheSecondUnitFollowsTheTurn) {
  PowerUpAndAlign();
  // A left turn of half a degree a pass: unit 2 compares last pass's heading
  // with the one unit 1 stored this pass.
  for (int i = 1; i <= 3; ++i) {
    Instruments().magHeading_rad = (85.0 - 0.5 * i) * kRadPerDeg;
    RunPasses(1);
    EXPECT_EQ(+Unit(1).headingStep, 31) << "pass " << i;
    EXPECT_EQ(+Unit(0).headingStep, 0) << "pass " << i;  // compares against its own stored heading
  }
  // In DG mode the step only says which way the stored heading moved
  Unit(0).DG_mode = 1;
  Unit(1).DG_mode = 1;
  Instruments().magHeading_rad = 80 * kRadPerDeg;
  RunPasses(1);
  EXPECT_EQ(+Unit(0).headingStep, 1);
  EXPECT_EQ(+Unit(1).headingStep, 2);
}

TEST(AHRSHeadingStep, DifferenceInSixtyThirdsOfADegree) {
  struct Row {
    double a_deg, b_deg;
    int expected;
    const char* note;
  };
  const Row rows[] = {
      {10.0, 9.5, 31, "half a degree: 31.5, truncated"},
      // A below B wraps the unsigned difference past 2^32, where the turn's
      // shortfall of units adds 0.55 of a step.
      {9.5, 10.0, -30, "minus half a degree: -30.95, truncated toward zero"},
      {359.75, 0.25, -31, "through north, backwards: no wrap of the units"},
      {0.25, 359.75, 32, "through north forwards: 32.05"},
      {5.0, 0.0, 126, "limited above"},
      {0.0, 5.0, -126, "limited below"},
      {-0.5, 0.0, -31, "a negative angle is turned once"},
      {360.5, 0.0, 31, "an angle past a turn is turned once"},
  };
  for (const Row& r : rows) EXPECT_EQ(HeadingStep(r.a_deg * kRadPerDeg, r.b_deg * kRadPerDeg), r.expected) << r.note;
  EXPECT_EQ(HeadingStep(std::numeric_limits<double>::quiet_NaN(), 0.0), 0);
}

}  // namespace
