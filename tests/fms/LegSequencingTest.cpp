#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/fms/NavStepTestBed.h"

namespace {

// Unit 0 flies east from P0 to P1 (chunk 0, entry 1); the next leg turns
// right onto south to P2 (chunk 1, entry 2).
class LegSequencingTest : public NavStepTestBed {
 protected:
  LegSequencingTest() {
    Add(0, Entry("IF", 10, p0_));
    Add(0, Entry("TF", 11, p1_));
    Add(0, Entry("TF", 12, p2_));
    Nav().active_from = Unit().mainFlightPlan.entries[0];
    Nav().active_to = Unit().mainFlightPlan.entries[1];
    Nav().direct_to_entry_id = 12;
    Straight(0, 0, p0_, p1_, 1);
    Straight(0, 1, p1_, p2_, 2);
    Nav().FMCToChunk = 0;
    Nav().navPhase = 1;
    // Near P1 on the leg's course at 120 kt.
    Place(0, ProjectPosition(p1_, 270.0, 1.6), Nav().FMCPathChunks[0].course / kRad, 120.0);
  }

  // One sequencing run on the unit's evaluation pass with fresh guidance.
  bool SequenceAt(double distance_to_go, double relative_bearing = 0.0, double cross_track = 0.0) {
    Guidance(0, distance_to_go, relative_bearing, cross_track);
    ArmSequencing(0);
    system_->legSequenced[0] = 0;
    system_->SequenceLegs(Unit());
    return system_->legSequenced[0] != 0;
  }
  tFMS_waypoint& PlanEntry(int i) { return Unit().mainFlightPlan.entries[i]; }

  const GeoPosition p0_ = Deg(10.0, 10.0);
  const GeoPosition p1_ = Deg(10.0, 10.2);
  const GeoPosition p2_ = ProjectPosition(Deg(10.0, 10.2), 180.0, 10.0);
};

TEST_F(LegSequencingTest, AFlyByFixIsPassedWhereTheTurnMustBegin) {
  // A right angle at 120 kt onto a 10 nm leg: 0.910 nm of turn + 0.714 nm margin.
  EXPECT_FALSE(SequenceAt(1.70));
  EXPECT_TRUE(SequenceAt(1.55));
}

TEST_F(LegSequencingTest, AFlyOverFixIsPassedAtTheFixOrAbeam) {
  Nav().FMCPathChunks[0].flags |= ChunkNoAnticipation;
  EXPECT_FALSE(SequenceAt(1.55));
  EXPECT_FALSE(SequenceAt(0.5));
  EXPECT_TRUE(SequenceAt(0.08));
  // Abeam the fix on the path.
  EXPECT_TRUE(SequenceAt(0.5, 100.0, 0.2));
}

// A holding circuit's inbound leg ends at its fix: circling, the turn
// outbound begins there; leaving, the hold is left over the fix. A sharp
// next leg (126 degrees right at 250 kt: 5.8 nm of anticipation) moves
// neither.
TEST_F(LegSequencingTest, AHoldsInboundLegIsFlownToItsFixWhateverTheNextLeg) {
  Straight(0, 1, p1_, ProjectPosition(p1_, 216.0, 40.0), 2);
  Place(0, ProjectPosition(p1_, 270.0, 4.6), Nav().FMCPathChunks[0].course / kRad, 250.0);
  ASSERT_TRUE(SequenceAt(4.6)) << "a fly-by fix turns 4.6 nm before it";

  std::strcpy(Nav().active_to.leg_code, "HM");
  std::strcpy(PlanEntry(1).leg_code, "HM");
  Nav().FMCPathChunks[0].flags |= ChunkHoldLoop;
  Nav().holdState = 2;
  for (const uint8_t exit : {0, 1}) {
    SCOPED_TRACE(exit ? "leaving" : "circling");
    Nav().holdExitRequest = exit;
    EXPECT_FALSE(SequenceAt(4.6));
    EXPECT_FALSE(SequenceAt(0.5));
    EXPECT_TRUE(SequenceAt(0.08));
    EXPECT_TRUE(SequenceAt(0.3, 100.0, 0.2)) << "abeam the fix";
  }
}

TEST_F(LegSequencingTest, ADirectToLegIsNotPassedByTheAbeamTest) {
  EXPECT_TRUE(SequenceAt(5.0, 100.0, 0.2));
  std::strcpy(Nav().active_to.leg_code, "DF");
  EXPECT_FALSE(SequenceAt(5.0, 100.0, 0.2));
  // Far off the path on another track the abeam test does not apply either.
  std::strcpy(Nav().active_to.leg_code, "TF");
  Nav().desired_track = 90.0;
  Unit().sensorData.track = 200.0 * kRad;
  EXPECT_FALSE(SequenceAt(5.0, 100.0, 4.0));
}

TEST_F(LegSequencingTest, EachUnitDecidesOnceEvery32PassesOnItsOwnPassAndOnlyOnFreshGuidance) {
  // GIVEN conditions that sequence at once (0.5 nm left of a fly-by)
  for (int n = 0; n < 2; ++n) {
    Nav(n).FMCPathChunks[0] = Nav(0).FMCPathChunks[0];
    Nav(n).FMCPathChunks[1] = Nav(0).FMCPathChunks[1];
    Nav(n).FMCPathChunksCount = 2;
    Nav(n).FMCToChunk = 0;
    Nav(n).active_to = Nav(0).active_to;
    Unit(n).mainFlightPlan = Unit(0).mainFlightPlan;
    Unit(n).sensorData = Unit(0).sensorData;
    Guidance(n, 0.5);
  }
  // THEN unit 0 decides when its counter comes round to 0, unit 1 at 15.
  for (int pass = 1; pass <= 32; ++pass) {
    for (int n = 0; n < 2; ++n) system_->SequenceLegs(Unit(n));
    EXPECT_EQ(system_->legSequenced[1], pass >= 15) << "pass " << pass;
    EXPECT_EQ(system_->legSequenced[0], pass >= 32) << "pass " << pass;
  }
  EXPECT_EQ(+Nav(0).steeringUpdated, 0);
  EXPECT_EQ(+Nav(1).steeringUpdated, 0);

  // Without fresh guidance the evaluation pass does nothing.
  system_->legSequenced[0] = 0;
  ArmSequencing(0);
  system_->SequenceLegs(Unit());
  EXPECT_EQ(system_->legSequenced[0], 0);
  EXPECT_EQ(system_->sequenceCounter[0], 0);

  // An empty active chunk clears the request without counting.
  system_->legSequenced[0] = 1;
  Nav().FMCPathChunks[0].type = kChunkEmpty;
  system_->SequenceLegs(Unit());
  EXPECT_EQ(system_->legSequenced[0], 0);
  EXPECT_EQ(system_->sequenceCounter[0], 0);
}

TEST_F(LegSequencingTest, TheLastChunkEndsOnlyWhenItsEndPointIsBesideOrBehind) {
  Nav().FMCPathChunksCount = 1;
  // An altitude termination already met does not count on the last chunk.
  std::strcpy(PlanEntry(1).leg_code, "VA");
  PlanEntry(1).altitude = 1000;
  PlanEntry(1).altitude_kind = 1;
  Unit().sensorData.altitude = 5000.0;
  Unit().sensorData.magneticHeading = 90.0 * kRad;
  Nav().bearingToGo = 170.0;
  EXPECT_FALSE(SequenceAt(0.01, 120.0));
  Nav().bearingToGo = 180.0;
  EXPECT_TRUE(SequenceAt(5.0));
}

TEST_F(LegSequencingTest, AManuallyTerminatedLegIsNeverPassedByPosition) {
  Nav().FMCPathChunks[0].flags |= ChunkManual | ChunkStartValid;
  std::strcpy(PlanEntry(1).leg_code, "VM");
  EXPECT_FALSE(SequenceAt(0.01, 120.0, 0.0));
  EXPECT_FALSE(SequenceAt(1.0));
}

TEST_F(LegSequencingTest, AltitudeAndDistanceTerminationsDecideWhereverTheAircraftIs) {
  struct Row {
    const char* code;
    uint8_t kind;
    double altitude_ft;
    bool due;
    const char* note;
  };
  const Row rows[] = {
      {"VA", 1, 3100.0, true, "at or above, above"},      {"VA", 1, 2900.0, false, "at or above, below"},
      {"VA", 2, 2900.0, true, "at or below, below"},      {"VA", 2, 3100.0, false, "at or below, above"},
      {"VA", 3, 3075.0, true, "at, within 75 ft"},        {"VA", 3, 2920.0, false, "at, 80 ft off"},
      {"HA", 1, 3100.0, false, "a hold to an altitude is left by the leg advance"},
  };
  for (const Row& r : rows) {
    std::strcpy(PlanEntry(1).leg_code, r.code);
    PlanEntry(1).altitude = 3000;
    PlanEntry(1).altitude_kind = r.kind;
    Unit().sensorData.altitude = r.altitude_ft;
    EXPECT_EQ(SequenceAt(8.0), r.due) << r.note;
  }
  // A leg to a DME distance ends once the end point is behind.
  std::strcpy(PlanEntry(1).leg_code, "CD");
  Nav().toFromIndicator = 2.0;
  Nav().leg_distance_to_go = 8.0;
  Nav().relativeBearingToGo = 0.0;
  Nav().steeringUpdated = 1;
  ArmSequencing(0);
  system_->SequenceLegs(Unit());
  EXPECT_EQ(system_->legSequenced[0], 1);
}

TEST_F(LegSequencingTest, AnInitialFixChunkIsPassedOverToTheTurnAfterIt) {
  // Entry 2 becomes an initial fix straight on; the turn comes with entry 3.
  const GeoPosition p3 = ProjectPosition(p2_, 180.0, 10.0);
  PlanEntry(2) = Entry("IF", 12, ProjectPosition(p1_, 90.0, 10.0));
  Add(0, Entry("TF", 13, p3));
  Straight(0, 1, p1_, ProjectPosition(p1_, 90.0, 10.0), 2);
  Straight(0, 2, p1_, p2_, 3);
  EXPECT_TRUE(SequenceAt(1.55));
  // The same initial fix as the last chunk but one: no turn toward it is anticipated.
  Nav().FMCPathChunksCount = 2;
  EXPECT_FALSE(SequenceAt(1.55));
}

TEST_F(LegSequencingTest, AnArcIsPassedAtItsEndRadial) {
  const GeoPosition centre = Deg(10.0, 10.0);
  struct Row {
    bool right;
    double radial_deg;
    bool due;
    const char* note;
  };
  const Row rows[] = {
      {true, 95.0, true, "right turn, 5 degrees past the end radial"},
      {true, 80.0, false, "right turn, before the end radial"},
      {true, 150.0, false, "right turn, 60 degrees past: not this arc's end"},
      {false, 265.0, true, "left turn, 5 degrees past"},
      {false, 280.0, false, "left turn, before"},
  };
  for (const Row& r : rows) {
    // Slow, so that the anticipation (0.1 nm) never decides.
    Arc(0, 0, centre, 5.0, 0.0, r.right ? 90.0 : -90.0, r.right, 1);
    Place(0, ProjectPosition(centre, r.radial_deg, 5.0), 0.0, 40.0);
    EXPECT_EQ(SequenceAt(2.0), r.due) << r.note;
  }
}

TEST_F(LegSequencingTest, HeadingModeCapturesThePathWhenTheTrackErrorExceedsTheSteeringCorrection) {
  Nav().hdg_sel_mode = 1;
  struct Row {
    bool armed;
    double track_off_deg;  // left of the leg's course
    double course_line_offset;
    bool capture;
    const char* note;
  };
  // 1 nm off at 250 kt: the path steering would command 20 degrees.
  const Row rows[] = {
      {true, 60.0, 10.0, true, "60 degrees off, nearly on the course line"},
      {true, 60.0, 25.0, false, "still far from the course line"},
      {true, 10.0, 10.0, false, "track error below the correction"},
      {false, 60.0, 10.0, false, "intercept not armed"},
  };
  for (const Row& r : rows) {
    system_->interceptCaptureDue[0] = 0;
    Nav().hdg_intercept = r.armed ? 1 : 0;
    Nav().track_angle_error = r.course_line_offset;
    Place(0, ProjectPosition(p1_, 270.0, 10.0), Nav().FMCPathChunks[0].course / kRad - r.track_off_deg, 250.0);
    SequenceAt(10.0, 0.0, 1.0);
    EXPECT_EQ(system_->interceptCaptureDue[0], r.capture ? 1 : 0) << r.note;
  }
}

TEST_F(LegSequencingTest, TurnAnticipationFollowsTheTablesAndItsLimits) {
  FMCPathChunk following{};
  struct Row {
    double next_deg, inbound_deg, min_change_deg, speed_kt;
    double following_nm;  // < 0: no following chunk
    uint8_t phase;
    double expected_nm;
    const char* note;
  };
  const Row rows[] = {
      {180.0, 90.0, 0.0, 120.0, 3.0, 1, 0.684299303 * 1.33 / 0.999703717 + 1.25 / 1.75, "90 degrees at 120 kt"},
      {180.0, 90.0, 0.0, 120.0, 1.5, 1, 0.001 + 1.25 / 1.75, "turn longer than half the next leg"},
      {90.05, 90.0, 0.0, 120.0, -1.0, 1, 0.1, "turn below 0.1 degree"},
      {180.0, 90.0, 0.0, 45.0, -1.0, 1, 0.1, "below 50 kt"},
      {90.0, 90.0, 10.0, 120.0, -1.0, 1, 0.684299303 * 1.33 / 11.39332675 + 1.25 / 1.75, "minimum change"},
      {240.0, 90.0, 0.0, 120.0, 0.4, 1, 0.684299303 * 1.33 / 0.999703717 + 1.25 / 1.75, "short leg caps 150 at 90"},
      {270.0, 90.0, 0.0, 400.0, -1.0, 1, 12.0, "en route at most 12 nm"},
      {270.0, 90.0, 0.0, 400.0, -1.0, 2, 5.0, "terminal at most 5 nm"},
      {270.0, 90.0, 0.0, 400.0, -1.0, 3, 2.5, "approach at most 2.5 nm"},
  };
  for (const Row& r : rows) {
    Unit().sensorData.groundSpeed = r.speed_kt;
    Unit().sensorData.trueAirspeed = r.speed_kt - 10.0;
    Nav().navPhase = r.phase;
    following.length = r.following_nm;
    const double t = system_->ComputeTurnAnticipation(Unit(), r.next_deg, r.inbound_deg, r.min_change_deg,
                                                      r.following_nm < 0.0 ? nullptr : &following);
    EXPECT_NEAR(t, r.expected_nm, 2e-3) << r.note;
  }
}

}  // namespace
