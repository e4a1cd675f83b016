#include "fms/FmsSensors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>

#include "blocks/AHRSSystemData.h"
#include "blocks/AirdataSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/StatesSystemData.h"
#include "tests/fms/FmsUnitTestBed.h"
#include "tests/support/GmtWriteInProgress.h"

namespace {

IrsInputs Inputs(bool on_ground) {
  return IrsInputs{.cell_powered = true,
                   .on_ground = on_ground,
                   .magnetic_heading_rad = 1.0,
                   .bank_rad = 0.1,
                   .pitch_rad = -0.05,
                   .latitude_rad = 0.9,
                   .longitude_rad = 0.2,
                   .ground_speed_kt = 250.0};
}

// Passes until the IRS reaches navigation mode, at most limit.
int PassesToNavigation(FMCIRSType& irs, uint16_t& count, bool on_ground, int limit) {
  for (int pass = 1; pass <= limit; ++pass) {
    StepIrs(irs, count, Inputs(on_ground));
    if (irs.mode == kIrsNavigation) return pass;
  }
  return -1;
}

TEST(IrsStep, OnePassTransitionsFollowPowerKnobAndGround) {
  struct Row {
    const char* note;
    bool cell_powered;
    uint8_t knob;
    bool on_ground;
    uint8_t mode_before;
    uint16_t count_before;
    uint8_t mode_after;
    uint16_t count_after;
  };
  const Row rows[] = {
      {"breaker lost resets everything", false, 1, true, 20, 0, 0, 0},
      {"knob OFF resets the alignment", true, 0, true, 1, 500, 0, 0},
      {"NAV on the ground starts a ground alignment", true, 1, true, 0, 0, 1, 1},
      {"NAV in flight starts a flight alignment", true, 1, false, 0, 0, 2, 1},
      {"lift-off during a ground alignment keeps the count", true, 1, false, 1, 500, 2, 501},
      {"ground count past the flight limit completes in flight", true, 1, false, 1, 5000, 20, 0},
      {"ground alignment done on its 19,201st pass", true, 1, true, 1, 19200, 20, 0},
      {"flight alignment done on its 1,185th pass", true, 1, false, 2, 1184, 20, 0},
      {"flight alignment one pass short", true, 1, false, 2, 1183, 2, 1184},
      {"ATT gives attitude mode at once", true, 2, true, 1, 300, 10, 300},
      {"ATT from navigation", true, 2, false, 20, 0, 10, 0},
      {"NAV in navigation changes nothing", true, 1, true, 20, 0, 20, 0},
      {"NAV back from ATT starts an alignment, count kept", true, 1, true, 10, 300, 1, 301},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.note);
    FMCIRSType irs{};
    irs.powered = 1;
    irs.available = 1;
    irs.mode = r.mode_before;
    irs.ControlKnob = r.knob;
    irs.headingOffset = 0.3;
    uint16_t count = r.count_before;
    IrsInputs in = Inputs(r.on_ground);
    in.cell_powered = r.cell_powered;
    StepIrs(irs, count, in);
    EXPECT_EQ(+irs.mode, r.mode_after);
    EXPECT_EQ(count, r.count_after);
    EXPECT_EQ(+irs.powered, r.mode_after != 0 ? 1 : 0);
    if (r.mode_after == 0) {
      EXPECT_EQ(+irs.available, 0);
      EXPECT_EQ(+irs.headingOffset, 0.0);
    }
  }
}

TEST(IrsStep, GroundAlignmentTakesAbout10MinutesAndFlightAlignment38Seconds) {
  FMCIRSType irs{};
  irs.ControlKnob = kIrsKnobNav;
  uint16_t count = 0;
  EXPECT_EQ(PassesToNavigation(irs, count, true, 30000), 19201);
  EXPECT_EQ(count, 0);

  FMCIRSType airborne{};
  airborne.ControlKnob = kIrsKnobNav;
  count = 0;
  EXPECT_EQ(PassesToNavigation(airborne, count, false, 30000), 1185);
}

TEST(IrsStep, PowerComingOnMarksAvailableAndGroundAlignmentClearsDrift) {
  FMCIRSType irs{};
  irs.ControlKnob = kIrsKnobNav;
  irs.latitudeDrift = 0.01;
  irs.longitudeDrift = -0.01;
  uint16_t count = 0;
  StepIrs(irs, count, Inputs(true));
  EXPECT_EQ(+irs.available, 1);
  EXPECT_EQ(+irs.powered, 1);
  EXPECT_EQ(+irs.latitudeDrift, 0.0);
  EXPECT_EQ(+irs.longitudeDrift, 0.0);
  // Aligning reports no position yet.
  EXPECT_EQ(+irs.latitude, 0.0);
}

TEST(IrsStep, ManualHeadingIsTakenInNavigationModeOnlyAndFollowsTurns) {
  FMCIRSType irs{};
  irs.ControlKnob = kIrsKnobNav;
  irs.mode = kIrsAligningOnGround;
  irs.powered = 1;
  irs.manualHDG_input = 90;
  uint16_t count = 0;
  StepIrs(irs, count, Inputs(true));
  EXPECT_EQ(+irs.manualHDG_input, 90) << "pending while aligning";

  irs.ControlKnob = kIrsKnobAtt;
  StepIrs(irs, count, Inputs(true));
  EXPECT_EQ(+irs.manualHDG_input, 90) << "pending in attitude mode";
  EXPECT_DOUBLE_EQ(+irs.heading, 1.0);

  irs.ControlKnob = kIrsKnobNav;
  irs.mode = kIrsNavigation;
  StepIrs(irs, count, Inputs(true));
  EXPECT_EQ(+irs.manualHDG_input, 0);
  EXPECT_NEAR(+irs.heading, 90.0 / 57.295780490442965, 1e-12);
  EXPECT_DOUBLE_EQ(+irs.latitude, 0.9);
  EXPECT_DOUBLE_EQ(+irs.groundSpeed, 250.0);

  IrsInputs turned = Inputs(true);
  turned.magnetic_heading_rad = 1.2;
  StepIrs(irs, count, turned);
  EXPECT_NEAR(+irs.heading, 90.0 / 57.295780490442965 + 0.2, 1e-12);
}

TEST(GpsErrorSample, FollowsTheRemainderRules) {
  struct Row {
    const char* note;
    double lat, lon, seconds, expected;
  };
  constexpr double kYear1Seconds = 6.4e10;
  const Row rows[] = {
      {"d = 90 gives 0.27", 0.00015, 0.0, 90.0, 0.27},
      {"d = 91 gives 0.317", 0.00015, 0.0, 91.0, 0.317},
      {"d = 99 gives 0.453", 0.00015, 0.0, 99.0, 0.453},
      {"only the last two digits of p count", 0.00015, 0.0, 190.0, 0.27},
      {"a negative a keeps its sign, d its size", -0.00015, 0.0, 45.0, 0.135},
      {"r = 0 gives 0", 0.5, 0.3, 1234.0, 0.0},
      {"r = 1 from a larger a", 0.5, 0.30015, 7.0, 0.021},
      {"clock from year 1 leaves the 32-bit range", 0.00015, 0.0, kYear1Seconds, 0.144},
      {"any non-zero r with that clock", 0.6, 0.1234, kYear1Seconds, 0.144},
      {"r = 0 with that clock", 0.5, 0.3, kYear1Seconds, 0.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.note);
    EXPECT_NEAR(ComputeGpsErrorSample(r.lat, r.lon, r.seconds), r.expected, 1e-12);
  }
  // A position that is no number gives a figure in range, never undefined behaviour.
  const double nan_sample = ComputeGpsErrorSample(std::nan(""), 0.0, 1.0);
  EXPECT_TRUE(nan_sample >= 0.0 && nan_sample <= 0.453);
}

GpsInputs Gps(bool powered, bool filter_pass) {
  return GpsInputs{.unit_powered = powered,
                   .is_filter_pass = filter_pass,
                   .sample_seconds = 90,
                   .track_rad = 1.5,
                   .true_heading_rad = 1.4,
                   .latitude_rad = 0.5,
                   .longitude_rad = 0.3,
                   .ground_speed_kt = 200.0};
}

TEST(GpsStep, ErrorFigureIsFilteredOnEvery16thPassFromThePreviousFix) {
  FMCGPSType gps{};
  StepGps(gps, Gps(true, false));
  EXPECT_EQ(+gps.available, 1);
  EXPECT_EQ(+gps.positionError, 0.0) << "no filter pass yet";
  EXPECT_DOUBLE_EQ(+gps.latitude, 0.5);
  EXPECT_NEAR(+gps.driftAngle, 0.1, 1e-12);

  // The sample is drawn at the fix held before this pass: put one with r = 1
  // there, while the new fix (r = 0) arrives.
  gps.latitude = 0.00015;
  gps.longitude = 0.0;
  StepGps(gps, Gps(true, true));
  EXPECT_NEAR(+gps.positionError, 0.05 * 0.27, 1e-12);
  double expected = 0.05 * 0.27;
  for (int n = 0; n < 20; ++n) {
    StepGps(gps, Gps(true, true));  // now sampled at the r = 0 fix: decays
    expected *= 0.95;
  }
  EXPECT_NEAR(+gps.positionError, expected, 1e-12);
}

TEST(GpsStep, ARestoredFigureThatIsNoNumberStartsAgainFromZero) {
  FMCGPSType gps{};
  StepGps(gps, Gps(true, false));
  gps.positionError = std::nan("");
  gps.latitude = 0.00015;
  gps.longitude = 0.0;
  StepGps(gps, Gps(true, true));
  EXPECT_NEAR(+gps.positionError, 0.05 * 0.27, 1e-12);
}

TEST(GpsStep, PowerLossClearsTheFiguresAndKeepsTheFix) {
  FMCGPSType gps{};
  StepGps(gps, Gps(true, false));
  gps.positionError = 0.2;
  StepGps(gps, Gps(false, true));
  EXPECT_EQ(+gps.available, 0);
  EXPECT_EQ(+gps.powered, 0);
  EXPECT_EQ(+gps.positionError, 0.0);
  EXPECT_EQ(+gps.track, 0.0);
  EXPECT_EQ(+gps.driftAngle, 0.0);
  EXPECT_EQ(+gps.groundSpeed, 0.0);
  EXPECT_DOUBLE_EQ(+gps.latitude, 0.5);
  EXPECT_DOUBLE_EQ(+gps.longitude, 0.3);
}

TEST(ActualNavPerformance, PrefersTheFirstAvailableGps) {
  struct Row {
    const char* note;
    uint8_t available0, available1;
    double expected;
  };
  const Row rows[] = {
      {"both available: unit 0's", 1, 1, 0.1},
      {"GPS 1 lost: GPS 2's", 0, 1, 0.2},
      {"only GPS 1", 1, 0, 0.1},
      {"neither: none", 0, 0, 0.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.note);
    FMCGPSType g0{}, g1{};
    g0.available = r.available0;
    g0.positionError = 0.1;
    g1.available = r.available1;
    g1.positionError = 0.2;
    EXPECT_DOUBLE_EQ(SelectActualNavPerformance(g0, g1), r.expected);
  }
}

// The sensor step of the FMS over the blocks it reads.
class FmsSensorsTest : public FmsUnitTestBed {
 protected:
  void SetUp() override {
    fde_ = GetFDESystemData(&registry_);
    fde_->position.latitude_rad = 0.8;
    fde_->position.longitude_rad = -0.1;
    fde_->position.heading_rad = 0.5;
    fde_->position.bank_rad = 0.05;
    fde_->flightInstrumentData.magHeading_rad = 0.45;
    fde_->flightInstrumentData.track_rad = 0.52;
    fde_->flightInstrumentData.TAS_kt = 240.0;
    fde_->GS = 230.0;
    adc_ = GetAirdataSystemData(&registry_);
    adc_->ADC[0].outputs.altitude = 9000.0;
    adc_->ADC[1].outputs.altitude = 9020.0;
    ahrs_ = GetAHRSSystemData(&registry_);
    GetStatesSystemData(&registry_)->time_GMT.time_sec = 63900000000;
    Breaker().powered = 1;
    Breaker().load = 77;
    for (FMCUnitType& u : system_->block()->FMC) u.eventState.POWER_avail = 1;
  }
  electricsCBType& Breaker() { return GetElectricalSystemData(&registry_)->CBs.Avionics[2][11]; }
  FMCUnitType& UnitN(int n) { return system_->block()->FMC[n]; }
  void Pass() {
    system_->UpdateFmsSensors(UnitN(0));
    system_->UpdateFmsSensors(UnitN(1));
  }

  FDESystemData* fde_ = nullptr;
  AirdataSystemData* adc_ = nullptr;
  AHRSSystemData* ahrs_ = nullptr;
};

TEST_F(FmsSensorsTest, APassFillsTheSensorRecordFromTheBlocksOfItsSide) {
  Pass();
  for (int n = 0; n < 2; ++n) {
    SCOPED_TRACE(n);
    const FMCSensorDataType& s = UnitN(n).sensorData;
    EXPECT_EQ(+s.IRS_.mode, kIrsAligningInFlight) << "knob at NAV from construction, airborne";
    EXPECT_EQ(+s.GPS_.available, 1);
    EXPECT_DOUBLE_EQ(+s.latitude, 0.8);
    EXPECT_DOUBLE_EQ(+s.longitude, -0.1);
    EXPECT_DOUBLE_EQ(+s.magneticHeading, 0.45);
    EXPECT_DOUBLE_EQ(+s.track, 0.52);
    EXPECT_DOUBLE_EQ(+s.bank, 0.05);
    EXPECT_DOUBLE_EQ(+s.trueAirspeed, 240.0);
    EXPECT_DOUBLE_EQ(+s.groundSpeed, 230.0);
    EXPECT_EQ(+s.gmtSeconds, 63900000000);
  }
  EXPECT_DOUBLE_EQ(+UnitN(0).sensorData.altitude, 9000.0);
  EXPECT_DOUBLE_EQ(+UnitN(1).sensorData.altitude, 9020.0);
  EXPECT_EQ(+Breaker().load, 0);
}

TEST_F(FmsSensorsTest, TheGmtSecondsAreTakenWholeWhileAWriteOfThemIsUnderWay) {
  // A carry into the count's fifth byte; the write has stored its low four.
  constexpr int64_t kBefore = 15 * (int64_t{1} << 32) - 1;
  StatesSystemData& states = *GetStatesSystemData(&registry_);
  StatesTimeType time{};
  time.time_sec = kBefore;
  WriteGmtTime(states, time);
  time.time_sec = kBefore + 1;
  ReadDuringGmtWrite(states, time, offsetof(StatesTimeType, time_sec) + 4,
                     [&] { system_->UpdateFmsSensors(UnitN(1)); });
  const int64_t seen = UnitN(1).sensorData.gmtSeconds;
  EXPECT_TRUE(seen == kBefore || seen == kBefore + 1) << seen << ": half of each";
}

TEST_F(FmsSensorsTest, BothUnitsTakeTheFirstAvailableGpsFigure) {
  Pass();
  UnitN(0).sensorData.GPS_.positionError = 0.1;
  UnitN(1).sensorData.GPS_.positionError = 0.2;
  UnitN(0).eventState.POWER_avail = 0;
  Pass();
  // Unit 0 saw its own GPS lost in its own pass; unit 1's figure is still 0.2.
  EXPECT_DOUBLE_EQ(+UnitN(0).nav.anpValue, 0.2);
  EXPECT_DOUBLE_EQ(+UnitN(1).nav.anpValue, 0.2);
  UnitN(1).eventState.POWER_avail = 0;
  Pass();
  // Unit 0 runs first and still sees GPS 2 from the previous pass.
  EXPECT_DOUBLE_EQ(+UnitN(0).nav.anpValue, 0.2);
  EXPECT_EQ(+UnitN(1).nav.anpValue, 0.0);
  Pass();
  EXPECT_EQ(+UnitN(0).nav.anpValue, 0.0);
  EXPECT_EQ(+UnitN(1).nav.anpValue, 0.0);
}

TEST_F(FmsSensorsTest, AdcMessagesArePostedOncePerFailureAndClearThemselves) {
  Pass();
  adc_->ADC[0].outputs.invalid = 1;
  for (int i = 0; i < 5; ++i) Pass();
  EXPECT_EQ(system_->PostCount(0, "ADC INPUT FAIL"), 1);
  EXPECT_EQ(system_->PostCount(0, "ALTITUDE INVALID"), 1);
  EXPECT_TRUE(system_->Listed(0, "ADC INPUT FAIL"));
  EXPECT_EQ(system_->PostCount(1, "ADC INPUT FAIL"), 0) << "the other side's computer is fine";

  adc_->ADC[0].outputs.invalid = 0;
  Pass();
  EXPECT_FALSE(system_->Listed(0, "ADC INPUT FAIL"));
  EXPECT_FALSE(system_->Listed(0, "ALTITUDE INVALID"));
  adc_->ADC[0].outputs.invalid = 1;
  Pass();
  EXPECT_EQ(system_->PostCount(0, "ADC INPUT FAIL"), 2) << "a new failure posts again";
}

TEST_F(FmsSensorsTest, AhrsHeadingLossPostsOnItsEdgeAndStaysListed) {
  Pass();  // heading invalid from the start: no edge, no message
  EXPECT_EQ(system_->PostCount(1, "AHRS INPUT FAIL"), 0);
  ahrs_->AHRS[1].outputs.hdg_Valid = 1;
  Pass();
  ahrs_->AHRS[1].outputs.hdg_Valid = 0;
  Pass();
  Pass();
  EXPECT_EQ(system_->PostCount(1, "AHRS INPUT FAIL"), 1);
  EXPECT_EQ(system_->PostCount(0, "AHRS INPUT FAIL"), 0);
  ahrs_->AHRS[1].outputs.hdg_Valid = 1;
  Pass();
  EXPECT_TRUE(system_->Listed(1, "AHRS INPUT FAIL")) << "only the pilot clears it";
}

TEST_F(FmsSensorsTest, FilterRunsOnTheChangedBitOfEvery16thPass) {
  Pass();
  fde_->position.latitude_rad = 0.00015;
  fde_->position.longitude_rad = 0.0;
  Pass();  // the fix with r = 1 is now held, and the clock
  system_->fmsChangedBits = 0x1F;
  Pass();
  // r = 1 with the clock from year 1: sample 0.144.
  EXPECT_NEAR(+UnitN(0).sensorData.GPS_.positionError, 0.05 * 0.144, 1e-12);
  system_->fmsChangedBits = 0x0F;
  Pass();
  EXPECT_NEAR(+UnitN(0).sensorData.GPS_.positionError, 0.05 * 0.144, 1e-12);
}

}  // namespace
