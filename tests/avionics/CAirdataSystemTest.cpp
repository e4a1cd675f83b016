#include "avionics/CAirdataSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "blocks/AirdataSystemData.h"
#include "blocks/AntiiceSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "tests/support/AvionicsTestBed.h"

namespace {

constexpr uint8_t kBright = 128;  // advisory brightness, told apart from a logic 1
constexpr double kMetresPerFoot = 1.0 / 3.2808399;
constexpr const char* kAdc1Row = "electricsData_->CBs.Avionics[7]";
constexpr const char* kAdc2Row = "electricsData_->CBs.Avionics[6]";
constexpr const char* kValveRow = "electricsData_->CBs.LeftDC[10]";

// Both computers and the valve powered, in the air at sea level at 150 kt,
// standard pressure.
class AirdataBed : public ::testing::Test, public AvionicsTestBed<CAirdataSystem> {
 protected:
  AirdataBed() : AvionicsTestBed("CAirdataSystem") {
    SetBreakerPowered(kAdc1Row, 1, true);
    SetBreakerPowered(kAdc2Row, 1, true);
    SetBreakerPowered(kValveRow, 5, true);
    SetAdvisoryLights(kBright, 0);
    SetOnGround(false);
    Environment().QNH_hPa = 1013.25;
    Environment().OAT_C = 12.0;
    SetAltitudeFt(0);
    Instruments().IAS_kt = 150;
    Instruments().TAS_kt = 160;
    Instruments().Mach = 0.25;
    // The block starts at 1013.0 hPa, a little off standard; the crew set STD.
    air_data->ADC[0].outputs.barometric_correction = air_data->ADC[1].outputs.barometric_correction = 1013.25;
  }

  // The system computes on every fourth pass of its thread, so 4 n passes
  // are n runs whatever the phase.
  void Runs(int n) { RunPasses(4 * n); }
  airdataDataADCType& Adc(int i) { return air_data->ADC[i]; }
  void SetAltitudeFt(double ft) { Position().altitude_m = ft * kMetresPerFoot; }
};

TEST_F(AirdataBed, ComputesOnEveryFourthPassAtItsPhase) {
  // GIVEN the flight model at 3000 ft
  SetAltitudeFt(3000);
  // WHEN the first passes run, THEN the first run is the third pass ((2 + counter) mod 4 = 0)
  RunPasses(2);
  EXPECT_EQ(+Adc(0).outputs.altitude, 0.0);
  RunPasses(1);
  EXPECT_NEAR(Adc(0).outputs.altitude, 1000.0, 1e-9);
  RunPasses(3);
  EXPECT_NEAR(Adc(0).outputs.altitude, 1000.0, 1e-9);
  RunPasses(1);
  EXPECT_NEAR(Adc(0).outputs.altitude, 2000.0, 1e-9);
}

TEST_F(AirdataBed, AltitudeFollowsWithinItsStepAndMovesWithTheSeaLevelPressure) {
  SetAltitudeFt(10000);
  double previous = 0;
  for (int run = 1; run <= 12; ++run) {
    Runs(1);
    const double alt = Adc(1).outputs.altitude;
    EXPECT_LE(alt - previous, 1000.0 + 1e-9) << "run " << run;
    previous = alt;
  }
  EXPECT_NEAR(Adc(0).outputs.altitude, 10000.0, 1e-6);
  EXPECT_NEAR(Adc(1).outputs.altitude, 10000.0, 1e-6);
  EXPECT_NEAR(Adc(0).outputs.verticalSpeed, 0.0, 1e-6);

  // With a sea-level pressure above standard the 1013.25 hPa level lies below
  // sea level, so at the standard setting the computer reads 272 ft less.
  Environment().QNH_hPa = 1023.25;
  Runs(1);
  EXPECT_NEAR(Adc(0).outputs.altitude, 10000.0 + PressureHeight_ft(1023.25), 1e-6);
  EXPECT_NEAR(PressureHeight_ft(1023.25), -272.0, 1.0);
  // One run's change of 272 ft read as a rate: half of 272 ft per 32 ms.
  EXPECT_NEAR(Adc(0).outputs.verticalSpeed, PressureHeight_ft(1023.25) / 2 * 1875, 1e-6);
}

TEST_F(AirdataBed, BarometricSettingFiltersIntoTheAltitude) {
  SetAltitudeFt(5000);
  Runs(10);
  // GIVEN a setting of 1023.25 hPa WHEN the filter has settled
  Adc(0).outputs.barometric_correction = 1023.25;
  Runs(1);
  EXPECT_GT(+Adc(0).outputs.altitude, 5000.0);  // on its way
  EXPECT_LT(+Adc(0).outputs.altitude, 5000.0 - PressureHeight_ft(1023.25) - 1.0);
  Runs(60);
  // THEN the altitude reads higher by the pressure height of the setting
  EXPECT_NEAR(Adc(0).outputs.altitude, 5000.0 - PressureHeight_ft(1023.25), 1e-6);
  EXPECT_NEAR(Adc(1).outputs.altitude, 5000.0, 1e-6);
}

TEST_F(AirdataBed, KnobStepsInBothUnitsStayWithinTheLimits) {
  struct Row {
    uint8_t hpa_units;
    double start_hpa;
    int8_t delta;
    double expected_hpa;
    const char* note;
  };
  const Row rows[] = {
      {1, 1013.0, 3, 1016.0, "three hPa steps"},
      {0, 1013.0, 3, 1013.0 + 1.0159166, "three 0.01 inHg steps"},
      {1, 1199.0, 5, 1200.0, "held at the upper limit"},
      {1, 801.0, -5, 800.0, "held at the lower limit"},
      {0, 1013.0, -128, 1013.0 - 128 * 0.3386388666671832, "the largest delta down, in inches"},
      {1, 1013.0, 127, 1140.0, "the largest delta up"},
  };
  for (const Row& r : rows) {
    efis->QNH_HPA_UNITS = r.hpa_units;
    Adc(0).outputs.barometric_correction = r.start_hpa;
    Adc(0).controls.barometricCorrectionRotaryDelta = r.delta;
    Runs(1);
    EXPECT_NEAR(Adc(0).outputs.barometric_correction, r.expected_hpa, 1e-6) << r.note;
    EXPECT_EQ(+Adc(0).controls.barometricCorrectionRotaryDelta, 0) << r.note << ": consumed";
    Runs(1);
    EXPECT_NEAR(Adc(0).outputs.barometric_correction, r.expected_hpa, 1e-6) << r.note << ": applied once";
  }
}

TEST_F(AirdataBed, SettingIsCopiedToTheOtherSideOnlyWhenSynchronisedAndAlone) {
  struct Row {
    uint8_t sync;
    uint8_t connected;
    bool is_copied;
  };
  const Row rows[] = {{0, 0, false}, {1, 0, true}, {1, 1, false}};
  for (const Row& r : rows) {
    efis->QNH_SYNC = r.sync;
    efis->QNH_HPA_UNITS = 1;
    shared_cockpit->connected = r.connected;
    // STD on side 2
    Adc(0).outputs.barometric_correction = 1000.0;
    Adc(1).outputs.barometric_correction = 1000.0;
    Adc(1).controls.barometricCorrectionSTDPush = 1;
    Runs(1);
    EXPECT_EQ(+Adc(1).outputs.barometric_correction, 1013.25);
    EXPECT_EQ(+Adc(0).outputs.barometric_correction, r.is_copied ? 1013.25 : 1000.0)
        << "sync " << int{r.sync} << " connected " << int{r.connected};
    EXPECT_EQ(+Adc(1).controls.barometricCorrectionSTDPush, 0);
    // the knob on side 1
    Adc(0).controls.barometricCorrectionRotaryDelta = -4;
    Runs(1);
    EXPECT_EQ(+Adc(0).outputs.barometric_correction, r.is_copied ? 1009.25 : 996.0);
    EXPECT_EQ(+Adc(1).outputs.barometric_correction, r.is_copied ? 1009.25 : 1013.25)
        << "sync " << int{r.sync} << " connected " << int{r.connected};
  }
}

TEST_F(AirdataBed, CopiedSettingIsLimitedEvenWhenTheOtherSideIsUnpowered) {
  efis->QNH_SYNC = 1;
  efis->QNH_HPA_UNITS = 1;
  SetBreakerPowered(kAdc2Row, 1, false);
  Adc(0).outputs.barometric_correction = 1199.0;
  Adc(0).controls.barometricCorrectionRotaryDelta = 5;
  Runs(1);
  EXPECT_EQ(+Adc(0).outputs.barometric_correction, 1200.0);
  EXPECT_EQ(+Adc(1).outputs.barometric_correction, 1200.0);
}

TEST_F(AirdataBed, TestSwitchDrivesOnlyTheSelectedAdcOnTheGround) {
  SetOnGround(true);
  SetAltitudeFt(500);
  Runs(5);
  // GIVEN test ADC 2 held for 20 runs
  air_data->controls_Operational_Test_Switch = 2;
  Runs(20);
  const airdataDataOutputType& t = Adc(1).outputs;
  EXPECT_EQ(+t.testActive, 1);
  EXPECT_EQ(+t.TAS, 353.125);
  EXPECT_EQ(+t.Mach, 0.564);
  EXPECT_EQ(+t.VMO, 281.8);
  EXPECT_EQ(+t.SAT, -15.0);
  EXPECT_EQ(+t.TAT, 1.5);
  EXPECT_EQ(+t.barometric_correction, 989.7);
  EXPECT_EQ(+t.verticalSpeed, 0.0);
  EXPECT_NEAR(t.IAS, 285.0, 1e-9);
  EXPECT_EQ(+t.overspeed, 0);
  // 15000 ft pressure altitude read at 989.7 hPa, the filter on its way there
  EXPECT_LT(+t.altitude, 15000.0);
  EXPECT_GT(+t.altitude, 15000.0 - PressureHeight_ft(989.7));
  EXPECT_EQ(+Adc(0).outputs.testActive, 0);
  EXPECT_EQ(+Adc(0).outputs.TAS, 160.0);
  // WHEN released: eight more runs show the pattern, the last one sets standard
  air_data->controls_Operational_Test_Switch = 0;
  Runs(7);
  EXPECT_EQ(+t.testActive, 1);
  EXPECT_EQ(+t.barometric_correction, 989.7);
  Runs(1);
  EXPECT_EQ(+t.testActive, 1);
  EXPECT_EQ(+t.barometric_correction, 1013.25);
  Runs(1);
  EXPECT_EQ(+t.testActive, 0);
  EXPECT_EQ(+t.TAS, 160.0);
  EXPECT_EQ(+t.barometric_correction, 1013.25);
  EXPECT_EQ(+Adc(1).testCountdown, 0);
}

TEST_F(AirdataBed, TestSwitchDoesNothingInTheAirWhenFailedOrOutOfRange) {
  struct Row {
    bool is_on_ground;
    uint8_t ext_failed;
    uint8_t test_switch;
    const char* note;
  };
  const Row rows[] = {{false, 0, 1, "in the air"},
                      {true, 1, 1, "failed from outside"},
                      {true, 0, 3, "switch byte 3"},
                      {true, 0, 255, "switch byte 255"}};
  for (const Row& r : rows) {
    SetOnGround(r.is_on_ground);
    Adc(0).ext_failed = r.ext_failed;
    air_data->controls_Operational_Test_Switch = r.test_switch;
    Runs(3);
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(+Adc(i).testCountdown, 0) << r.note << ", ADC " << i + 1;
      EXPECT_EQ(+Adc(i).outputs.testActive, 0) << r.note << ", ADC " << i + 1;
      EXPECT_EQ(+Adc(i).outputs.TAS, 160.0) << r.note << ", ADC " << i + 1;
    }
  }
}

TEST_F(AirdataBed, LongHeldTestRaisesOverspeedAndTheTone) {
  SetOnGround(true);
  air_data->controls_Operational_Test_Switch = 1;
  Runs(159);
  EXPECT_EQ(+Adc(0).outputs.testActive, 1);
  EXPECT_EQ(+Adc(0).outputs.overspeed, 0);
  EXPECT_EQ(+air_data->output_WarningTone, 0);
  Runs(1);  // the 160th run held: 285 kt against the test VMO of 281.8 + 3
  EXPECT_EQ(+Adc(0).outputs.testActive, 0);
  EXPECT_EQ(+Adc(0).outputs.overspeed, 1);
  EXPECT_EQ(+air_data->output_WarningTone, 1);
  EXPECT_EQ(+Adc(1).outputs.overspeed, 0);
}

TEST_F(AirdataBed, OverspeedAgainstTheScheduleSoundsTheTone) {
  SetAltitudeFt(10000);
  Instruments().IAS_kt = 284;
  Runs(15);
  EXPECT_NEAR(Adc(0).outputs.VMO, 282.0, 1e-9);
  EXPECT_EQ(+Adc(0).outputs.overspeed, 0);  // within VMO + 3
  Instruments().IAS_kt = 286;
  Runs(1);
  EXPECT_EQ(+Adc(0).outputs.overspeed, 1);
  EXPECT_EQ(+Adc(1).outputs.overspeed, 1);
  EXPECT_EQ(+air_data->output_WarningTone, 1);
}

TEST(AirdataVmoSchedule, InterpolatesBetweenBreakpointsAndHoldsOutside) {
  struct Row {
    double altitude_ft;
    double vmo_kt;
    const char* note;
  };
  const Row rows[] = {
      {-500, 245, "below the range: held"}, {0, 245, "breakpoint"},        {4000, 245, "flat part"},
      {8000, 245, "breakpoint"},            {9000, 263.5, "midpoint"},     {10000, 282, "breakpoint"},
      {14000, 284, "midpoint"},             {18000, 286, "breakpoint"},    {19000, 280.5, "midpoint"},
      {20000, 275, "breakpoint"},           {22500, 261.5, "midpoint"},    {25000, 248, "last breakpoint"},
      {41000, 248, "above the range: held"},
  };
  for (const Row& r : rows) EXPECT_NEAR(kVmoSchedule.Evaluate(r.altitude_ft), r.vmo_kt, 1e-9) << r.note;
}

TEST_F(AirdataBed, GroundHoldsTheAirspeedAtItsFloor) {
  struct Row {
    bool is_on_ground;
    double expected_ias;
    double expected_tas;
  };
  const Row rows[] = {{true, 30.0, 0.0}, {false, 10.0, 12.0}};
  Instruments().IAS_kt = 10;
  Instruments().TAS_kt = 12;
  for (const Row& r : rows) {
    SetOnGround(r.is_on_ground);
    Runs(12);
    EXPECT_NEAR(Adc(0).outputs.IAS, r.expected_ias, 1e-9) << "ground " << r.is_on_ground;
    EXPECT_EQ(+Adc(1).outputs.TAS, r.expected_tas) << "ground " << r.is_on_ground;
  }
  // An unpowered PSEU says nothing about the ground.
  SetOnGround(true);
  pseu->outputs.unpowered = 1;
  Runs(1);
  EXPECT_NEAR(Adc(0).outputs.IAS, 10.0, 1e-9);
}

TEST_F(AirdataBed, PitotIceSlowsOnlyTheFirstComputersFollower) {
  antiice->outputs.icingLevelPitotTubeL = 1.0;  // each step moves 1/50 of the error
  antiice->outputs.icingLevelPitotTubeR = 0.01;  // below 0.1 the divisor stays 5
  Runs(1);
  EXPECT_NEAR(Adc(0).outputs.IAS, 15.0 / 50 + 15.0 / 5, 1e-9);
  EXPECT_NEAR(Adc(1).outputs.IAS, 30.0, 1e-9);
}

TEST_F(AirdataBed, NoDisagreementAgainstAnInvalidSide) {
  antiice->outputs.icingLevelPitotTubeL = antiice->outputs.icingLevelPitotTubeR = 1.0;  // ADC 1 lags
  Adc(1).outputs.barometric_correction = 1050.0;  // ADC 2 reads about 1000 ft higher
  Runs(12);
  ASSERT_EQ(+Adc(0).outputs.IASdisagree, 1);
  ASSERT_EQ(+Adc(0).outputs.ALTdisagree, 1);
  ASSERT_EQ(+Adc(1).outputs.IASdisagree, 1);
  struct Row {
    bool is_unpowered;
    uint8_t ext_failed;
    const char* note;
  };
  const Row rows[] = {{false, 1, "ADC 2 failed from outside"}, {true, 0, "ADC 2 unpowered"}};
  for (const Row& r : rows) {
    SetBreakerPowered(kAdc2Row, 1, !r.is_unpowered);
    Adc(1).ext_failed = r.ext_failed;
    Runs(2);  // ADC 1 runs first and sees ADC 2's flags one run late
    EXPECT_EQ(+Adc(1).outputs.invalid, 1) << r.note;
    EXPECT_EQ(+Adc(0).outputs.IASdisagree, 0) << r.note;
    EXPECT_EQ(+Adc(0).outputs.ALTdisagree, 0) << r.note;
    SetBreakerPowered(kAdc2Row, 1, true);
    Adc(1).ext_failed = 0;
    Runs(2);
    EXPECT_EQ(+Adc(0).outputs.IASdisagree, 1) << r.note << ", restored";
  }
}

TEST_F(AirdataBed, IsolationValveChoosesCrossSideDataAndDrivesLightsAndLoad) {
  struct Row {
    bool is_valve_powered;
    uint8_t valve_switch;
    uint8_t light_test;
    bool is_cross_side;
    uint8_t norm_light;
    uint8_t isol_light;
    uint8_t load;
    const char* note;
  };
  const Row rows[] = {
      {true, 0, 0, false, kBright, 0, 0, "NORM"},
      {true, 1, 0, true, 0, kBright, 51, "ISOL"},
      {true, 9, 0, true, 0, kBright, 51, "a switch byte past ISOL"},
      {false, 0, 0, true, 0, 0, 0, "unpowered valve at NORM"},
      {false, 1, 0, true, 0, 0, 51, "unpowered valve at ISOL"},
      {false, 0, 1, true, kBright, kBright, 0, "light test, unpowered"},
  };
  for (const Row& r : rows) {
    SetBreakerPowered(kValveRow, 5, r.is_valve_powered);
    air_data->controls_pitotStaticIsolationValveSwitch = r.valve_switch;
    SetAdvisoryLights(kBright, r.light_test);
    for (int run = 0; run < 12; ++run) {
      // ADC 2's sensors as the previous pass left them: higher than the flight model's
      Adc(1).sensors.IAS = 170;
      Adc(1).sensors.pressureAltitude = 2000;
      Runs(1);
    }
    const double ias = r.is_cross_side ? 170.0 : 150.0;
    const double alt = r.is_cross_side ? 2000.0 : 0.0;
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(Adc(i).outputs.IAS, ias, 1e-9) << r.note << ", ADC " << i + 1;
      EXPECT_NEAR(Adc(i).outputs.altitude, alt, 1e-9) << r.note << ", ADC " << i + 1;
    }
    EXPECT_EQ(+air_data->output_pitotStaticIsolationValveLightNorm, r.norm_light) << r.note;
    EXPECT_EQ(+air_data->output_pitotStaticIsolationValveLightIsol, r.isol_light) << r.note;
    EXPECT_EQ(BreakerLoad(kValveRow, 5), r.load) << r.note;
  }
}

TEST_F(AirdataBed, PowerLossFreezesOutputsAndDropsTheFlags) {
  SetAltitudeFt(1500);
  Runs(1);
  EXPECT_EQ(+Adc(0).startupCountdown, 155);
  EXPECT_EQ(+Adc(0).PowerAvailable, 1);
  Runs(10);
  EXPECT_EQ(BreakerLoad(kAdc1Row, 1), 127);
  EXPECT_EQ(BreakerLoad(kAdc2Row, 1), 127);
  Instruments().IAS_kt = 300;  // overspeed at low altitude
  Runs(10);
  ASSERT_EQ(+Adc(0).outputs.overspeed, 1);
  const airdataDataOutputType before = Adc(0).outputs;

  // WHEN ADC 1 loses power and the flight model moves on
  SetBreakerPowered(kAdc1Row, 1, false);
  SetAltitudeFt(4000);
  Instruments().IAS_kt = 200;
  Runs(3);
  const airdataDataOutputType& out = Adc(0).outputs;
  EXPECT_EQ(+Adc(0).PowerAvailable, 0);
  EXPECT_EQ(+out.invalid, 1);
  EXPECT_EQ(+out.overspeed, 0);
  EXPECT_EQ(+out.IASdisagree, 0);
  EXPECT_EQ(+out.ALTdisagree, 0);
  EXPECT_EQ(+Adc(0).startupCountdown, 0);
  EXPECT_EQ(+out.altitude, +before.altitude);
  EXPECT_EQ(+out.IAS, +before.IAS);
  EXPECT_EQ(+out.TAS, +before.TAS);
  EXPECT_EQ(+out.VMO, +before.VMO);
  EXPECT_EQ(BreakerLoad(kAdc1Row, 1), 127);  // the draw is written powered or not
  EXPECT_NEAR(Adc(1).outputs.altitude, 4000.0, 1e-9);  // ADC 2 goes on
  EXPECT_EQ(+Adc(1).outputs.ALTdisagree, 0);            // against an invalid ADC 1
  EXPECT_EQ(+air_data->output_WarningTone, 0);

  // Power back: computing again, the start-up countdown does not rerun
  SetBreakerPowered(kAdc1Row, 1, true);
  Runs(1);
  EXPECT_EQ(+out.invalid, 0);
  EXPECT_EQ(+Adc(0).startupCountdown, 0);
  EXPECT_NEAR(out.altitude, before.altitude + 1000.0, 1e-9);
}

TEST_F(AirdataBed, FailedComputerKeepsComputing) {
  Adc(0).ext_failed = 1;
  Instruments().IAS_kt = 300;
  Runs(12);
  EXPECT_EQ(+Adc(0).outputs.invalid, 1);
  EXPECT_NEAR(Adc(0).outputs.IAS, 300.0, 1e-9);
  EXPECT_EQ(+Adc(0).outputs.overspeed, 1);
  EXPECT_EQ(+Adc(1).outputs.invalid, 0);
}

TEST_F(AirdataBed, NonFiniteValuesAreNotCarriedIntoTheFollowers) {
  SetAltitudeFt(2000);
  Runs(5);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Position().altitude_m = nan;
  Instruments().IAS_kt = std::numeric_limits<double>::infinity();
  Environment().QNH_hPa = nan;
  antiice->outputs.icingLevelPitotTubeL = nan;
  Runs(3);
  EXPECT_NEAR(Adc(0).outputs.altitude, 2000.0, 1e-9);
  EXPECT_NEAR(Adc(0).outputs.IAS, 150.0, 1e-9);
  // A setting made non-finite from outside gives way to the last good one.
  Adc(1).outputs.barometric_correction = nan;
  Runs(1);
  EXPECT_EQ(+Adc(1).outputs.barometric_correction, 1013.25);
  EXPECT_TRUE(std::isfinite(Adc(1).outputs.altitude));
  // and the values are taken again once they are finite
  SetAltitudeFt(2500);
  Environment().QNH_hPa = 1013.25;
  Instruments().IAS_kt = 160;
  antiice->outputs.icingLevelPitotTubeL = 0;
  Runs(2);
  EXPECT_NEAR(Adc(0).outputs.altitude, 2500.0, 1e-9);
  EXPECT_NEAR(Adc(0).outputs.IAS, 160.0, 1e-9);
}

}  // namespace
