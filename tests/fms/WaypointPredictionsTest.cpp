#include <gtest/gtest.h>

#include <cmath>

#include "blocks/PSEUSystemData.h"
#include "tests/fms/NavStepTestBed.h"

namespace {

constexpr int64_t kYear1To1970 = 62135596800LL;

class WaypointPredictionsTest : public NavStepTestBed {
 protected:
  WaypointPredictionsTest() { pseu_ = GetPSEUSystemData(&registry_); }

  tFMS_waypoint& PlanEntry(int i) { return Unit().mainFlightPlan.entries[i]; }

  // Entries A (IF), B, C, D (TF) along 10N eastward, 10, 20 and 30 nm from A.
  // The leg A->B is active with 4 nm to go; the path holds the active chunk
  // (built from active_to) and one chunk each for C and D.
  void HandBuiltPlan() {
    a_ = Deg(10.0, 10.0);
    b_ = ProjectPosition(a_, 90.0, 10.0);
    c_ = ProjectPosition(b_, 90.0, 20.0);
    d_ = ProjectPosition(c_, 90.0, 30.0);
    Add(0, Entry("IF", 100, a_));
    Add(0, Entry("TF", 101, b_));
    Add(0, Entry("TF", 102, c_));
    Add(0, Entry("TF", 103, d_));
    Nav().active_from = PlanEntry(0);
    Nav().active_to = PlanEntry(1);
    Nav().direct_to_entry_id = 102;
    Straight(0, 0, a_, b_, 1).waypoint = kPathChunkRefTo;
    Straight(0, 1, b_, c_, 2);
    Straight(0, 2, c_, d_, 3);
    Nav().FMCToChunk = 0;
    Nav().leg_distance_to_go = 4.0;
    Unit().sensorData.trueAirspeed = 200.0;
    Unit().sensorData.gmtSeconds = kYear1To1970 + 1000;
    fde_->flightInstrumentData.magVar_rad = 0.0;
    fde_->environmentalData.windSpeed_kt = 0.0;
  }

  PSEUSystemData* pseu_;
  GeoPosition a_{}, b_{}, c_{}, d_{};
};

TEST_F(WaypointPredictionsTest, GroundSpeedFromWindSolvesTheTriangle) {
  struct Case {
    double wd, ws, tas, course, expected;
  } cases[] = {
      {90.0, 20.0, 200.0, 90.0, 180.0},        // from ahead
      {270.0, 20.0, 200.0, 90.0, 220.0},       // from behind
      {0.0, 0.0, 200.0, 45.0, 200.0},          // calm
      {90.0, 100.0, 100.0, 90.0, 0.00001},     // as strong as the airspeed from ahead
      {90.0, 150.0, 100.0, 90.0, 50.0},        // stronger: the magnitude
      {90.0, 20.0, 49.9, 90.0, 0.0},           // below 50 kt of airspeed
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(CFMSSystem::GroundSpeedFromWind(c.wd, c.ws, c.tas, c.course), c.expected, 1e-6)
        << c.wd << "/" << c.ws << " at " << c.tas;
  }
  // A crosswind: sqrt(200^2 - 20^2).
  EXPECT_NEAR(CFMSSystem::GroundSpeedFromWind(0.0, 20.0, 200.0, 90.0), std::sqrt(200.0 * 200.0 - 400.0), 1e-6);
}

TEST_F(WaypointPredictionsTest, PerChunkDistancesTimesAndArrivalTimes) {
  HandBuiltPlan();
  Unit().mainFlightPlan.changed = 1;
  system_->UpdateWaypointPredictions(Unit());

  const tFMS_waypoint& to = Nav().active_to;
  EXPECT_FLOAT_EQ(+to.predictedDistance, 4.0f);
  EXPECT_NEAR(to.predictedCourse, 90.0, 0.2);
  EXPECT_NEAR(to.predictedTime, 4.0 / 200.0, 1e-6);
  EXPECT_EQ(+to.predictedEta, 1000 + static_cast<int64_t>(4.0 / 200.0 * 3600.0));
  // The plan's copy of the active entry gets the same figures.
  EXPECT_FLOAT_EQ(+PlanEntry(1).predictedDistance, 4.0f);
  EXPECT_EQ(+PlanEntry(1).predictedEta, +to.predictedEta);

  EXPECT_NEAR(PlanEntry(2).predictedDistance, 20.0, 1e-3);
  EXPECT_NEAR(PlanEntry(2).predictedTime, 0.1, 1e-6);
  EXPECT_NEAR(PlanEntry(3).predictedDistance, 30.0, 1e-3);
  const double t2 = 4.0 / 200.0 + PlanEntry(2).predictedTime;
  const double t3 = t2 + PlanEntry(3).predictedTime;
  EXPECT_EQ(+PlanEntry(2).predictedEta, 1000 + static_cast<int64_t>(t2 * 3600.0));
  EXPECT_EQ(+PlanEntry(3).predictedEta, 1000 + static_cast<int64_t>(t3 * 3600.0));
  EXPECT_EQ(+system_->pathState[0].pathRebuilt, 0);
}

TEST_F(WaypointPredictionsTest, TrackToFixLegsGetTheirGreatCircleFiguresOnAChange) {
  HandBuiltPlan();
  Nav().FMCPathChunksCount = 0;  // only the plan-wide figures
  PlanEntry(2).fix.magVar = 5.0 * kRad;
  // A TF leg from a fix on the equator gets none.
  PlanEntry(2).predictedDistance = 0.0f;
  Unit().mainFlightPlan.changed = 1;
  system_->UpdateWaypointPredictions(Unit());
  EXPECT_NEAR(PlanEntry(1).predictedDistance, 10.0, 1e-3);
  EXPECT_NEAR(PlanEntry(2).predictedDistance, 20.0, 1e-3);
  EXPECT_NEAR(PlanEntry(2).predictedCourse, 85.0, 0.2);

  PlanEntry(3).predictedDistance = -1.0f;
  PlanEntry(2).fix.lat = 0.0;
  Unit().mainFlightPlan.changed = 1;
  system_->UpdateWaypointPredictions(Unit());
  EXPECT_FLOAT_EQ(+PlanEntry(3).predictedDistance, -1.0f);
}

TEST_F(WaypointPredictionsTest, PlanningSpeed) {
  struct Case {
    double tas;
    int32_t summary;
    double expectedSpeed;  // 0: no times
  } cases[] = {{200.0, 51, 51.0}, {200.0, 50, 200.0}, {49.0, 0, 0.0}, {49.0, 120, 120.0}};
  for (const Case& c : cases) {
    HandBuiltPlan();
    Unit().sensorData.trueAirspeed = c.tas;
    system_->cduState[0].manual_tas = c.summary;
    Unit().mainFlightPlan.changed = 1;
    system_->UpdateWaypointPredictions(Unit());
    if (c.expectedSpeed == 0.0) {
      EXPECT_EQ(+PlanEntry(2).predictedTime, 0.0f);
      EXPECT_EQ(+PlanEntry(2).predictedEta, 0);
      EXPECT_EQ(+Nav().active_to.predictedEta, 0);
      EXPECT_NEAR(PlanEntry(2).predictedDistance, 20.0, 1e-3);  // distances still written
    } else {
      EXPECT_NEAR(PlanEntry(2).predictedTime, 20.0 / c.expectedSpeed, 1e-5) << c.tas << " " << c.summary;
    }
    Unit().mainFlightPlan.count = 0;
  }
}

TEST_F(WaypointPredictionsTest, RefreshedEveryEighthCallOrAtOnceOnAChange) {
  HandBuiltPlan();
  for (int call = 1; call <= 16; ++call) {
    Nav().leg_distance_to_go = call;
    system_->UpdateWaypointPredictions(Unit());
    EXPECT_EQ(+system_->predictionCycle[0], call % 8);
    const bool refreshed = Nav().active_to.predictedDistance == static_cast<float>(call);
    EXPECT_EQ(refreshed, call % 8 == 0) << call;
  }
  // A sequenced leg, a rebuilt path or an edited plan refresh at once.
  for (int what = 0; what < 3; ++what) {
    Nav().leg_distance_to_go = 100.0 + what;
    if (what == 0) system_->legSequenced[0] = 1;
    if (what == 1) system_->pathState[0].pathRebuilt = 1;
    if (what == 2) Unit().mainFlightPlan.changed = 1;
    system_->UpdateWaypointPredictions(Unit());
    EXPECT_FLOAT_EQ(+Nav().active_to.predictedDistance, 100.0f + what) << what;
    system_->legSequenced[0] = 0;
    Unit().mainFlightPlan.changed = 0;
  }
}

TEST_F(WaypointPredictionsTest, TheCountPacesTheSteeringOnEverySecondPass) {
  HandBuiltPlan();
  Place(0, ProjectPosition(a_, 90.0, 6.0), 90.0, 200.0);
  for (int pass = 1; pass <= 6; ++pass) {
    Nav().steeringUpdated = 0;
    system_->UpdateWaypointPredictions(Unit());
    system_->ComputeLateralSteering(0);
    EXPECT_EQ(+Nav().steeringUpdated, pass % 2) << pass;
  }
}

TEST_F(WaypointPredictionsTest, WindsAreSpreadBetweenThePilotsWinds) {
  // P, M, Q after the active entry, with 40 nm into P, then 60 and 20.
  struct Case {
    float intoP, pToM, mToQ;
    uint16_t direction;
    uint8_t speed;
  } cases[] = {{40.0f, 60.0f, 20.0f, 0, 30}, {20.0f, 40.0f, 40.0f, 359, 28}};
  for (const Case& c : cases) {
    HandBuiltPlan();
    Unit().sensorData.trueAirspeed = 90.0;  // no measured wind
    Add(0, Entry("TF", 104, ProjectPosition(d_, 90.0, 10.0)));
    Straight(0, 3, d_, ProjectPosition(d_, 90.0, 10.0), 4);
    // Chunks 1..3 are P, M, Q; their lengths give the leg distances.
    Nav().FMCPathChunks[1].length = c.intoP;
    Nav().FMCPathChunks[2].length = c.pToM;
    Nav().FMCPathChunks[3].length = c.mToQ;
    Nav().FMCPathChunks[0].waypoint = 0;  // the active chunk carries no entry here
    PlanEntry(2).windSource = 1;
    PlanEntry(2).windDirection = 350;
    PlanEntry(2).windSpeed = 20;
    PlanEntry(4).windSource = 1;
    PlanEntry(4).windDirection = 10;
    PlanEntry(4).windSpeed = 40;
    // An entry after the last pilot wind takes it over.
    Add(0, Entry("TF", 105, ProjectPosition(d_, 90.0, 20.0)));
    Straight(0, 4, ProjectPosition(d_, 90.0, 10.0), ProjectPosition(d_, 90.0, 20.0), 5);
    Unit().mainFlightPlan.changed = 1;
    system_->UpdateWaypointPredictions(Unit());
    EXPECT_EQ(+PlanEntry(3).windSource, 2);
    EXPECT_EQ(+PlanEntry(3).windDirection, +c.direction);
    EXPECT_EQ(+PlanEntry(3).windSpeed, +c.speed);
    EXPECT_EQ(+PlanEntry(4).windSource, 1);
    EXPECT_EQ(+PlanEntry(5).windSource, 2);
    EXPECT_EQ(+PlanEntry(5).windDirection, 10);
    EXPECT_EQ(+PlanEntry(5).windSpeed, 40);
    Unit().mainFlightPlan.count = 0;
  }
}

TEST_F(WaypointPredictionsTest, MeasuredWindGoesToTheFirstChunksEntryInFlight) {
  HandBuiltPlan();
  Nav().active_to.windSource = 1;
  PlanEntry(1).windSource = 1;
  fde_->flightInstrumentData.magVar_rad = -10.0 * kRad;
  fde_->environmentalData.windDirection_dgr = 100.5;
  fde_->environmentalData.windSpeed_kt = 33.7;
  Unit().mainFlightPlan.changed = 1;
  system_->UpdateWaypointPredictions(Unit());
  EXPECT_EQ(+Nav().active_to.windSource, 2);
  EXPECT_EQ(+Nav().active_to.windDirection, 90);  // 350 + 100.5 - 360, whole part
  EXPECT_EQ(+Nav().active_to.windSpeed, 33);
  EXPECT_EQ(+PlanEntry(1).windSource, 2);
  EXPECT_EQ(+PlanEntry(1).windDirection, 90);
  // No pilot wind after it: the later entries carry it on.
  EXPECT_EQ(+PlanEntry(3).windSource, 2);
  EXPECT_EQ(+PlanEntry(3).windSpeed, 33);
  // The next refresh flies the active leg into that wind: 33 kt from ahead.
  Unit().mainFlightPlan.changed = 1;
  system_->UpdateWaypointPredictions(Unit());
  EXPECT_NEAR(Nav().active_to.predictedTime, 4.0 / 167.0, 1e-3);

  // A wind speed that is no number or out of range cannot upset the entry.
  fde_->environmentalData.windSpeed_kt = std::nan("");
  fde_->environmentalData.windDirection_dgr = 1e300;
  Unit().mainFlightPlan.changed = 1;
  system_->UpdateWaypointPredictions(Unit());
  EXPECT_EQ(+Nav().active_to.windSpeed, 0);
}

TEST_F(WaypointPredictionsTest, OnTheGroundTheActiveEntryTakesBackItsPlanWind) {
  HandBuiltPlan();
  Unit().sensorData.trueAirspeed = 0.0;
  pseu_->outputs.WOW = 1;
  PlanEntry(1).windSource = 1;
  PlanEntry(1).windDirection = 123;
  PlanEntry(1).windSpeed = 45;
  system_->UpdateWaypointPredictions(Unit());
  EXPECT_EQ(+Nav().active_to.windSource, 1);
  EXPECT_EQ(+Nav().active_to.windDirection, 123);
  EXPECT_EQ(+Nav().active_to.windSpeed, 45);
}

TEST_F(WaypointPredictionsTest, AHoldCircuitCountsEachOfItsChunks) {
  HandBuiltPlan();
  // Entry C owns four in-plan chunks (a circuit), D follows.
  for (int k = 1; k <= 4; ++k) Straight(0, k, b_, c_, 2).length = 5.0;
  Straight(0, 5, c_, d_, 3);
  Unit().mainFlightPlan.changed = 1;
  system_->UpdateWaypointPredictions(Unit());
  const double leg = PlanEntry(2).predictedTime;
  const double expected = Nav().active_to.predictedTime + 4 * leg + PlanEntry(3).predictedTime;
  EXPECT_EQ(+PlanEntry(3).predictedEta, 1000 + static_cast<int64_t>(expected * 3600.0));
}

class ActivePathTest : public WaypointPredictionsTest {};

TEST_F(ActivePathTest, BuildsTheActiveLegAndTheEntriesUpToAKnownEnd) {
  HandBuiltPlan();
  for (int k = 0; k < 3; ++k) Nav().FMCPathChunks[k] = FMCPathChunk{};
  Nav().FMCPathChunksCount = 7;
  Nav().FMCToChunk = -1;
  system_->BuildActivePath(Unit());
  EXPECT_EQ(+Nav().FMCToChunk, 0);
  EXPECT_EQ(+Nav().FMCPathChunksCount, 7);  // the count stays the full rebuild's
  EXPECT_EQ(+Nav().FMCPathChunks[0].waypoint, kPathChunkRefTo);
  // A TF entry ends at its fix: C is built, D is not.
  EXPECT_EQ(+Nav().FMCPathChunks[1].waypoint, PathChunkEntryRef(2));
  EXPECT_EQ(+Nav().FMCPathChunks[2].waypoint, 0u);
}

TEST_F(ActivePathTest, SkipsOnePassInSixtyFourWithAnActiveChunk) {
  HandBuiltPlan();
  for (int u = 0; u < 2; ++u) {
    int skipped_at = -1;
    for (int pass = 1; pass <= 64; ++pass) {
      Nav().FMCPathChunks[0] = FMCPathChunk{};
      system_->activePathCounter[u] = static_cast<uint16_t>(pass - 1);
      if (u == 1) {
        // Unit 1 flies the same leg.
        Unit(1).nav.active_from = Nav().active_from;
        Unit(1).nav.active_to = Nav().active_to;
        Unit(1).nav.FMCToChunk = 0;
        Unit(1).nav.FMCPathChunks[0] = FMCPathChunk{};
      }
      system_->BuildActivePath(Unit(u));
      if (Unit(u).nav.FMCPathChunks[0].type == kChunkEmpty) {
        EXPECT_EQ(skipped_at, -1);
        skipped_at = pass;
      }
    }
    EXPECT_EQ(skipped_at % 64, 32 * u) << u;
  }
  // Without an active chunk it is built on every pass.
  Nav().FMCToChunk = -1;
  system_->activePathCounter[0] = 63;
  Nav().FMCPathChunks[0] = FMCPathChunk{};
  system_->BuildActivePath(Unit());
  EXPECT_NE(+Nav().FMCPathChunks[0].type, kChunkEmpty);
}

TEST_F(ActivePathTest, NoPathEntriesOrNoNextEntry) {
  HandBuiltPlan();
  Nav().active_from.entry_kind = 0;
  Nav().FMCPathChunks[0] = FMCPathChunk{};
  system_->BuildActivePath(Unit());
  EXPECT_EQ(+Nav().FMCPathChunks[0].type, kChunkEmpty);

  Nav().active_from.entry_kind = 4;
  Nav().direct_to_entry_id = 999;  // not in the plan: only the active leg
  Nav().FMCPathChunks[1] = FMCPathChunk{};
  system_->BuildActivePath(Unit());
  EXPECT_NE(+Nav().FMCPathChunks[0].type, kChunkEmpty);
  EXPECT_EQ(+Nav().FMCPathChunks[1].type, kChunkEmpty);
}

}  // namespace
