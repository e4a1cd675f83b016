/*
 * Checks the bridge's correction formulas as plain functions, without a flight model or a bridge.
 * The curves and tables are tested first, at breakpoints, between them and past their ends; the
 * functions built on them follow, so a wrong table value tends to show in both places.
 * StepTurbulence and StepEngineOutputs keep their filter state in the array or struct the caller
 * passes in, so a second call goes on from where the first left it. The engine test clears E where
 * it needs a fresh start, while the readings in r carry over from block to block.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fdm/FdeFormulas.h"

namespace {

constexpr double kDegToRad = 0.017453292519943295;

struct CurveRow {
  const LookupCurve* curve;
  double x;
  double expected;
  const char* note;
};

}  // namespace

// Between breakpoints the curves run in a straight line, and past the ends they hold the end
// value. On the flight curve 13.75 is midway between 9 and 18.5, so the result is midway between 8
// and 10, which is 9.
TEST(FdeFormulas, ConstantCurvesGiveTheirTableValues) {
  const CurveRow rows[] = {
      {&BladeCommandCurveFlight, -60.0, -50.0, "blade, flight: below -50 holds -50"},
      {&BladeCommandCurveFlight, 9.0, 8.0, "blade, flight: breakpoint"},
      {&BladeCommandCurveFlight, 13.75, 9.0, "blade, flight: between 9 and 18.5"},
      {&BladeCommandCurveFlight, 95.0, 90.0, "blade, flight: above the range"},
      {&BladeCommandCurveGround, -4.713, 2.5, "blade, ground: breakpoint"},
      {&BladeCommandCurveGround, 15.5, 15.5, "blade, ground: identity above 12.5"},
      {&BladeCommandCurveGroundLow, 15.5, 21.25, "blade, ground low: midpoint 12.5..18.5"},
      {&CtAdvanceRatioCurve, 0.25, 1.2, "advance ratio: halfway to 0.5"},
      {&CtAdvanceRatioCurve, 3.0, 1.0, "advance ratio: above the range"},
      {&CtDensityAltitudeCurve, 30000.0, 1.0, "density altitude: neutral"},
      {&CtOffsetCurve, 0.0, -0.025, "offset: below the range"},
      {&CtOffsetCurve, 12.5, -0.003, "offset: between 10 and 15"},
      {&CtOffsetCurve, 50.0, 0.0, "offset: none at power"},
      {&BuffetCurve, 14.15, 0.75, "buffet: between 13 and 15.3"},
      {&BuffetCurve, 32.5, 0.7, "buffet: fading to 40"},
      {&IttFloorCurve, 5.0, -15.0, "ITT floor: below the range"},
      {&IttFloorCurve, 40.0, 356.0, "ITT floor: breakpoint"},
      {&IttFloorCurve, 80.0, 398.65, "ITT floor: between 60 and 100"},
  };
  for (const CurveRow& row : rows) EXPECT_NEAR(row.curve->Evaluate(row.x), row.expected, 1e-9) << row.note;
}

// Each altitude row is evaluated at the torque with its own breakpoints, and only then are the two
// results weighted by altitude. At 21000 ft and 58 % the rows give 0.87188 and 0.91468, and half
// of each makes 0.89328. Blending the breakpoints first would give another number.
TEST(FdeFormulas, DensityTorqueTablesWeighTheirRows) {
  struct Row {
    const DensityTorqueTable* table;
    double altitude_ft, torque_pct, expected;
    const char* note;
  };
  const Row rows[] = {
      {&CtTorqueTable, 12000.0, 90.0, 1.02, "thrust: on a row at a breakpoint"},
      {&CtTorqueTable, 0.0, 10.0, 0.85, "thrust: below both axes"},
      {&CtTorqueTable, 30000.0, 200.0, 1.0, "thrust: above both axes"},
      {&CtTorqueTable, 4000.0, 65.5, (0.949579832 + 1.15) / 2.0, "thrust: midway in a row"},
      {&CtTorqueTable, 6000.0, 100.0, (1.2 + 1.15) / 2.0, "thrust: midway between rows"},
      // 21000 ft: half of the 20000 row (40..76 at 58 %) and half of the 22000 row (40..72 at 58 %).
      {&CtTorqueTable, 21000.0, 58.0,
       0.5 * (0.74 + (1.003759398 - 0.74) * 18.0 / 36.0) + 0.5 * (0.8 + (1.003875969 - 0.8) * 18.0 / 32.0),
       "thrust: between rows with their own breakpoints"},
      {&FuelFlowTable, 25000.0, 53.0, 0.736206897, "fuel flow: top row breakpoint"},
      {&FuelFlowTable, 10000.0, 40.0, (0.876190476 + 0.832038835) / 2.0, "fuel flow: between rows"},
      {&FuelFlowTable, std::nan(""), 90.0, 0.950434783, "fuel flow: a density altitude that is not a number"},
  };
  for (const Row& row : rows)
    EXPECT_NEAR(row.table->Evaluate(row.altitude_ft, row.torque_pct), row.expected, 1e-9) << row.note;
}

TEST(FdeFormulas, PropellerAndEngineCorrections) {
  // Blade command: flight, ground with both propellers turning, below the range.
  EXPECT_NEAR(BladeCommandPitch_deg(0.1, 80.0, false), 5.0929, 1e-3);
  // 0.1 rad is 5.72958 degrees. The ground curve climbs from 4 at 0 to 12.5 at 12.5, giving 7.896;
  // the ground-low curve climbs from 4 to 16 over the same stretch, giving 9.500.
  EXPECT_NEAR(BladeCommandPitch_deg(0.1, 40.0, false), 5.72958 * 8.5 / 12.5 + 4.0, 1e-6);
  EXPECT_NEAR(BladeCommandPitch_deg(0.1, 40.0, true), 5.72958 * 12.0 / 12.5 + 4.0, 1e-6);
  // -1 rad is about -57.3 degrees, past the low end of the curve, so the end value of -50 holds.
  EXPECT_DOUBLE_EQ(BladeCommandPitch_deg(-1.0, 40.0, false), -50.0);
  // From 65 kt to 75 kt the blade eases from the ground curve to the flight
  // curve: 16 degrees of beta are 16 degrees on the ground, 9.4737 in flight.
  const double b16 = 16.0 / 57.2958;
  // 16 degrees lies 7 of the 9.5 degrees from 9 to 18.5, where the flight curve rises from 8 to
  // 10.
  const double flight16 = 8.0 + 7.0 / 9.5 * 2.0;
  EXPECT_NEAR(BladeCommandPitch_deg(b16, 65.0, false), 16.0, 1e-9);
  EXPECT_NEAR(BladeCommandPitch_deg(b16, 70.0, false), (16.0 + flight16) / 2.0, 1e-9);
  // At 72.5 kt three quarters of the way from 65 to 75 are done: a quarter of the ground-low value
  // 22.125 and three quarters of 9.4737 make 12.6365.
  EXPECT_NEAR(BladeCommandPitch_deg(b16, 72.5, true), 0.25 * (16.0 + 3.5 * 10.5 / 6.0) + 0.75 * flight16, 1e-9)
      << "from the ground-low curve";
  EXPECT_NEAR(BladeCommandPitch_deg(b16, 75.0, false), flight16, 1e-9);

  // The table gives 1.02 at 12000 ft and 90 %, and the advance ratio curve gives 1.2 at 0.25;
  // their product is 1.224. The slow propeller halves it.
  EXPECT_NEAR(PropellerCtFactor(0.0, 1000.0, 12000.0, 90.0, 0.25), 1.224, 1e-9);
  EXPECT_NEAR(PropellerCtFactor(0.0, 325.0, 12000.0, 90.0, 0.25), 0.612, 1e-9) << "a slow propeller";
  EXPECT_NEAR(PropellerCtFactor(1.0, 1000.0, 12000.0, 90.0, 0.25), 0.7 * 1.224, 1e-9);
  // The icing model's highest level would make the ice term negative.
  for (double level : {3.34, 4.0, 10.0}) EXPECT_EQ(PropellerCtFactor(level, 1000.0, 12000.0, 90.0, 0.25), 0.0) << level;

  // The next two rows sit exactly on the limits, 800 rpm and 75, and must already give no offset.
  EXPECT_NEAR(PropellerCtOffset(900.0, 100.0, 5.0), -0.0175, 1e-12);
  EXPECT_EQ(PropellerCtOffset(800.0, 100.0, 5.0), 0.0) << "governing only above 800 rpm";
  EXPECT_EQ(PropellerCtOffset(900.0, 75.0, 5.0), 0.0) << "in flight only";

  EXPECT_NEAR(EngineFuelFlowFactor(25000.0, 53.0, 200.0), 0.736206897, 1e-9);
  // The last argument sets how much of the table's departure from 1 is applied, and its sign does
  // not matter: 200 gives all of it, -50 half, 0 none.
  EXPECT_NEAR(EngineFuelFlowFactor(25000.0, 53.0, -50.0), 1.0 + (0.736206897 - 1.0) * 0.5, 1e-9);
  EXPECT_EQ(EngineFuelFlowFactor(25000.0, 53.0, 0.0), 1.0);
}

TEST(FdeFormulas, TurbulenceAddsNothingUpToLevelFiveAndItsFullAmountAtTheTop) {
  // With filters and inputs all at 1 the outputs show the scaling by level alone, so level 5 must
  // give exact zeros even though the filters are not empty.
  double filters[4] = {1.0, 1.0, 1.0, 1.0};
  const double ones[4] = {1.0, 1.0, 1.0, 1.0};
  TurbulenceOutput t = StepTurbulence(filters, 5, ones);
  EXPECT_EQ(t.north_fps, 0.0);
  EXPECT_EQ(t.down_fps, 0.0);
  EXPECT_EQ(t.q_rps, 0.0);
  t = StepTurbulence(filters, 255, ones);
  EXPECT_NEAR(t.north_fps, 75.0, 1e-9);
  EXPECT_NEAR(t.east_fps, 75.0, 1e-9);
  EXPECT_NEAR(t.down_fps, 200.0, 1e-9);
  EXPECT_NEAR(t.p_rps, 1.5, 1e-9);
  EXPECT_NEAR(t.q_rps, 3.0, 1e-9);
  EXPECT_NEAR(t.r_rps, 1.5, 1e-9);
  // The fourth filter is held to -1..1 whatever comes in.
  double wild[4] = {0.0, 0.0, 0.0, 500.0};
  StepTurbulence(wild, 200, ones);
  EXPECT_EQ(wild[3], 1.0);
  EXPECT_NEAR(wild[2], 1.0 / 71.0, 1e-12);
}

TEST(FdeFormulas, BinaryAngleDifferencesKeepTheHostsFullTurn) {
  struct Row {
    double a_deg, b_deg, expected_deg, tolerance;
    const char* note;
  };
  // The 1e-3 tolerance is finer than the 0.0088 degrees by which the binary turn exceeds 360. The
  // first row would therefore fail with an exact turn, and the second with the longer one.
  const Row rows[] = {
      {10.0, 350.0, 20.0088, 1e-3, "across north: the binary turn is 360.0088 degrees"},
      {350.0, 10.0, -20.0, 1e-3, "across north the other way"},
      {30.0, 10.0, 20.0, 1e-6, "plain difference"},
      {-10.0, 10.0, -20.0, 1e-3, "a negative angle is brought into the turn first"},
      {370.0, 0.0, 10.0, 1e-3, "above a turn likewise"},
  };
  for (const Row& row : rows)
    EXPECT_NEAR(BinaryAngleDifference_rad(row.a_deg * kDegToRad, row.b_deg * kDegToRad) / kDegToRad, row.expected_deg,
                row.tolerance)
        << row.note;
  EXPECT_EQ(BinaryAngleDifference_rad(std::nan(""), 0.0), 0.0);
}

TEST(FdeFormulas, EngineOutputsFilterFloorAndLimit) {
  EngineReadings r{};
  r.prop_rpm = 0.0;
  r.diameter_ft = 13.0;
  r.aero_u_fps = 200.0;
  FDEEngineParamsData E{};
  // The advance ratio divides by the propeller speed, so zero rpm needs this fixed result instead.
  EXPECT_EQ(StepEngineOutputs(E, r, 15.0, 450000.0), 1000.0) << "a propeller standing still";

  // Little fuel flowing: the floor is the air temperature.
  E = {};
  // The fuel flow is filtered too: with a reading of 0, one pass takes 156 to 155.6 and the 160
  // below to 159.6. The indication starts at 0 and covers 1/1201 of the way to the floor.
  E.FF_pph = 156.0;
  E.NH_pct = 40.0;
  StepEngineOutputs(E, r, 15.0, 450000.0);
  EXPECT_NEAR(E.ITT_C, 15.0 / 1201.0, 1e-12);
  // At 160 pph and NH 40 % the floor is 356 degrees.
  E = {};
  E.FF_pph = 160.0;
  E.NH_pct = 40.0;
  StepEngineOutputs(E, r, 15.0, 450000.0);
  EXPECT_NEAR(E.ITT_C, 356.0 / 1201.0, 1e-9);

  // A hot engine drives the indication up, but never past 915.
  E = {};
  // One pass toward 1000 would add 85.01 / 1201, about 0.071, and end at 915.06, so the limit has
  // to act.
  E.ITT_C = 914.99;
  r.ITT_C = 1000.0;
  StepEngineOutputs(E, r, 15.0, 450000.0);
  EXPECT_EQ(E.ITT_C, 915.0);
  E.ITT_C = 500.0;
  StepEngineOutputs(E, r, 15.0, 450000.0);
  EXPECT_NEAR(E.ITT_C, (1200.0 * 500.0 + 1000.0) / 1201.0, 1e-9);
  // With its sensor failed it reads faster, scaled by the fuel flow.
  E = {};
  E.ITT_C = 500.0;
  E.FF_pph = 401.0 * 100.0 / 400.0;  // 100 pph after this pass's filter
  r.is_itt_sensor_failed = true;
  r.fuel_flow_pph = 0.0;
  StepEngineOutputs(E, r, 15.0, 450000.0);
  // The failed sensor weighs the old value by 300 instead of 1200, and 100 pph doubles the 1000
  // degrees, giving about 504.98.
  EXPECT_NEAR(E.ITT_C, (300.0 * 500.0 + 1000.0 * 2.0) / 301.0, 1e-9);
  r.is_itt_sensor_failed = false;

  // Torque from the propeller's air load, held at 175 %.
  E = {};
  r.aero_power_ftlbfps = 900000.0;
  r.prop_rpm = 1200.0;
  const double J = StepEngineOutputs(E, r, 15.0, 450000.0);
  EXPECT_EQ(E.torque_pct, 175.0);
  // The filter takes in the held 175, not the raw torque, so the limit has to come before the
  // filter.
  EXPECT_NEAR(E.torqueFiltered_pct, 175.0 / 101.0, 1e-12);
  // 1200 rpm is 20 turns a second, so 200 / (13 x 20) is about 0.769.
  EXPECT_NEAR(J, 200.0 / (13.0 * 20.0), 1e-12);
  r.prop_rpm = 2000.0;
  StepEngineOutputs(E, r, 15.0, 450000.0);
  EXPECT_EQ(E.propRPM, 1350.0);
  EXPECT_NEAR(E.engineBaseTemp_C, 15.0 / 8.0 + 15.0, 1e-12);
}
