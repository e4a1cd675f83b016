/*
 * Checks the fuel page's numbers: fuel left, endurance and range from plain inputs, then distance,
 * time and arrival time for a destination. The first two tests call free functions. The others
 * fill the plan, the path chunks and the sensor data through the fixture, run
 * UpdateFuelPredictions and read the results back from the CDU state. That state lives on between
 * updates, and the redraw flag decides whether a picked destination gives way to the plan's. A
 * result of -1 stands for no value and is kept apart from a true 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "fms/cdu/FuelPredictions.h"
#include "tests/fms/cdu/CduFuelTestBed.h"

namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

TEST(FuelPrediction, GivesFuelEnduranceAndRangeOrNothingWithoutConfirmedFuelOrAFlow) {
  // First row: an hour at 1000 pph burns 1000 of 5000 lbs, the other 4000 last 4 h or 14400 s, and
  // 4 h at 250 kt give 1000 nm. In the run-out row the fuel goes on to 1500 - 2000 = -500, while
  // endurance and range stop at 0.
  struct Case {
    bool confirmed;
    double t_s, gs_kt, flow_pph, fob_lbs;
    double fuel_after, endurance_s, range_nm;
    const char* note;
  } cases[] = {
      {true, 3600, 250, 1000, 5000, 4000, 14400, 1000, "an hour ahead"},
      {true, 0, 250, 1000, 5000, 5000, 18000, 1250, "now"},
      {true, 0, 0, 1000, 5000, 5000, 18000, -1, "no ground speed: no range"},
      {true, 7200, 250, 1000, 1500, -500, 0, 0, "run out: endurance and range 0"},
      {true, 0, 250, 0.5, 5000, -1, -1, -1, "a flow below 1"},
      {true, 0, 250, kNan, 5000, -1, -1, -1, "a flow that is not a number"},
      {false, 0, 250, 1000, 5000, -1, -1, -1, "fuel on board not confirmed"},
  };
  for (const Case& c : cases) {
    const FuelPrediction p = PredictFuel(c.confirmed, c.t_s, c.gs_kt, c.flow_pph, c.fob_lbs);
    EXPECT_NEAR(p.fuel_after_lbs, c.fuel_after, 1e-9) << c.note;
    EXPECT_NEAR(p.endurance_s, c.endurance_s, 1e-9) << c.note;
    EXPECT_NEAR(p.range_nm, c.range_nm, 1e-9) << c.note;
  }
}

TEST(FuelPrediction, UsesTheSensorGroundSpeedFrom100Knots) {
  EXPECT_EQ(PredictionGroundSpeed(99.0), -1.0);
  EXPECT_EQ(PredictionGroundSpeed(100.0), 100.0);
  // Comparisons with NaN are false, so the limit has to be tested in a way that turns NaN down
  // along with low speeds.
  EXPECT_EQ(PredictionGroundSpeed(kNan), -1.0);
}

// A plan W0..W3 whose path has one chunk per entry, flown toward W1: the
// active chunk (chunk 0) counts from the aircraft by the TO entry's
// remaining distance and time.
class FuelPredictionsTest : public CduFuelTestBed {
 protected:
  FuelPredictionsTest() {
    tFMS_flight_plan& plan = Unit().mainFlightPlan;
    plan.count = 4;
    for (int i = 0; i < 4; ++i) {
      tFMS_waypoint& e = plan.entries[i];
      e = tFMS_waypoint{};
      e.entry_kind = 4;
      e.id = 100 + i;
      std::snprintf(e.fix.ident, sizeof e.fix.ident, "W%d", i);
      e.fix.lon = (i == 3 ? 0.1 : -0.1);
      e.predictedTime = 0.5f;  // hours
    }
    // This is a copy: W1's plan entry keeps its 0.5 h while the active entry gets 0.25 h, so the
    // expected times show which of the two was used.
    Unit().nav.active_to = plan.entries[1];
    Unit().nav.active_to.predictedDistance = 40.0f;
    Unit().nav.active_to.predictedTime = 0.25f;
    Unit().sensorData.groundSpeed = 200.0;
  }
  CduUnitState& S() { return Cdu(); }
  // Chunks for entries 1..3; `in_plan` marks them as chunks of the plan.
  void BuildPath(bool in_plan = true) {
    FMCNavType& nav = Unit().nav;
    nav.FMCPathChunksCount = 3;
    for (int c = 0; c < 3; ++c) {
      nav.FMCPathChunks[c] = FMCPathChunk{};
      nav.FMCPathChunks[c].waypoint = PathChunkEntryRef(c + 1);
      // Chunk c leads to entry c + 1. The length differs from the 40 nm left to W1, so taking the
      // active chunk in full would give 300 nm instead of 240.
      nav.FMCPathChunks[c].length = 100.0;
      nav.FMCPathChunks[c].flags = in_plan ? ChunkInPlan : 0;
    }
  }
  void Update(bool redraw = false) { system_->UpdateFuelPredictions(Unit(), redraw); }
  void PickDestination(const char* ident, double lat_rad, double lon_rad) {
    std::snprintf(S().to_waypoint_ident, sizeof S().to_waypoint_ident, "%s", ident);
    S().to_waypoint_lat = lat_rad;
    S().to_waypoint_lon = lon_rad;
  }
};

TEST_F(FuelPredictionsTest, APlanDestinationTakesTheLastChunksEntryAndThePlansTimesEvenWithAnEnteredSpeed) {
  BuildPath();
  S().fuel_ground_speed = 500.0;
  S().fuel_ground_speed_manual = 1;
  Update(true);
  EXPECT_STREQ(S().to_waypoint_ident, "W3");
  // 40 nm to W1, then W2 and W3's chunks.
  EXPECT_NEAR(S().to_distance, 240.0, 1e-6);
  // 0.25 h to W1, then W2's and W3's 0.5 h: not 240 nm at 500 kt.
  EXPECT_NEAR(S().to_ete, 1.25 * 3600.0, 1e-3);
  EXPECT_EQ(S().to_eta, kNoon + 4500);
  EXPECT_EQ(S().fuel_ground_speed, 500.0);
  EXPECT_EQ(+S().local_time_offset_negative, 0) << "W3 lies east of Greenwich";

  // A missed approach after the runway (chunks outside the plan) adds
  // neither distance nor time: both end where the plan's legs end.
  BuildPath();
  Unit().nav.FMCPathChunks[2].flags = 0;
  Update(true);
  EXPECT_NEAR(S().to_distance, 140.0, 1e-6);
  EXPECT_NEAR(S().to_ete, 0.75 * 3600.0, 1e-3);
  BuildPath(false);
  Update(true);
  // With no chunk in the plan, the active leg's remaining 40 nm and 0.25 h still count.
  EXPECT_NEAR(S().to_distance, 40.0, 1e-6);
  EXPECT_NEAR(S().to_ete, 0.25 * 3600.0, 1e-3);
}

TEST_F(FuelPredictionsTest, WithoutChunksThereIsNoDestination) {
  Unit().nav.FMCPathChunksCount = 0;
  Update(true);
  EXPECT_STREQ(S().to_waypoint_ident, "");
  EXPECT_EQ(S().to_distance, -1.0);
  EXPECT_EQ(S().to_ete, -1.0);
  EXPECT_EQ(S().to_eta, -1);
  EXPECT_EQ(S().to_eta_local, -1);
}

TEST_F(FuelPredictionsTest, APickedDestinationIsReachedAtTheGroundSpeedOrNotAtAllWithoutOne) {
  Unit().sensorData.latitude = 0.0;
  Unit().sensorData.longitude = 0.0;
  PickDestination("EDDM", 1.0 * kDegToRad, 1.0e-9);  // 60 nm north
  Update();
  EXPECT_STREQ(S().to_waypoint_ident, "EDDM");
  EXPECT_NEAR(S().to_distance, 60.0, 1e-6);
  // 60 nm at 200 kt take 0.3 h, or 1080 s.
  EXPECT_NEAR(S().to_ete, 60.0 / 200.0 * 3600.0, 1e-3);
  EXPECT_NEAR(static_cast<double>(S().to_eta), kNoon + 1080.0, 1.0);

  // 99 kt is no ground speed: the ident stays, nothing else.
  Unit().sensorData.groundSpeed = 99.0;
  Update();
  EXPECT_STREQ(S().to_waypoint_ident, "EDDM");
  // No manual speed is set here, so the sensor's value replaces fuel_ground_speed, and 99 kt turns
  // it into -1. The entered 500 kt in the plan test stayed.
  EXPECT_EQ(S().fuel_ground_speed, -1.0);
  EXPECT_EQ(S().to_distance, -1.0);
  EXPECT_EQ(S().to_ete, -1.0);
  EXPECT_EQ(S().to_eta, -1);
}

TEST_F(FuelPredictionsTest, LocalTimeFollowsTheOffsetOnTheDestinationsSideOfGreenwich) {
  Unit().sensorData.latitude = 0.0;
  Unit().sensorData.longitude = 0.0;
  struct Case {
    double lon_rad;
    int16_t offset_h;
    int64_t local_minus_utc_s;  // or -1: no local time
    const char* note;
  } cases[] = {
      {-0.1, 3, -3 * 3600, "west: three hours before UTC"},
      {0.1, 3, 3 * 3600, "east: three hours after"},
      {-0.1, 0, 0, "an offset of 0"},
      {0.1, -1, -1, "the offset cleared"},
  };
  for (const Case& c : cases) {
    PickDestination("DEST", 0.01, c.lon_rad);
    S().local_time_offset = c.offset_h;
    Update(true);  // a fresh drawing takes the side from the position
    // Guards the row with offset 0: if both times were -1, their difference would also be 0 and
    // the row would pass without an arrival time.
    ASSERT_GT(S().to_eta, 0) << c.note;
    if (c.local_minus_utc_s == -1) {
      EXPECT_EQ(S().to_eta_local, -1) << c.note;
    } else {
      EXPECT_EQ(S().to_eta_local - S().to_eta, c.local_minus_utc_s) << c.note;
    }
  }
}

TEST_F(FuelPredictionsTest, AFreshDrawingGivesThePlanDestinationBackOverAPickedOne) {
  BuildPath();
  PickDestination("EDDM", 0.01, 0.01);
  // Without a redraw the picked destination stands, even though a path exists.
  Update();
  EXPECT_STREQ(S().to_waypoint_ident, "EDDM");
  Update(true);
  EXPECT_STREQ(S().to_waypoint_ident, "W3");
  EXPECT_EQ(S().to_waypoint_lat, 0.0);
  EXPECT_EQ(S().to_waypoint_lon, 0.0);
}

TEST_F(FuelPredictionsTest, FormatTimeHmShowsDashesForATimeTheCalendarCannotHold) {
  EXPECT_STREQ(system_->FormatTimeHm(kNoon + 3 * 60), "12:03");
  EXPECT_STREQ(system_->FormatTimeHm(-5), "--:--");
  // This many seconds reach some 292 billion years ahead, a year that does not fit an int.
  EXPECT_STREQ(system_->FormatTimeHm(std::numeric_limits<int64_t>::max()), "--:--");
}

}  // namespace
