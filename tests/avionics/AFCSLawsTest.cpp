// The guidance laws, the autopilot engagement, servos, trim, yaw damper,
// lamps and the shared-cockpit exchange.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "avionics/AFCSCurves.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/PSEUSystemData.h"
#include "blocks/SharedCockpitSystemData.h"
#include "blocks/StallSystemData.h"
#include "tests/avionics/AFCSBench.h"

using namespace afcs_test;

namespace {

class AFCSLawsTest : public testing::Test, public AFCSBench {
 protected:
  AFCSLawsTest() { bed.fde->flightInstrumentData.IAS_kt = 180.0; }
  // Both localizers of a captured ILS approach with the glideslope.
  void CapturedApproach(double course_left, double course_right) {
    for (int slot : {NavSystem_NAVSOURCE_NAV1, NavSystem_NAVSOURCE_NAV2}) {
      NavSourceType& s = nav->NavSources[slot];
      s.navsource_type = kLoc | kGsKind;
      s.needle = 0.1;
      s.gs_avail = s.gs_in_range = 1;
      s.selected_course = s.loc_course = slot == 1 ? course_left : course_right;
    }
    nav->RadioAltimeters[0].valid = 1;
    nav->RadioAltimeters[0].altitude = 1000.0;
    bed.efis->bugs.dh_L = bed.efis->bugs.dh_R = 200;
    Press(kApEngage);
    Press(kAppr);
  }
};

TEST(AFCSCurves, EveryCurveAtItsPointsBetweenAndBeyond) {
  using namespace afcs;
  struct Case {
    const char* name;
    const LookupCurve& curve;
    double x, y;
  } cases[] = {
      {"capture vs", kCaptureVerticalSpeed, 0, 0},
      {"capture vs", kCaptureVerticalSpeed, 20, 66.666666666666671},
      {"capture vs", kCaptureVerticalSpeed, 1500, 10000},
      {"capture vs", kCaptureVerticalSpeed, 9000, 10000},
      {"capture band", kAltSelCaptureBand, 1000, 300},
      {"capture band", kAltSelCaptureBand, 10000, 1500},
      {"airspeed", kAirspeedCorrection, 0, 0.004},
      {"airspeed", kAirspeedCorrection, 10, 1},
      {"airspeed", kAirspeedCorrection, 40, 2.25},
      {"airspeed", kAirspeedCorrection, 500, 2.5},
      {"pitch gain", kPitchGain, 50, 1},
      {"pitch gain", kPitchGain, 155, 0.925},
      {"pitch gain", kPitchGain, 400, 0.75},
      {"pitch rate", kPitchRateDemand, 750, 42.5},
      {"pitch rate", kPitchRateDemand, 999.99, 59.9993},
      {"pitch rate", kPitchRateDemand, 1000, 90},
      {"turn ap", kTurnRateAutopilot, 2, 0.085},
      {"turn ap", kTurnRateAutopilot, 180, 3},
      {"turn hgs", kTurnRateHeadUp, 1, 0.1},
      {"turn hgs", kTurnRateHeadUp, 4, 0.3},
      {"boost", kHeadingSelectBoost, 9, 5},
      {"boost", kHeadingSelectBoost, 40, 30},
      {"roll gain", kRollGain, 249.9, 0.8498},
      {"roll gain", kRollGain, 250, 1},
      {"roll gain", kRollGain, 100, 0.35},
      {"roll rate", kRollRateDemand, 10, 10},
      {"roll rate", kRollRateDemand, 30, 16},
      {"roll accel", kRollAccelerationDemand, 6, 6.25},
      {"roll accel", kRollAccelerationDemand, 8, 7},
      {"roll speed", kRollAirspeedGain, 200, 0.625},
      {"servo pitch rate", kServoPitchRateDemand, 27.5, 4.5},
      {"pitch accel", kPitchAccelerationDemand, 3.5, 2.125},
      {"pitch speed", kPitchAirspeedGain, 175, 0.9},
      {"pitch speed", kPitchAirspeedGain, 300, 0.6},
      {"yaw damper", kYawDamperGain, 100, -0.12394},
      {"yaw damper", kYawDamperGain, 270, -0.026775},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.x), c.y, 1e-3) << c.name << " at " << c.x;
  EXPECT_EQ(SignedLookup(kTurnRateAutopilot, -45.0), -3.0);
}

TEST_F(AFCSLawsTest, AltitudeCaptureFarNearAndOnTheTarget) {
  struct Case {
    double offset;  // aircraft altitude minus the target
    uint8_t disconnect;
    int32_t vs;
  } cases[] = {{-2000, 0, 4000}, {-2000, 1, 10000}, {1600, 0, -4000}, {-20, 0, 66}, {30, 0, -100}, {0, 0, 0}};
  for (const Case& c : cases) {
    AFCSBench b;
    b.Press(kAlt);
    b.afcs().autopitchDisconnect = c.disconnect;
    b.SetAltitude(10000.0 + c.offset);
    b.Pass();
    EXPECT_EQ(+b.fgm(0).current_vertcmd_vspeed, c.vs) << c.offset;
  }
}

TEST_F(AFCSLawsTest, GlideslopeReferenceFromGroundSpeedAndDeviation) {
  NavSourceType& s = Localizer();
  s.gs_avail = s.gs_in_range = 1;
  s.needle = 0.2;
  s.gs_angle = 3.0;
  bed.fde->GS = 140.0;
  Press(kAppr);
  ASSERT_EQ(+fgm(0).current_vert_mode, 5);
  struct Case {
    double deviation;
    int32_t vs;
  } cases[] = {{0.0, -743}, {-0.2, -343}, {0.1, -943}, {-0.5, 0}};
  for (const Case& c : cases) {
    s.gs_needle = c.deviation;
    Pass();
    EXPECT_EQ(+fgm(0).current_vertcmd_vspeed, c.vs) << c.deviation;
  }
}

TEST_F(AFCSLawsTest, AirspeedLawStepsWithTheAutopilotAndStaysNearThePitchWithout) {
  Engage();
  Press(kIas);
  ASSERT_EQ(+fgm(0).current_vert_mode, 4);
  fgm(0).ias_to_maintain = fgm(1).ias_to_maintain = 190;  // 10 kt below the target
  const double before = fgm(0).current_vertcmd_pitch_dgr;
  Pass();
  const double gain = afcs::kPitchGain.Evaluate(180.0);
  EXPECT_NEAR(+fgm(0).current_vertcmd_pitch_dgr - before, 0.25 / 32.0 * gain, 1e-9) << "nose down";

  struct Case {
    int32_t target;
    double offset;
  } cases[] = {{300, 5.0}, {60, -5.0}};
  for (const Case& c : cases) {
    AFCSBench b;
    b.SetAttitude(2.0, 0.0);
    b.Press(kIas);
    b.fgm(0).ias_to_maintain = b.fgm(1).ias_to_maintain = c.target;
    for (int pass = 0; pass < 400; ++pass) {
      b.Pass();
      ASSERT_LE(std::fabs(+b.fgm(0).current_vertcmd_pitch_dgr - 2.0), 5.0 + 1e-9);
    }
    EXPECT_NEAR(+b.fgm(0).current_vertcmd_pitch_dgr, 2.0 + c.offset, 1e-6) << c.target;
  }
}

TEST_F(AFCSLawsTest, ReferenceLimitsAndTheirRemoval) {
  struct Case {
    uint8_t autopitch, qtg;
    double pitch, bank;
  } cases[] = {{0, 0, 21, -25}, {1, 0, 30, -40}, {0, 1, 30, -40}};
  for (const Case& c : cases) {
    AFCSBench b;
    b.FmsSource();
    b.fmc->FMC[0].nav.steer_by_bank = 1;
    b.fmc->FMC[0].nav.commanded_bank = 40.0;
    b.Press(kNav);
    b.afcs().autopitchDisconnect = c.autopitch;
    b.afcs().QTG_AP_limits_force_OFF = c.qtg;
    for (FGMType& f : b.afcs().FGM) f.current_vertcmd_pitch_dgr = 30.0;  // as the exchange may write it
    b.Pass();
    EXPECT_EQ(+b.fgm(0).current_vertcmd_pitch_dgr, c.pitch);
    EXPECT_EQ(+b.fgm(0).current_latcmd_bank_dgr, c.bank) << "LNAV by bank flies the negated FMS bank";
    EXPECT_EQ(+b.fgm(0).bank_cmd, c.bank);
  }
}

TEST_F(AFCSLawsTest, VerticalSpeedLoopWithTheAutopilotTakesTheWholeRateDemand) {
  // In ALT on the target altitude with the pitch still: the vertical speed is
  // the whole error, the pitch command's step per pass follows from it.
  struct Case {
    double sink_fpm;
    double rate_demand;  // deg/min
  } cases[] = {{0.0, 0.0}, {500.0, 25.0}, {-100.0, -12.0}, {2000.0, 90.0}};
  for (const Case& c : cases) {
    AFCSBench b;
    b.Engage();
    b.Press(kAlt);
    ASSERT_EQ(+b.fgm(0).current_vert_mode, 2);
    b.bed.fde->position.vDown_fps = c.sink_fpm / 60.0;
    const double before = b.fgm(0).pitch_cmd;
    b.Pass();
    const double step = std::clamp(c.rate_demand * 0.025, -3.0, 3.0) / 32.0 * afcs::kPitchGain.Evaluate(180.0);
    EXPECT_NEAR(+b.fgm(0).pitch_cmd - before, -step, 1e-9) << c.sink_fpm << " ft/min down: nose up";
  }
}

TEST_F(AFCSLawsTest, VerticalSpeedLoopRaisesTheNoseWithTheBankAndLowersItAfter) {
  Engage();
  Press(kAlt);
  bed.fde->position.vDown_fps = 0.0;
  const double level = fgm(0).pitch_cmd;
  struct Case {
    double bank;
    double nose_up;  // 5 degrees times 1/cos(bank) - 1
  } cases[] = {{25.0, 0.5168896}, {-25.0, 0.5168896}, {40.0, 1.5270364}, {0.0, 0.0}};
  for (const Case& c : cases) {
    SetAttitude(0.0, c.bank);
    Pass();
    EXPECT_NEAR(level - fgm(0).pitch_cmd, c.nose_up, 1e-6) << c.bank;
  }
  // A bank taken before ALT is already in the pitch ALT starts from.
  AFCSBench b;
  b.Engage();
  b.SetAttitude(0.0, 25.0);
  b.Pass(2);
  b.Press(kAlt);
  ASSERT_EQ(+b.fgm(0).current_vert_mode, 2);
  const double start = b.fgm(0).pitch_cmd;
  b.Pass(4);
  EXPECT_NEAR(+b.fgm(0).pitch_cmd, start, 1e-9);
}

TEST_F(AFCSLawsTest, HeadingSelectTurnsTheShortWayOrTheForcedWay) {
  struct Case {
    int32_t bug;
    uint8_t knob_direction;
    int sign;  // of bank_cmd: positive is left wing down
  } cases[] = {{300, 0, 1}, {300, 2, -1}, {200, 0, -1}, {200, 1, 1}};
  for (const Case& c : cases) {
    AFCSBench b;
    b.Press(kHdg);
    b.bed.efis->bugs.HDG_L_bug = c.bug;
    b.bed.efis->headingBugTurnDirection = c.knob_direction;
    b.Pass(5);
    EXPECT_EQ(+b.fgm(0).turn_direction, c.knob_direction) << c.bug;
    EXPECT_EQ(+b.bed.efis->headingBugTurnDirection, 0) << "consumed";
    EXPECT_EQ(+b.fgm(0).bank_cmd > 0 ? 1 : -1, c.sign) << c.bug << " " << +c.knob_direction;
  }
}

TEST_F(AFCSLawsTest, NavCourseCorrectionBySourceSpeedAndBackCourse) {
  struct Case {
    const char* what;
    uint16_t kind;
    uint8_t button;
    double airspeed, needle;
    uint8_t cat3, ap;
    double target;
  } cases[] = {
      {"VOR", kVor, kNav, 180, 0.9, 0, 0, 40 + 27},
      {"VOR fast", kVor, kNav, 220, -0.9, 0, 0, 40 - 27},
      {"localizer", kLoc, kAppr, 140, 0.5, 0, 0, 60 + 12.5},
      {"localizer head-up", kLoc, kAppr, 140, 0.9, 1, 0, 60 + 30},
      {"localizer head-up coupled", kLoc, kAppr, 140, 0.9, 1, 1, 60 + 22.5},
      {"back course", kLoc, kBc, 140, 0.5, 0, 0, 240 - 12.5},
  };
  for (const Case& c : cases) {
    AFCSBench b;
    b.bed.fde->flightInstrumentData.IAS_kt = c.airspeed;
    b.SetAirspeed(c.airspeed);
    NavSourceType& s = b.UseSource(NavSystem_NAVSOURCE_NAV1);
    s.navsource_type = c.kind;
    s.bc_avail = 1;
    s.selected_course = 40.0;
    s.loc_course = 60.0;
    s.needle = c.needle;
    b.hgs->HUDOutput.HUDCATIIIActive = c.cat3;
    if (c.ap) b.Engage();
    b.Press(c.button);
    ASSERT_EQ(+b.fgm(0).current_lat_mode, 5) << c.what;
    EXPECT_NEAR(+b.fgm(0).hdg_target, c.target, 1e-9) << c.what;
  }

  // Over the station: the selected course itself.
  AFCSBench b;
  NavSourceType& s = b.UseSource(NavSystem_NAVSOURCE_NAV1);
  s.selected_course = 40.0;
  s.needle = 0.5;
  b.Press(kNav);
  s.needle_avail = 0;
  s.in_cone = 1;
  b.Pass();
  EXPECT_EQ(+b.fgm(0).over_station, 1);
  EXPECT_EQ(+b.fgm(0).current_lat_mode, 5);
  EXPECT_NEAR(+b.fgm(0).hdg_target, 40.0, 1e-9);
}

TEST_F(AFCSLawsTest, LnavByTrackTakesTheLegsTurnDirection) {
  NavSourceType& s = FmsSource();
  s.turn_direction = 1;
  fmc->FMC[0].nav.commanded_track = 123.0;
  fmc->FMC[0].nav.hdg_sel_mode = 1;
  Press(kNav);
  EXPECT_EQ(+fgm(0).hdg_target, 123.0);
  EXPECT_EQ(+fgm(0).lat_submode, 1) << "LNAV HDG SEL";
  fmc->FMC[0].nav.commanded_track = std::nan("");
  Pass();
  EXPECT_EQ(+fgm(0).hdg_target, 123.0) << "a non-finite track is not taken";
}

TEST_F(AFCSLawsTest, FlightDirectorBankCommandSettlesWithinTenDegreesOfTheBank) {
  SetAttitude(0.0, 8.0);
  Press(kHdg);
  bed.efis->bugs.HDG_L_bug = 100;  // 10 degrees right: 0.75 deg/s
  for (int pass = 0; pass < 600; ++pass) {
    Pass();
    ASSERT_LE(std::fabs(+fgm(0).bank_cmd - 8.0), 10.0 + 1e-9);
  }
  // Turn-rate error 2.4 x 0.75, roll gain 0.95 x the curve at 180 kt.
  const double roll_gain = 0.95 * afcs::kRollGain.Evaluate(180.0);
  EXPECT_NEAR(+fgm(0).bank_cmd, 8.0 - 1.8 * 4.0 * roll_gain, 1e-3);
}

TEST_F(AFCSLawsTest, LateralBarAtZeroAndFullDifference) {
  struct Case {
    double bank, bar;
  } cases[] = {{0, 0}, {15, 0.5}, {-15, -0.5}, {30, 1}, {-44, -1}};
  for (const Case& c : cases) {
    AFCSBench b;
    b.SetAttitude(0.0, c.bank);
    b.Press(kVs);  // wings level: bank_cmd 0
    EXPECT_NEAR(+b.fgm(0).FD_lat_cmd, c.bar, 1e-3) << c.bank;
    EXPECT_NEAR(+b.fgm(1).FD_lat_cmd, c.bar, 1e-3);
  }
}

TEST_F(AFCSLawsTest, EngagingTheAutopilotAndItsYawDamper) {
  SetAttitude(-3.0, 8.0);
  Press(kApEngage);
  EXPECT_EQ(+afcs().outputs.AP_engaged, 3) << "engaged with no mode";
  EXPECT_EQ(+afcs().outputs.YD_engaged, 3) << "the yaw damper with it";
  EXPECT_EQ(+fgm(0).current_lat_mode, 2) << "roll hold at 8 degrees, at the next pass";
  EXPECT_EQ(+fgm(0).current_vert_mode, 1);
  EXPECT_NEAR(+fgm(0).current_vertcmd_pitch_dgr, -3.0, 1e-9);
  EXPECT_EQ(+afcs().outputs.AP_engaged_left_lt, 200);
  EXPECT_EQ(+afcs().outputs.YD_engaged_right_lt, 200);
  EXPECT_EQ(+afcs().outputs.HSISEL_side_indicator, 1);
  EXPECT_EQ(+afcs().outputs.HSI_left_lt, 200);
  EXPECT_EQ(+afcs().outputs.HSI_right_lt, 0);

  Press(kYdEngage);
  EXPECT_EQ(+afcs().outputs.YD_engaged, 0);
  EXPECT_EQ(+afcs().outputs.AP_engaged, 0) << "the autopilot needs the yaw damper";
  EXPECT_EQ(+afcs().outputs.AP_diseng_warning, 0);
  Press(kYdEngage);
  EXPECT_EQ(+afcs().outputs.YD_engaged, 3);
  EXPECT_EQ(+afcs().outputs.AP_engaged, 0);
}

TEST_F(AFCSLawsTest, EachDisengagementWithOrWithoutTheWarning) {
  struct Case {
    const char* what;
    std::function<void(AFCSBench&)> cause;
    int warning;
  } cases[] = {
      {"autopilot button", [](AFCSBench& b) { b.Press(kApEngage); }, 0},
      {"control-wheel cancel",
       [](AFCSBench& b) {
         b.afcs().inputs.AP_disengage = 1;
         b.Pass();
       },
       1},
      {"pitch beyond 28",
       [](AFCSBench& b) {
         b.SetAttitude(-29, 0);
         b.Pass();
       },
       1},
      {"bank beyond 45",
       [](AFCSBench& b) {
         b.SetAttitude(0, 46);
         b.Pass();
       },
       1},
      {"radio height below 15 ft",
       [](AFCSBench& b) {
         b.nav->RadioAltimeters[0].valid = 1;
         b.nav->RadioAltimeters[0].altitude = 14;
         b.Pass();
       },
       1},
      {"servo breaker",
       [](AFCSBench& b) {
         b.bed.SetBreakerPowered("electricsData_->CBs.LeftDC[8]", 5, false);
         b.Pass();
       },
       1},
      {"failure bit 1",
       [](AFCSBench& b) {
         b.afcs().failure = 2;
         b.Pass();
       },
       1},
      {"stall warning",
       [](AFCSBench& b) {
         b.bed.stall->SPM[1].stick_shaker_signal = 1;
         b.Pass();
       },
       0},
      {"yaw damper off", [](AFCSBench& b) { b.Press(kYdEngage); }, 0},
      {"module invalid",
       [](AFCSBench& b) {
         b.bed.air_data->ADC[0].outputs.invalid = 1;
         b.Pass();
       },
       0},
  };
  for (const Case& c : cases) {
    AFCSBench b;
    b.Press(kApEngage);
    ASSERT_EQ(+b.afcs().outputs.AP_engaged, 3) << c.what;
    c.cause(b);
    EXPECT_EQ(+b.afcs().outputs.AP_engaged, 0) << c.what;
    EXPECT_EQ(+b.afcs().outputs.AP_diseng_warning, c.warning) << c.what;
    if (c.warning) {
      b.afcs().inputs.AP_disengage = 0;
      b.Press(kApEngage);
      EXPECT_EQ(+b.afcs().outputs.AP_engaged, 0) << c.what << ": no engagement while the warning stands";
      EXPECT_EQ(+b.afcs().outputs.AP_inhibit, 1) << c.what;
    }
  }

  // Engaging with a valid radio height below 15 ft lets go at once.
  AFCSBench b;
  b.nav->RadioAltimeters[0].valid = 1;
  b.nav->RadioAltimeters[0].altitude = 10;
  b.Press(kApEngage);
  EXPECT_EQ(+b.afcs().outputs.AP_engaged, 0);
  EXPECT_EQ(+b.afcs().outputs.AP_diseng_warning, 1);
}

TEST_F(AFCSLawsTest, ControlWheelCancelWarningFlashesUntilAcknowledged) {
  Press(kApEngage);
  afcs().inputs.AP_disengage = 1;
  int lit = 0;
  for (int pass = 0; pass < 16; ++pass) {
    Pass();
    lit += afcs().outputs.AP_diseng_indicator == 200;
  }
  EXPECT_EQ(lit, 8) << "4 passes on, 4 off";
  Press(kApEngage);
  EXPECT_EQ(+afcs().outputs.AP_engaged, 0) << "the cancel is still held";
  afcs().inputs.AP_disengage = 0;
  Pass();
  EXPECT_EQ(+afcs().outputs.AP_diseng_warning, 1);
  afcs().inputs.AP_disengage = 1;
  Pass();
  EXPECT_EQ(+afcs().outputs.AP_diseng_warning, 0) << "released and pressed again";
  EXPECT_EQ(+afcs().outputs.AP_diseng_indicator, 0);
  afcs().inputs.AP_disengage = 0;
  Press(kApEngage);
  EXPECT_EQ(+afcs().outputs.AP_engaged, 3);

  // A held cancel is let go after 128 passes.
  afcs().inputs.AP_disengage = 1;
  Pass(128);
  EXPECT_EQ(+afcs().inputs.AP_disengage, 1);
  Pass();
  EXPECT_EQ(+afcs().inputs.AP_disengage, 0);
}

TEST_F(AFCSLawsTest, DualCoupledApproachEnteredRefusedAndSideSelect) {
  struct Case {
    const char* what;
    double right_course;
    double radio_height;
    int32_t dh_r, mda_r;
    int dual;
  } cases[] = {
      {"courses 3 apart", 103, 1000, 200, 0, 1},
      {"courses 6 apart", 106, 1000, 200, 0, 0},
      {"1300 ft", 103, 1300, 200, 0, 0},
      {"unequal minimums", 103, 1000, 250, 100, 0},
      {"unequal heights, equal MDA", 103, 1000, 250, 0, 1},
  };
  for (const Case& c : cases) {
    AFCSBench b;
    b.bed.fde->flightInstrumentData.IAS_kt = 140.0;
    for (int slot : {NavSystem_NAVSOURCE_NAV1, NavSystem_NAVSOURCE_NAV2}) {
      NavSourceType& s = b.nav->NavSources[slot];
      s.navsource_type = kLoc | kGsKind;
      s.needle = 0.1;
      s.gs_avail = s.gs_in_range = 1;
      s.selected_course = s.loc_course = slot == 1 ? 100.0 : c.right_course;
    }
    b.nav->RadioAltimeters[0].valid = 1;
    b.nav->RadioAltimeters[0].altitude = c.radio_height;
    b.bed.efis->bugs.dh_L = 200;
    b.bed.efis->bugs.dh_R = c.dh_r;
    b.bed.efis->bugs.mda_R = c.mda_r;
    b.Press(kApEngage);
    b.Press(kAppr);
    ASSERT_EQ(+b.fgm(1).current_vert_mode, 5) << c.what;
    EXPECT_EQ(+b.afcs().outputs.dual_coupled, c.dual) << c.what;
    EXPECT_EQ(+b.afcs().outputs.HSISEL_side_indicator, c.dual ? 3 : 1) << c.what;
    EXPECT_EQ(+b.afcs().outputs.HSI_right_lt, c.dual ? 200 : 0) << c.what;
    if (c.dual) {
      EXPECT_EQ(+b.fgm(1).side, 1) << "each module on its own side";
    }
  }

  // Side select during the dual approach: every mode cleared, the side 1
  // (not the saved side), the autopilot restarting its basic modes.
  AFCSBench& b = *this;
  b.bed.fde->flightInstrumentData.IAS_kt = 140.0;
  CapturedApproach(100.0, 102.0);
  ASSERT_EQ(+afcs().outputs.HSISEL_side_indicator, 3);
  afcs().inputs.mode_button = kHsiSelect;
  Pass();
  EXPECT_EQ(+afcs().outputs.HSISEL_side_indicator, 1);
  EXPECT_EQ(+afcs().outputs.dual_coupled, 0);
  EXPECT_EQ(+fgm(0).current_lat_mode, 0);
  EXPECT_EQ(+fgm(1).current_vert_mode, 0);
  afcs().inputs.mode_button = 0;
  Pass();
  EXPECT_EQ(+fgm(0).current_lat_mode, 1);
  EXPECT_EQ(+fgm(0).current_vert_mode, 1);
  EXPECT_EQ(+afcs().outputs.AP_engaged, 3);
}

TEST_F(AFCSLawsTest, ServoCommandsFromTheMasterUnit) {
  // LNAV by bank: a bank command 10 degrees left of the present level attitude.
  FmsSource();
  fmc->FMC[0].nav.steer_by_bank = 1;
  fmc->FMC[0].nav.commanded_bank = -10.0;
  Press(kNav);
  ASSERT_NEAR(+fgm(0).bank_cmd, 10.0, 1e-9);
  // 10 deg/s asked, 7 deg/s^2 (times 5) with the aircraft still, gain 0.75,
  // airspeed gain 0.675 at 180 kt.
  const double expected = -(7.0 / 57.29577951308232 * 5.0 * 0.75) * 0.675;
  EXPECT_NEAR(+afcs().outputs.roll_servo_cmd, expected, 1e-9);
  bed.fde->settleCounter = 9;
  Pass();
  EXPECT_NEAR(+afcs().outputs.roll_servo_cmd, expected / 10.0, 1e-9);
  bed.fde->settleCounter = 0;

  for (double aux : {2.0, -2.0}) {
    for (auto& unit : bed.ahrs->AHRS) unit.outputs.aux[1] = aux;
    Pass();
    EXPECT_EQ(+afcs().outputs.pitch_servo_cmd, aux > 0 ? -0.15 : 0.15);
  }
}

// The servos and the yaw damper close their loops on the unit the master
// module flies on: after AHRS 1 loses its power and PFD 1 is reverted to
// AHRS 2, that is AHRS 2, never the frozen AHRS 1. On a unit whose attitude
// is invalid neither the autopilot nor the yaw damper engages, and an
// engaged yaw damper lets go. Each unit's pitch-acceleration term drives the
// pitch servo to its opposite stop and its lateral acceleration the yaw
// damper to the opposite side, so the commands tell which unit they read.
TEST_F(AFCSLawsTest, ServosAndYawDamperReadTheUnitTheMasterModuleFliesOn) {
  struct Row {
    const char* note;
    uint8_t pfd1_ahrs_source;
    uint8_t ahrs1_valid;
    uint8_t hsi_side;  // 1 the left, 2 the right
    int expected_unit;  // -1: nothing engages
  };
  const Row rows[] = {
      {"both units good", 0, 1, 1, 0},
      {"AHRS 1 unpowered, PFD 1 reverted to AHRS 2", 1, 0, 1, 1},
      {"AHRS 1 unpowered, the right side coupled", 0, 0, 2, 1},
      {"AHRS 1 unpowered and still selected", 0, 0, 1, -1},
  };
  for (const Row& r : rows) {
    AFCSBench b;
    b.bed.fde->flightInstrumentData.IAS_kt = 180.0;
    AHRSUnitType* units = b.bed.ahrs->AHRS;
    units[0].outputs.aux[1] = 2.0;
    units[1].outputs.aux[1] = -2.0;
    units[0].outputs.accel_Lat = 1.0;
    units[1].outputs.accel_Lat = -1.0;
    b.bed.efis->PFD1_.ahrsSource = r.pfd1_ahrs_source;
    if (r.hsi_side == 2) b.Press(kHsiSelect);
    b.Press(kYdEngage);
    // AHRS 1 loses its power with the yaw damper engaged: its outputs freeze
    // and are flagged.
    units[0].outputs.att_Valid = units[0].outputs.hdg_Valid = units[0].outputs.vSpeed_Valid = r.ahrs1_valid;
    b.Pass(2);
    b.Press(kApEngage);
    b.Pass(50);
    const AFCSOutputsType& out = b.afcs().outputs;
    if (r.expected_unit < 0) {
      EXPECT_EQ(+out.AP_engaged, 0) << r.note;
      EXPECT_EQ(+out.YD_engaged, 0) << r.note;
      continue;
    }
    EXPECT_EQ(+out.AP_engaged, 3) << r.note;
    EXPECT_EQ(+out.YD_engaged, 3) << r.note;
    EXPECT_EQ(+out.pitch_servo_cmd, r.expected_unit == 0 ? -0.15 : 0.15) << r.note;
    EXPECT_EQ(out.yaw_damper_cmd < 0, r.expected_unit == 0) << r.note << ": " << out.yaw_damper_cmd;
  }
}

TEST_F(AFCSLawsTest, AutoTrimOnlyEngagedAndWithTheElevatorOffNeutral) {
  struct Case {
    bool engaged;
    double elevator;
    uint8_t disconnect;
    double trim_per_pass;
  } cases[] = {
      {true, -0.03, 0, -0.001}, {true, 0.03, 0, 0.001}, {true, 0.015, 0, 0}, {false, -0.03, 0, 0}, {true, -0.03, 1, 0}};
  for (const Case& c : cases) {
    AFCSBench b;
    if (c.engaged) b.Press(kApEngage);
    b.afcs().pitchChannelFSIDisconnect = c.disconnect;
    b.bed.flight_controls->sensors.Elevator0 = c.elevator;
    b.afcs().outputs.pitch_trim_cmd = 0.0;
    b.Pass(10);
    EXPECT_NEAR(+b.afcs().outputs.pitch_trim_cmd, 10 * c.trim_per_pass, 1e-12) << c.elevator;
  }
}

TEST_F(AFCSLawsTest, YawDamperComputedAlwaysAndForcedOff) {
  bed.fde->flightInstrumentData.IAS_kt = 150.0;
  for (auto& unit : bed.ahrs->AHRS) unit.outputs.accel_Lat = 1.0;
  Pass(200);
  EXPECT_NEAR(+afcs().outputs.yaw_damper_cmd, -0.08254 * 0.5, 1e-9) << "with the yaw damper off";
  bed.fde->flightInstrumentData.beta_rad = -2.0;
  Pass(200);
  EXPECT_NEAR(+afcs().outputs.yaw_damper_cmd, -0.08254 * 0.5 / 2.0 * 0.5, 1e-3) << "divided by a large sideslip";
  afcs().QTG_YD_force_OFF = 1;
  Pass();
  EXPECT_EQ(+afcs().outputs.yaw_damper_cmd, 0.0);
}

TEST_F(AFCSLawsTest, WithoutAFCSPowerNothingIsEngaged) {
  Press(kApEngage);
  afcs().outputs.AP_diseng_warning = 1;
  SetModulePower(0, false);
  Pass();
  EXPECT_EQ(+afcs().outputs.AP_engaged, 0);
  EXPECT_EQ(+afcs().outputs.YD_engaged, 0);
  EXPECT_EQ(+afcs().outputs.AP_diseng_warning, 0);
  EXPECT_EQ(+afcs().outputs.AP_engaged_left_lt, 0);
  bed.SetAdvisoryLights(150, 1);
  Pass();
  EXPECT_EQ(+afcs().outputs.AP_engaged_left_lt, 150) << "lamp test";
}

TEST_F(AFCSLawsTest, SharedCockpitWheelReferenceAndBars) {
  SetAttitude(-2.0, 0.0);
  Press(kVs);
  Pass();
  EXPECT_EQ(+afcs().sc_pitchwheel_mode, 3);
  EXPECT_EQ(+afcs().sc_pitchwheel_data, 0.0f) << "stand-alone: published";
  afcs().sc_pitchwheel_data = 1500.0f;
  Pass();
  EXPECT_EQ(+fgm(0).current_vertcmd_vspeed, 0) << "stand-alone: never applied";

  // Connected: the other seat's value is taken, within the law's limits.
  bed.shared_cockpit->connected = 1;
  bed.shared_cockpit->FCSStatus = 'S';
  Pass();
  afcs().sc_pitchwheel_data = 9000.0f;
  afcs().sc_FD_lat_data = 0.25f;
  afcs().sc_FD_vert_data = std::nanf("");
  Pass();
  EXPECT_EQ(+fgm(0).current_vertcmd_vspeed, 4000);
  EXPECT_EQ(+fgm(1).current_vertcmd_vspeed, 4000);
  EXPECT_EQ(+fgm(1).FD_lat_cmd, 0.25) << "the slave shows the master's bars";

  // Becoming master: the references restart from each PFD's attitude.
  bed.shared_cockpit->FCSStatus = 'M';
  SetAttitude(-4.0, 3.0);
  Pass();
  EXPECT_NEAR(+fgm(1).pitch_cmd, -4.0, 1e-9);
  EXPECT_NEAR(+afcs().sc_FD_lat_data, static_cast<float>(+fgm(0).FD_lat_cmd), 1e-6);
}

}  // namespace

namespace {

TEST_F(AFCSLawsTest, NonFiniteInputsLeaveTheCommandsAsTheyWere) {
  Engage();
  bed.efis->bugs.HDG_L_bug = 120;
  Press(kHdg);
  Press(kVs);
  afcs().inputs.pitch_wheel_delta = -10;  // 1000 ft/min up
  Pass(3);
  const double bank_cmd = fgm(0).bank_cmd, pitch_cmd = fgm(0).pitch_cmd;
  for (auto& unit : bed.ahrs->AHRS) unit.outputs.speed_Yaw = unit.outputs.speed_Pitch = std::nan("");
  Pass();
  EXPECT_EQ(+fgm(0).bank_cmd, bank_cmd);
  EXPECT_EQ(+fgm(0).pitch_cmd, pitch_cmd);
  EXPECT_TRUE(std::isfinite(fgm(0).FD_lat_cmd));
  EXPECT_TRUE(std::isfinite(afcs().outputs.roll_servo_cmd));

  for (auto& unit : bed.ahrs->AHRS) unit.outputs.speed_Yaw = unit.outputs.speed_Pitch = 0.0;
  NavSourceType& s = UseSource(NavSystem_NAVSOURCE_NAV1);
  s.needle = 0.5;
  s.selected_course = 40.0;
  Press(kNav);
  ASSERT_EQ(+fgm(0).current_lat_mode, 5);
  const double target = fgm(0).hdg_target;
  bed.fde->flightInstrumentData.WDA_rad = std::nan("");
  Pass();
  EXPECT_EQ(+fgm(0).hdg_target, target) << "a bad drift angle is not taken";
}

}  // namespace
