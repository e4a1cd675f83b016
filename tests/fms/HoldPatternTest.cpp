/*
 * Builds holding patterns as lists of path chunks and checks the choice of entry, the size of
 * turns and legs, the chunk flags and the limits of the list. Most of the tests call the pattern
 * builder directly through the fixture; the last goes through the leg path builder, which supplies
 * the entry point from the path before the hold. A build state passed to each call remembers the
 * chosen entry, speed and leg length, so tests either reset it for a fresh choice or keep it on
 * purpose to see what is held. The circuit is the last four chunks of a pattern: turn, outbound
 * leg, turn, inbound leg.
 */
#include "fms/HoldPattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "fms/LegPathBuilder.h"
#include "fms/LegTypes.h"
#include "framework/GreatCircle.h"

// Holds at a fix at 10N 10E with the inbound course 000 and no variation, so
// the pattern's points can be told by their bearings and distances from the
// fix. Expected values come from the hold's geometry: the turn radius at 20
// degrees of bank, the leg length from the leg time.

namespace {

constexpr double kRad = 3.14159265358979323846 / 180.0;
const GeoPosition kFix{10.0 * kRad, 10.0 * kRad};

double Nm(GeoPosition a, GeoPosition b) { return GreatCircleCourse(a, b).distance_rad * kNmPerRadian; }
double Brg(GeoPosition a, GeoPosition b) { return GreatCircleCourse(a, b).course_rad / kRad; }
// The remainder folds the difference into -180 to 180, so 359.95 and 0 are 0.05 apart instead of
// 359.95.
double AngleOff(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }
GeoPosition Start(const FMCPathChunk& c) { return {c.startLat, c.startLon}; }
GeoPosition End(const FMCPathChunk& c) { return {c.endLat, c.endLon}; }
GeoPosition Mid(const FMCPathChunk& c) { return {c.midLat, c.midLon}; }
GeoPosition Centre(const FMCPathChunk& c) { return {c.centreLat, c.centreLon}; }
// Radius of a turn at 20 degrees of bank, nm.
double TurnRadius(double kt) { return kt * kt / (11.26 * std::tan(20.0 * kRad)) / 6076.11549; }

class HoldPatternTest : public ::testing::Test {
 protected:
  HoldPatternTest() : unit_(std::make_unique<FMCUnitType>()) {
    // With -1 in both fields no chunk is being flown and no entry is next. Until MakeOwnHold or
    // MakeNextEntry is called, the hold counts as one further down the route.
    unit_->nav.FMCToChunk = -1;
    unit_->nav.direct_to_entry_id = -1;
    hold_.entry_kind = 4;
    hold_.id = 30;
    std::strcpy(hold_.leg_code, "HF");
    std::strcpy(hold_.fix.ident, "HOLDFX");
    hold_.fix.lat = kFix.lat_rad;
    hold_.fix.lon = kFix.lon_rad;
    hold_.fix.kind = 1;
    speeds_.true_airspeed_kt = 100.0;
    speeds_.calibrated_airspeed_kt = 100.0;
  }

  // The hold as the leg being flown, or as the entry after it.
  void MakeOwnHold() { unit_->nav.active_to.id = hold_.id; }
  void MakeNextEntry() { unit_->nav.direct_to_entry_id = hold_.id; }

  // Builds the hold entered from the point `arrive_nm` out on bearing
  // `from_bearing_deg` from the fix.
  uint16_t Build(uint8_t turn, double from_bearing_deg, double leg_nm = 4.0, double leg_h = 0.0,
                 uint16_t first = 0) {
    // The aircraft comes from this point, so its arrival course is the reciprocal of the bearing:
    // 225 gives a course of 045, and 0 gives 180.
    const GeoPosition p0 = ProjectPosition(kFix, from_bearing_deg, 20.0);
    return BuildHoldPattern(*unit_, state_, speeds_, kFix.lat_rad, kFix.lon_rad, 0.0, turn, leg_nm, leg_h, p0.lat_rad,
                            p0.lon_rad, &hold_, 0.0, first);
  }

  FMCPathChunk& Chunk(int i) { return unit_->nav.FMCPathChunks[i]; }

  std::unique_ptr<FMCUnitType> unit_;
  HoldBuildState state_;
  HoldSpeeds speeds_;
  tFMS_waypoint hold_{};
};

TEST(SelectHoldEntry, SectorsAndTheirBoundaries) {
  // What counts is the arrival course minus the inbound course, wrapped to a full circle: 350 -
  // (-10) and 40 - 400 both come to 0, which is direct. In a right-hand hold, 110 is still direct
  // and 110.01 is teardrop; in a left-hand hold, direct ends at 70 and 70.01 is parallel. A turn
  // value of 0 gives the same result as a right turn in the row tested.
  const struct {
    double inbound, arrival;
    int turn;
    uint8_t expect;
  } rows[] = {
      {0, 290, 2, kHoldEntryParallel},   {0, 291, 2, kHoldEntryDirect},     {0, 110, 2, kHoldEntryDirect},
      {0, 110.01, 2, kHoldEntryTeardrop}, {0, 180, 2, kHoldEntryTeardrop},  {0, 225, 2, kHoldEntryParallel},
      {0, 70, 1, kHoldEntryDirect},      {0, 70.01, 1, kHoldEntryParallel}, {0, 135, 1, kHoldEntryParallel},
      {0, 250, 1, kHoldEntryTeardrop},   {0, 225, 1, kHoldEntryTeardrop},   {360, 0, 2, kHoldEntryDirect},
      {-10, 350, 2, kHoldEntryDirect},   {400, 40, 2, kHoldEntryDirect},    {0, 180, 0, kHoldEntryTeardrop},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.inbound) + " " + std::to_string(r.arrival) + " turn " + std::to_string(r.turn));
    EXPECT_EQ(SelectHoldEntry(r.inbound, r.arrival, r.turn), r.expect);
  }
}

TEST_F(HoldPatternTest, TurnsAreSizedByTheTrueAirspeedWithinLimits) {
  MakeOwnHold();
  // The speed is kept between 120 and 300 kt: 100 kt gives the 0.578 nm radius of 120 kt, and 350
  // kt gives the 3.614 nm of 300 kt. The middle row is within the limits and is used as it is.
  const struct {
    double tas_kt;
    double radius_nm;
  } rows[] = {{100.0, 0.578}, {250.0, 2.510}, {350.0, 3.614}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.tas_kt);
    speeds_.true_airspeed_kt = r.tas_kt;
    // The state carries values from one build to the next, so each row starts with a fresh one.
    state_ = HoldBuildState{};
    // A direct entry makes five chunks: 0 is the way to the fix, 1 the first turn, 2 the outbound
    // leg, 3 the second turn and 4 the inbound leg.
    ASSERT_EQ(Build(2, 225.0), 5);
    const FMCPathChunk& turn = Chunk(1);
    EXPECT_EQ(+turn.type, kChunkArc);
    EXPECT_NEAR(turn.radius, r.radius_nm, 0.001);
    EXPECT_NEAR(Nm(Start(turn), End(turn)), 2.0 * r.radius_nm, 0.002) << "the turn ends abeam the fix";
  }
}

TEST_F(HoldPatternTest, LegLengthComesFromTheLegTimeWhenNoDistanceIsGiven) {
  MakeOwnHold();
  // 180 kt for one minute is 3 nm. 90 kt is raised to 120 kt, which gives 2 nm, and a given
  // distance of 5 nm takes precedence over the time.
  const struct {
    double cas_kt;
    double leg_nm;
    double leg_h;
    double expect_nm;
  } rows[] = {{180.0, 0.0, 1.0 / 60.0, 3.0}, {90.0, 0.0, 1.0 / 60.0, 2.0}, {180.0, 5.0, 1.0 / 60.0, 5.0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.cas_kt);
    speeds_.calibrated_airspeed_kt = r.cas_kt;
    state_ = HoldBuildState{};
    ASSERT_EQ(Build(2, 225.0, r.leg_nm, r.leg_h), 5);
    EXPECT_NEAR(Nm(Start(Chunk(2)), End(Chunk(2))), r.expect_nm, 1e-3) << "outbound leg";
    EXPECT_NEAR(Nm(Start(Chunk(4)), kFix), r.expect_nm, 1e-3) << "inbound leg";
  }
  // The hold being flown keeps its leg length while the airspeed changes.
  state_ = HoldBuildState{};
  speeds_.calibrated_airspeed_kt = 180.0;
  ASSERT_EQ(Build(2, 225.0, 0.0, 1.0 / 60.0), 5);
  // The state is deliberately not reset here. A newly worked out leg at 240 kt would be 4 nm, but
  // the stored 3 nm must hold, or the path would shift under the aircraft.
  speeds_.calibrated_airspeed_kt = 240.0;
  ASSERT_EQ(Build(2, 225.0, 0.0, 1.0 / 60.0), 5);
  EXPECT_NEAR(Nm(Start(Chunk(2)), End(Chunk(2))), 3.0, 1e-3);
  // ... until the aircraft is on the inbound leg: the next circuit takes the new speed.
  unit_->nav.FMCToChunk = 4;
  ASSERT_EQ(Build(2, 225.0, 0.0, 1.0 / 60.0), 5);
  EXPECT_NEAR(Nm(Start(Chunk(2)), End(Chunk(2))), 4.0, 1e-3);
}

TEST_F(HoldPatternTest, DirectEntryIsOneLegToTheFixThenTheCircuit) {
  MakeOwnHold();
  ASSERT_EQ(Build(2, 225.0), 5);
  const double r = TurnRadius(120.0);
  EXPECT_NEAR(Nm(End(Chunk(0)), kFix), 0.0, 1e-9);
  EXPECT_EQ(+Chunk(0).flags, ChunkStartValid | ChunkEndValid) << "the own hold's entry leg is off the route";
  // First turn: from the fix round a centre r east of it to the point 2r east.
  const FMCPathChunk& turn = Chunk(1);
  // With inbound course 000 and right turns the pattern lies east of the fix, so the first turn's
  // centre is at bearing 090 and its end is 2r away.
  EXPECT_NEAR(Nm(kFix, Centre(turn)), r, 1e-3);
  EXPECT_NEAR(AngleOff(Brg(kFix, Centre(turn)), 90.0), 0.0, 0.1);
  EXPECT_NEAR(Nm(Centre(turn), Mid(turn)), r, 1e-3) << "the apex lies on the turn";
  EXPECT_EQ(+turn.flags, ChunkTurnRight | ChunkProcedureTurn | ChunkStartValid | ChunkEndValid | ChunkInPlan);
  // Outbound, second turn, inbound.
  EXPECT_NEAR(AngleOff(Brg(Start(Chunk(2)), End(Chunk(2))), 180.0), 0.0, 0.1);
  EXPECT_EQ(+Chunk(3).type, kChunkArc);
  EXPECT_NEAR(Nm(Centre(Chunk(3)), Start(Chunk(3))), r, 1e-3);
  EXPECT_NEAR(Nm(Centre(Chunk(3)), End(Chunk(3))), r, 1e-3);
  const FMCPathChunk& inbound = Chunk(4);
  EXPECT_NEAR(Nm(End(inbound), kFix), 0.0, 1e-9);
  EXPECT_NEAR(AngleOff(Brg(Start(inbound), kFix), 0.0), 0.0, 0.1);
  EXPECT_EQ(+inbound.flags, ChunkHoldLoop | ChunkInPlan | ChunkStartValid | ChunkEndValid);
  // The chunk's ident holds the first five characters of the fix name HOLDFX. Only the inbound
  // leg, which ends at the fix, is checked to carry it; the turn has none.
  EXPECT_STREQ(inbound.ident, "HOLDF");
  EXPECT_STREQ(turn.ident, "");
}

TEST_F(HoldPatternTest, TeardropEntryFliesOutToTheEndOfTheOutboundLeg) {
  MakeOwnHold();
  // Three chunks come between the way in and the circuit: out from the fix, a right turn, and back
  // to the fix. The circuit is therefore chunks 4 to 7, with its outbound leg at 5.
  ASSERT_EQ(Build(2, 0.0), 8) << "arriving on 180";
  const FMCPathChunk& out = Chunk(1);
  EXPECT_NEAR(Nm(Start(out), kFix), 0.0, 1e-9);
  EXPECT_NEAR(Nm(End(out), End(Chunk(5))), 0.0, 1e-9) << "to the end of the circuit's outbound leg";
  EXPECT_EQ(+Chunk(2).type, kChunkArc);
  EXPECT_NE(+Chunk(2).flags & ChunkTurnRight, 0);
  EXPECT_NEAR(Nm(End(Chunk(3)), kFix), 0.0, 1e-9);
  EXPECT_NE(+Chunk(7).flags & ChunkHoldLoop, 0);
}

TEST_F(HoldPatternTest, ParallelEntryTurnsBackRoundTheInboundStart) {
  MakeOwnHold();
  // A parallel entry puts four chunks between the way in and the circuit, which is then chunks 5
  // to 8. Chunk 8 is the inbound leg, so its start is the point the entry turns round.
  ASSERT_EQ(Build(1, 315.0), 9) << "left-hand hold arriving on 135";
  const double r = TurnRadius(120.0);
  const GeoPosition s3 = Start(Chunk(8));
  const GeoPosition q1 = End(Chunk(1));
  // Being r behind and r to the side makes the distance r times the square root of two, about
  // 0.818 nm here.
  EXPECT_NEAR(Nm(kFix, q1), r * 1.414, 1e-3);
  EXPECT_NEAR(AngleOff(Brg(kFix, q1), 135.0), 0.0, 0.1) << "r behind and r east of the fix";
  const FMCPathChunk& arc = Chunk(3);
  EXPECT_EQ(+arc.type, kChunkArc);
  EXPECT_NE(+arc.flags & ChunkTurnRight, 0) << "clockwise, against the left-hand hold";
  // The arc is centred on the start of the inbound leg and runs from bearing 090 through 180 to
  // 270. That is clockwise, and it brings the aircraft from the side away from the hold to the
  // holding side.
  EXPECT_NEAR(Nm(Centre(arc), s3), 0.0, 1e-9);
  EXPECT_NEAR(AngleOff(Brg(s3, Start(arc)), 90.0), 0.0, 0.1);
  EXPECT_NEAR(AngleOff(Brg(s3, Mid(arc)), 180.0), 0.0, 0.1);
  EXPECT_NEAR(AngleOff(Brg(s3, End(arc)), 270.0), 0.0, 0.1);
  EXPECT_NEAR(Nm(s3, End(arc)), r, 1e-3);
  EXPECT_NEAR(Nm(End(Chunk(4)), kFix), 0.0, 1e-9);
  EXPECT_NE(+Chunk(5).flags & ChunkTurnLeft, 0) << "the circuit turns left";
}

TEST_F(HoldPatternTest, PatternFitsTheListOrIsNotWritten) {
  MakeOwnHold();
  // Nine chunks from index 191 fill the list exactly up to its last place, 199.
  ASSERT_EQ(Build(1, 315.0, 4.0, 0.0, 191), 9);
  EXPECT_NE(+Chunk(199).flags & ChunkHoldLoop, 0);
  const FMCPathChunk before = Chunk(199);
  state_ = HoldBuildState{};
  // Room for the longest pattern is required whatever the entry. The five chunks of this direct
  // entry would end at 196, but nine from 192 would run past 199, so the build returns 0.
  EXPECT_EQ(Build(2, 225.0, 4.0, 0.0, 192), 0);
  EXPECT_EQ(std::memcmp(&before, &Chunk(199), sizeof before), 0);
  EXPECT_EQ(BuildHoldPattern(*unit_, state_, speeds_, kFix.lat_rad, kFix.lon_rad, 0.0, 2, 4.0, 0.0, 0.0, 0.0, nullptr,
                             0.0, 0),
            0);
}

TEST_F(HoldPatternTest, HoldsFurtherDownTheRouteHaveFixedGeometry) {
  speeds_.true_airspeed_kt = 250.0;
  speeds_.calibrated_airspeed_kt = 250.0;
  ASSERT_EQ(Build(2, 225.0, 7.0), 5);
  // For a hold that is neither flown nor next, the 250 kt and the 7 nm leg are ignored in favour
  // of 120 kt and 2 nm.
  EXPECT_NEAR(Chunk(1).radius, TurnRadius(120.0), 1e-3);
  EXPECT_NEAR(Nm(Start(Chunk(2)), End(Chunk(2))), 2.0, 1e-3);
  EXPECT_NE(+Chunk(0).flags & ChunkInPlan, 0) << "the way in is on the route";
  for (int i = 1; i < 5; ++i) EXPECT_NE(+Chunk(i).flags & ChunkInPlan, 0);
  // The marker leaves the entry open, so it is chosen from the real arrival once the hold becomes
  // the next entry.
  EXPECT_EQ(state_.holdEntry, HoldBuildState::kChooseAgain);
  EXPECT_EQ(state_.holdTurnSpeed, 120.0);

  // The next entry takes the airspeeds and its own legs.
  MakeNextEntry();
  ASSERT_EQ(Build(2, 225.0, 7.0), 5);
  EXPECT_NEAR(Chunk(1).radius, TurnRadius(250.0), 1e-3);
  EXPECT_NEAR(Nm(Start(Chunk(2)), End(Chunk(2))), 7.0, 1e-3);
  EXPECT_EQ(state_.holdEntry, kHoldEntryDirect);
}

TEST_F(HoldPatternTest, EntryIsKeptOnceWithinTwoMilesOfTheActiveChunkEnd) {
  MakeNextEntry();
  unit_->nav.leg_distance_to_go = 10.0;
  ASSERT_EQ(Build(2, 225.0), 5) << "direct";
  // The limit is inclusive: at exactly 2.0 nm the stored direct entry stays, although arriving on
  // 180 would select a teardrop. The state is kept between these builds because it holds that
  // entry.
  unit_->nav.leg_distance_to_go = 2.0;
  EXPECT_EQ(Build(2, 0.0), 5) << "2.0 nm: the entry stays";
  unit_->nav.leg_distance_to_go = 2.01;
  EXPECT_EQ(Build(2, 0.0), 8) << "2.01 nm: chosen again, teardrop";
}

// Through the path builder: the hold is entered from where the path before
// it ends, and every chunk gets its length and course.
TEST_F(HoldPatternTest, PathBuilderEntersTheHoldFromThePreviousLeg) {
  LegPathInputs in;
  in.present_position = {9.0 * kRad, 9.0 * kRad};
  HoldBuildState hold_state;
  tFMS_waypoint first{};
  first.entry_kind = 4;
  first.id = 1;
  std::strcpy(first.leg_code, "IF");
  const GeoPosition sw = ProjectPosition(kFix, 225.0, 20.0);
  first.fix.lat = sw.lat_rad;
  first.fix.lon = sw.lon_rad;
  first.fix.kind = 1;
  hold_.turn_direction = 2;
  hold_.distance = 4.0f;
  // Without this the hold would get the fixed 2 nm legs instead of its own 4 nm distance.
  MakeNextEntry();

  // Each call returns the number of chunks it wrote, and the running count is the index where the
  // next leg starts. The first leg takes one chunk and the hold five, so the hold is in chunks 1
  // to 5.
  uint16_t count = BuildLegPath(*unit_, in, nullptr, &first, 0, hold_state);
  count = static_cast<uint16_t>(count + BuildLegPath(*unit_, in, &first, &hold_, count, hold_state));
  ASSERT_EQ(count, 6);
  EXPECT_NEAR(Nm(Start(Chunk(1)), sw), 0.0, 1e-9);
  for (int i = 1; i < 6; ++i) {
    SCOPED_TRACE(i);
    // This covers the turns as well: their length is the straight line from start to end, which is
    // 2r for a half circle, not the distance along the arc.
    EXPECT_NEAR(Chunk(i).length, Nm(Start(Chunk(i)), End(Chunk(i))), 1e-6);
  }
  const double start_radial = GreatCircleCourse(Centre(Chunk(2)), Start(Chunk(2))).course_rad;
  // For a turn, the course is the radial from the centre to the start, moved on by 130 degrees in
  // the direction of the turn.
  EXPECT_NEAR(Chunk(2).course, start_radial + 130.0 * kRad, 1e-9) << "a right turn";
  EXPECT_NEAR(Nm({Chunk(5).entryEndLat, Chunk(5).entryEndLon}, kFix), 0.0, 1e-9);
  EXPECT_EQ(+hold_.endValid, 1);
  EXPECT_NEAR(Nm({first.endLat, first.endLon}, sw), 0.0, 1e-9) << "the leg before ends where the hold is entered";

  // A path that ends exactly at the holding fix enters from the start of its last chunk.
  tFMS_waypoint to_fix = first;
  to_fix.id = 2;
  std::strcpy(to_fix.leg_code, "TF");
  to_fix.fix.lat = kFix.lat_rad;
  to_fix.fix.lon = kFix.lon_rad;
  count = BuildLegPath(*unit_, in, nullptr, &first, 0, hold_state);
  count = static_cast<uint16_t>(count + BuildLegPath(*unit_, in, &first, &to_fix, count, hold_state));
  // The earlier build left its entry in the state. Clearing it makes this build choose from the
  // new path.
  hold_state = HoldBuildState{};
  count = static_cast<uint16_t>(count + BuildLegPath(*unit_, in, &to_fix, &hold_, count, hold_state));
  // One chunk for the first leg, one for the leg to the fix and five for the hold. The path's end
  // and the fix coincide and give no arrival course, so the start of chunk 1 is used, and the
  // hold's way in at chunk 2 begins there.
  ASSERT_EQ(count, 7);
  EXPECT_NEAR(Nm(Start(Chunk(2)), sw), 0.0, 1e-9);
  EXPECT_EQ(hold_state.holdEntry, kHoldEntryDirect) << "arriving on 045";
}

}  // namespace
