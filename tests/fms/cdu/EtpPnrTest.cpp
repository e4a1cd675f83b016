#include "fms/cdu/EtpPnr.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

GeoPosition At(double lat_deg, double lon_deg) { return {lat_deg * kDeg, lon_deg * kDeg}; }

// A leg of `nm` due east along the equator from 0/0, flown at 300 kt in
// still air from the coast-out airport with plenty of fuel.
EtpInputs EastLeg(double nm) {
  EtpInputs in;
  in.coast_out = At(0.0, 0.0);
  in.coast_in = At(0.0, nm / 60.0);
  in.present = in.coast_out;
  in.fpl_wind_dir = 0.0;
  in.fpl_wind_speed = 0.0;
  in.data = {0.0, 0.0, 0.0, 0.0, 1000.0, 300.0};
  in.fuel_onboard_lbs = 100000.0;
  in.reserves_lbs = 1000.0;
  return in;
}

// The tolerance of a search result in hours: the 2 nm bracket at the speed.
constexpr double kBracketAt300_h = 2.0 / 300.0;

TEST(EtpPnrTest, WindInterpolationTurnsTheShortWayAndRefusesFractionsOutsideTheLeg) {
  struct Case {
    double d1, s1, d2, s2, t, dir, speed;
  } cases[] = {
      {350, 10, 10, 20, 0.5, 0.0, 15.0},     // through north, not 180
      {10, 10, 350, 30, 0.25, 5.0, 15.0},    // the other way through north
      {360, 10, 20, 10, 0.5, 10.0, 10.0},    // 360 interpolates like 0
      {90, 40, 270, 40, 0.0, 90.0, 40.0},    // the start wind at 0
      {90, 40, 180, 0, 1.0, 180.0, 0.0},     // the end wind at 1
      {90, 40, 180, 0, 1.5, 0.0, 0.0},       // past the end: 0 and 0
      {90, 40, 180, 0, -0.1, 0.0, 0.0},      // before the start
      {90, 40, 180, 0, std::nan(""), 0.0, 0.0},
  };
  for (const Case& c : cases) {
    double dir = -1.0, speed = -1.0;
    InterpolateWind(c.d1, c.s1, c.d2, c.s2, c.t, dir, speed);
    // The binary-angle turn may come out 0.0088 degrees large.
    const double off = std::fabs(std::remainder(dir - c.dir, 360.0));
    EXPECT_LT(off, 0.01) << c.d1 << " to " << c.d2 << " at " << c.t << ": " << dir;
    EXPECT_NEAR(speed, c.speed, 1e-9) << c.d1 << " to " << c.d2 << " at " << c.t;
  }
}

TEST(EtpPnrTest, WindTriangleTakesATasOfZeroAs100AndHasNoSolutionForTooMuchCrosswind) {
  double gs = 0.0;
  ASSERT_TRUE(WindTriangleGroundSpeed(0.0, 0.0, 0.0, 0.0, gs));
  EXPECT_NEAR(gs, 100.0, 1e-9);
  ASSERT_TRUE(WindTriangleGroundSpeed(0.0, 0.0, 20.0, 200.0, gs));  // 20 kt on the nose
  EXPECT_NEAR(gs, 180.0, 1e-9);
  ASSERT_TRUE(WindTriangleGroundSpeed(90.0 * kDeg, 270.0, 20.0, 200.0, gs));  // 20 kt behind
  EXPECT_NEAR(gs, 220.0, 1e-9);
  ASSERT_TRUE(WindTriangleGroundSpeed(0.0, 90.0, 60.0, 100.0, gs));  // crosswind: 100 cos(asin 0.6)
  EXPECT_NEAR(gs, 80.0, 1e-6);
  EXPECT_FALSE(WindTriangleGroundSpeed(0.0, 90.0, 300.0, 200.0, gs));
  EXPECT_FALSE(WindTriangleGroundSpeed(0.0, 90.0, std::nan(""), 200.0, gs));
}

TEST(EtpPnrTest, EtpLiesMidwayInStillAirAndMovesIntoTheWind) {
  EtpInputs in = EastLeg(600.0);
  double hours = 0.0;
  ASSERT_TRUE(ComputeEtpTime(in, hours));
  EXPECT_NEAR(hours, 1.0, kBracketAt300_h);  // 300 nm at 300 kt

  // 50 kt from the east: 250 kt on, 350 kt back; equal times at 350/600 of
  // the leg, flown at 250 kt from the coast-out airport.
  in.data.wind_out_dir = in.data.wind_in_dir = in.fpl_wind_dir = 90.0;
  in.data.wind_out_speed = in.data.wind_in_speed = in.fpl_wind_speed = 50.0;
  ASSERT_TRUE(ComputeEtpTime(in, hours));
  EXPECT_NEAR(hours, 600.0 * 350.0 / 600.0 / 250.0, 2.0 / 250.0);

  in.data.wind_out_dir = in.data.wind_in_dir = in.fpl_wind_dir = 0.0;  // a crosswind above the TAS
  in.data.wind_out_speed = in.data.wind_in_speed = in.fpl_wind_speed = 400.0;
  EXPECT_FALSE(ComputeEtpTime(in, hours));
  EXPECT_FALSE(ComputePnrTime(in, hours));
}

TEST(EtpPnrTest, ALegUnderTwoMilesEndsEachSearchAfterItsFirstStep) {
  // The ETP's first step halves the leg (back takes longer from its end),
  // the PNR's keeps its end with fuel enough and halves it without.
  EtpInputs in = EastLeg(1.5);
  double hours = 0.0;
  ASSERT_TRUE(ComputeEtpTime(in, hours));
  EXPECT_NEAR(hours, 0.75 / 300.0, 1e-9);
  ASSERT_TRUE(ComputePnrTime(in, hours));
  EXPECT_NEAR(hours, 1.5 / 300.0, 1e-9);
  in.fuel_onboard_lbs = 0.0;
  ASSERT_TRUE(ComputePnrTime(in, hours));
  EXPECT_NEAR(hours, 0.75 / 300.0, 1e-9);
}

TEST(EtpPnrTest, PnrReachesTheCoastInAirportWithFuelAndShrinksTowardTheCoastOutOneWithout) {
  EtpInputs in = EastLeg(600.0);
  double hours = 0.0;
  ASSERT_TRUE(ComputePnrTime(in, hours));
  EXPECT_NEAR(hours, 2.0, 1e-6) << "the whole leg";

  // Enough for 1.5 h beyond the reserves: out and back 0.75 h each.
  in.fuel_onboard_lbs = 1500.0 + in.reserves_lbs;
  ASSERT_TRUE(ComputePnrTime(in, hours));
  EXPECT_NEAR(hours, 0.75, kBracketAt300_h);

  // From 60 nm short of the coast-out airport with no fuel to spare: the
  // PNR comes to the time to the coast-out airport.
  in.present = At(0.0, -1.0);
  in.fuel_onboard_lbs = 0.0;
  ASSERT_TRUE(ComputePnrTime(in, hours));
  EXPECT_NEAR(hours, 0.2, kBracketAt300_h);
}

TEST(EtpPnrTest, AnEtpAcrossTheEquatorLiesInTheOtherHemisphere) {
  // 5S to 25N: the ETP lies 900 nm on, at 10N.
  EtpInputs in = EastLeg(0.0);
  in.coast_out = At(-5.0, 0.0);
  in.coast_in = At(25.0, 0.0);
  in.present = in.coast_out;
  double hours = 0.0;
  ASSERT_TRUE(ComputeEtpTime(in, hours));
  EXPECT_NEAR(hours, 3.0, kBracketAt300_h);
}

TEST(EtpPnrTest, FuelOverheadDirectCountsSlowGroundSpeedsAs100AndGoesNegative) {
  EtpInputs in = EastLeg(600.0);
  in.present = At(0.0, -200.0 / 60.0);
  in.data.tas = 200.0;
  in.fuel_onboard_lbs = 10000.0;
  double fuel = 0.0;
  ASSERT_TRUE(FuelOverheadDirect(in, in.coast_out, 0.0, 0.0, fuel));
  EXPECT_NEAR(fuel, 9000.0, 1e-6);  // 1 h at 1000 lb/h
  in.fuel_onboard_lbs = 500.0;
  ASSERT_TRUE(FuelOverheadDirect(in, in.coast_out, 0.0, 0.0, fuel));
  EXPECT_NEAR(fuel, -500.0, 1e-6);
  in.data.tas = 50.0;  // 50 kt counts as 100: 2 h
  ASSERT_TRUE(FuelOverheadDirect(in, in.coast_out, 0.0, 0.0, fuel));
  EXPECT_NEAR(fuel, 500.0 - 2000.0, 1e-6);
  EXPECT_FALSE(FuelOverheadDirect(in, in.coast_out, 0.0, 500.0, fuel));
}

}  // namespace
