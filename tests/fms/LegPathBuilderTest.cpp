/*
 * Checks how flight plan entries turn into path chunks: where each chunk starts and ends, its
 * course, length, flags and label, and what the builder writes back into the entries. Most tests
 * go through BuildAll, which hands BuildLegPath one entry at a time together with the entry before
 * it. The order matters, because building an entry can also settle the end of the chunk before it.
 * The remaining tests call RebuildPath on a whole plan and look at when it rebuilds and which
 * entries it walks. All of them read the results from the chunk list of the unit that the fixture
 * owns.
 */
#include "fms/LegPathBuilder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "fms/LegTypes.h"
#include "fms/PlanEntries.h"

// Hand-built legs around a navaid at 10N 10E (away from the equator and the
// meridian, so no 0 + 0 coincidence hides a missing position). Expected
// points are derived from the geometry the leg describes (distances from the
// navaid, bearings along the course line), not from the builder's formulas.

namespace {

// Positions and chunk courses are in radians while entry courses are in degrees, so expected
// values pass through this factor in one direction or the other.
constexpr double kRad = 3.14159265358979323846 / 180.0;
// The two tolerances are of similar size for these legs: 0.05 degrees seen from 10 nm is about
// 0.009 nm.
constexpr double kTolNm = 0.01;
constexpr double kTolDeg = 0.05;

GeoPosition Deg(double lat, double lon) { return {lat * kRad, lon * kRad}; }
const GeoPosition kNavaid = Deg(10.0, 10.0);

// The great circle distance comes back as an arc in radians; the factor makes it nautical miles,
// so one degree of latitude gives about 60.
double Nm(GeoPosition a, GeoPosition b) { return GreatCircleCourse(a, b).distance_rad * kNmPerRadian; }
double Brg(GeoPosition a, GeoPosition b) { return GreatCircleCourse(a, b).course_rad / kRad; }
// |a - b| in degrees, round the circle.
double AngleOff(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }
GeoPosition Start(const FMCPathChunk& c) { return {c.startLat, c.startLon}; }
GeoPosition End(const FMCPathChunk& c) { return {c.endLat, c.endLon}; }
GeoPosition Mid(const FMCPathChunk& c) { return {c.midLat, c.midLon}; }

// The unit, the inputs and the hold state live for one test and are not reset between builds
// inside it. A second BuildAll writes over the chunks from index 0, and chunks beyond its count
// still hold what an earlier build left there.
class LegPathBuilderTest : public ::testing::Test {
 protected:
  LegPathBuilderTest() : unit_(std::make_unique<FMCUnitType>()) {
    // With -1 no chunk index counts as the one being flown, and no entry id used here matches the
    // next entry. Tests that need an active chunk or a next entry set these themselves.
    unit_->nav.FMCToChunk = -1;
    unit_->nav.direct_to_entry_id = -1;
    // The aircraft is about 84 nm from the navaid, so a leg that starts at the aircraft cannot be
    // mistaken for one that starts at a nearby fix.
    in_.present_position = Deg(9.0, 9.0);
    in_.ground_speed_kt = 180.0;
  }

  // A plan entry with its fix; the fix counts as present (kind 1).
  static tFMS_waypoint Entry(const char* code, int32_t id, GeoPosition fix, float course_deg = 0.0f,
                             const char* ident = "FIX") {
    tFMS_waypoint e{};
    e.entry_kind = 4;
    e.id = id;
    // Copies at most two characters without a terminator; the zeroed entry supplies whatever
    // follows them.
    std::memcpy(e.leg_code, code, strnlen(code, 2));
    std::strncpy(e.fix.ident, ident, NavSearchResult::kIdentChars - 1);
    e.fix.lat = fix.lat_rad;
    e.fix.lon = fix.lon_rad;
    // A position of exactly 0N 0E stands for "no fix" and gives kind 0. Tests pass Deg(0.0, 0.0)
    // for legs that have no fix of their own, such as CI or CA.
    e.fix.kind = fix.lat_rad != 0.0 || fix.lon_rad != 0.0 ? 1 : 0;
    e.course = course_deg;
    return e;
  }
  // The distance means different things to different legs: CD and VD end at that distance from the
  // navaid, while the AF and CR tests pass 0 and let the geometry decide.
  static tFMS_waypoint WithNavaid(tFMS_waypoint e, GeoPosition navaid, float distance_nm) {
    e.navaid.lat = navaid.lat_rad;
    e.navaid.lon = navaid.lon_rad;
    e.navaid.kind = 2;
    e.distance = distance_nm;
    return e;
  }

  // Builds the entries in order from chunk 0, each with the one before it,
  // as a path is built; returns the chunk count.
  uint16_t BuildAll(std::initializer_list<tFMS_waypoint*> entries) {
    uint16_t count = 0;
    tFMS_waypoint* prev = nullptr;
    for (tFMS_waypoint* e : entries) {
      // The return value is the number of chunks written, so the running count is also the index
      // of the next free chunk. The previous entry goes in by non-const pointer because the
      // builder may fill in its fix.
      count = static_cast<uint16_t>(count + BuildLegPath(*unit_, in_, prev, e, count, hold_));
      prev = e;
    }
    return count;
  }

  FMCPathChunk& Chunk(int i) { return unit_->nav.FMCPathChunks[i]; }
  // The bounded length keeps the read within seven characters even if the label has no terminator.
  std::string Ident(int i) { return std::string(Chunk(i).ident, strnlen(Chunk(i).ident, 7)); }

  std::unique_ptr<FMCUnitType> unit_;
  LegPathInputs in_;
  HoldBuildState hold_;
};

TEST_F(LegPathBuilderTest, DirectToThenTrackToFixJoinsAtTheFirstFix) {
  const GeoPosition a = Deg(10.0, 10.5), b = Deg(10.5, 11.0);
  // The entry passed below is the unit's own active_to, not a copy. That is what the chunk's
  // kPathChunkRefTo refers to, and this direct-to leg starts at the aircraft.
  unit_->nav.active_to = Entry("DF", 7, a, 0.0f, "ALPHA");
  tFMS_waypoint tf = Entry("TF", 8, b, 0.0f, "BRAVO");
  in_.mag_var_rad = 2.0 * kRad;

  ASSERT_EQ(BuildAll({&unit_->nav.active_to, &tf}), 2);

  const FMCPathChunk& df = Chunk(0);
  const FMCPathChunk& leg = Chunk(1);
  EXPECT_EQ(Ident(0), "ALPHA");
  EXPECT_NEAR(Nm(Start(df), in_.present_position), 0.0, 1e-9) << "the active direct-to leg starts at the aircraft";
  EXPECT_NEAR(Nm(End(df), a), 0.0, 1e-9);
  EXPECT_NEAR(df.length, Nm(in_.present_position, a), 1e-6);
  EXPECT_NEAR(df.course, GreatCircleCourse(in_.present_position, a).course_rad, 1e-9);
  // The unary plus gives the macro a promoted copy instead of a reference to the struct member,
  // and makes gtest print a byte-sized value as a number.
  EXPECT_EQ(+df.waypoint, kPathChunkRefTo);

  EXPECT_EQ(Ident(1), "BRAVO");
  EXPECT_NEAR(Nm(Start(leg), a), 0.0, 1e-9);
  EXPECT_NEAR(Nm(End(leg), b), 0.0, 1e-9);
  EXPECT_NEAR(leg.length, Nm(a, b), 1e-6);
  EXPECT_EQ(+leg.flags & (ChunkInPlan | ChunkStartValid | ChunkEndValid),
            ChunkInPlan | ChunkStartValid | ChunkEndValid);
  // The track-to-fix entry gets its magnetic course and distance.
  EXPECT_NEAR(tf.course, Brg(a, b) - 2.0, 1e-3);
  EXPECT_NEAR(tf.distance, Nm(a, b), 1e-3);
  // Both entries know where their paths end.
  EXPECT_EQ(+tf.endValid, 1);
  EXPECT_NEAR(Nm({tf.endLat, tf.endLon}, b), 0.0, 1e-9);
  EXPECT_EQ(+unit_->nav.active_to.endValid, 1);
  EXPECT_NEAR(Nm({leg.entryEndLat, leg.entryEndLon}, b), 0.0, 1e-9);
}

// With no earlier entry there is no start point, so the chunk begins and ends at its own fix. A
// line of no length has no direction to derive, hence the entry's 45 degrees must survive.
TEST_F(LegPathBuilderTest, TrackToFixWithoutAValidPreviousEndHasNoLength) {
  tFMS_waypoint tf = Entry("TF", 1, Deg(10.2, 10.2), 45.0f);
  ASSERT_EQ(BuildAll({&tf}), 1);
  EXPECT_NEAR(Nm(Start(Chunk(0)), Deg(10.2, 10.2)), 0.0, 1e-9);
  EXPECT_NEAR(Chunk(0).length, 0.0, 1e-9);
  EXPECT_FLOAT_EQ(tf.course, 45.0f) << "a course of its own is kept";
}

TEST_F(LegPathBuilderTest, InitialFixShowsItsIdentAndAnUnknownCodeLeavesAnEmptyChunk) {
  tFMS_waypoint first = Entry("IF", 1, Deg(10.0, 10.0), 0.0f, "ABCDEFG");
  // An unknown leg code still takes up one chunk, so the entries after it keep their place in the
  // list.
  tFMS_waypoint gap = Entry("XX", 2, Deg(10.1, 10.1));
  tFMS_waypoint next = Entry("TF", 3, Deg(10.3, 10.3));
  ASSERT_EQ(BuildAll({&first, &gap, &next}), 3);

  EXPECT_EQ(Ident(0), "ABCDE") << "at most five characters of the fix ident";
  EXPECT_EQ(+Chunk(1).type, kChunkEmpty);
  EXPECT_EQ(+Chunk(1).flags & ChunkInPlan, 0);
  EXPECT_EQ(Ident(1), "");
  // The entry after the gap starts at the previous entry's fix.
  EXPECT_NEAR(Nm(Start(Chunk(2)), Deg(10.1, 10.1)), 0.0, 1e-9);
  EXPECT_EQ(+Chunk(2).type, kChunkStraight);
}

TEST_F(LegPathBuilderTest, FlyOverFixesGetAnAsteriskAndNoAnticipation) {
  const struct {
    const char* ident;
    const char* shown;
  } rows[] = {{"ABCDE", "ABCDE*"}, {"ABC", "ABC*"}};
  // The mark goes straight after the last character, not into a fixed column. A five-character
  // ident therefore needs six characters in the label.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.ident);
    tFMS_waypoint first = Entry("IF", 1, Deg(10.0, 10.0));
    tFMS_waypoint over = Entry("TF", 2, Deg(10.2, 10.0), 0.0f, r.ident);
    over.fly_over = 1;
    ASSERT_EQ(BuildAll({&first, &over}), 2);
    EXPECT_EQ(Ident(1), r.shown);
    EXPECT_NE(+Chunk(1).flags & ChunkNoAnticipation, 0);
  }
}

TEST_F(LegPathBuilderTest, MissedApproachLegsStayOffTheRoute) {
  tFMS_waypoint first = Entry("IF", 1, Deg(10.0, 10.0));
  tFMS_waypoint missed = Entry("TF", 2, Deg(10.2, 10.0));
  missed.missed_approach = 1;
  // Both marks are set on purpose: missed_approach must win over fly_over.
  missed.fly_over = 1;
  ASSERT_EQ(BuildAll({&first, &missed}), 2);
  EXPECT_EQ(+Chunk(1).flags & ChunkInPlan, 0);
  EXPECT_EQ(+Chunk(1).flags & ChunkNoAnticipation, 0) << "no fly-over mark off the route";
  EXPECT_EQ(Ident(1), "FIX");
}

TEST_F(LegPathBuilderTest, PresentPositionEntryTakesTheAircraftPosition) {
  tFMS_waypoint ppos = Entry("IF", 1, Deg(1.0, 1.0), 0.0f, "(PPOS)");
  std::strcpy(ppos.fix.ident, "(PPOS)");
  tFMS_waypoint tf = Entry("TF", 2, Deg(10.0, 10.0));
  // The entry is passed as the previous one, at index 0. The builder overwrites its 1N 1E fix with
  // the aircraft position, so the plan entry itself changes and not only the chunk.
  ASSERT_EQ(BuildLegPath(*unit_, in_, &ppos, &tf, 0, hold_), 1);
  EXPECT_DOUBLE_EQ(ppos.fix.lat, in_.present_position.lat_rad);
  EXPECT_DOUBLE_EQ(ppos.fix.lon, in_.present_position.lon_rad);
  EXPECT_NEAR(Nm(Start(Chunk(0)), in_.present_position), 0.0, 1e-9);
}

TEST_F(LegPathBuilderTest, NullEntryOrIndexPastTheListWritesNothing) {
  tFMS_waypoint tf = Entry("TF", 2, Deg(10.0, 10.0));
  EXPECT_EQ(BuildLegPath(*unit_, in_, nullptr, nullptr, 0, hold_), 0);
  // This copy of the last chunk shows that an index of kMaxChunks is refused and not clamped onto
  // the last slot. The call with kMaxChunks - 1 then proves that slot to be usable.
  const FMCPathChunk last = Chunk(FMCNavType::kMaxChunks - 1);
  EXPECT_EQ(BuildLegPath(*unit_, in_, nullptr, &tf, FMCNavType::kMaxChunks, hold_), 0);
  EXPECT_EQ(std::memcmp(&last, &Chunk(FMCNavType::kMaxChunks - 1), sizeof last), 0);
  EXPECT_EQ(BuildLegPath(*unit_, in_, nullptr, &tf, FMCNavType::kMaxChunks - 1, hold_), 1);
}

// The first chunk of the list has no chunk before it to move.
TEST_F(LegPathBuilderTest, CourseToInterceptEndsWhereTheNextCourseLineIsMet) {
  // The CI entry has no fix, so its end is known only once the CF after it is built. The CF line
  // through B is the meridian at 10.5E, which a course of 90 out of A meets after about 29.5 nm.
  // That point lies south of B although a course of 180 would arrive from the north: the line
  // counts on both sides of the fix.
  const GeoPosition a = Deg(10.0, 10.0), b = Deg(10.5, 10.5);
  tFMS_waypoint first = Entry("IF", 1, a);
  tFMS_waypoint ci = Entry("CI", 2, Deg(0.0, 0.0), 90.0f);
  tFMS_waypoint cf = Entry("CF", 3, b, 180.0f);
  ASSERT_EQ(BuildAll({&first, &ci, &cf}), 3);

  const FMCPathChunk& intercept = Chunk(1);
  EXPECT_EQ(Ident(1), "INCPT");
  ASSERT_NE(intercept.flags & ChunkEndValid, 0);
  // The crossing lies on the intercept course out of A and on the CF course line into B.
  EXPECT_NEAR(AngleOff(Brg(a, End(intercept)), 90.0), 0.0, kTolDeg);
  EXPECT_NEAR(AngleOff(Brg(End(intercept), b), 0.0), 0.0, kTolDeg);
  EXPECT_NEAR(Nm(Start(Chunk(2)), End(intercept)), 0.0, 1e-9);
  EXPECT_NE(+Chunk(2).flags & ChunkStartValid, 0);
  EXPECT_NEAR(intercept.length, Nm(a, End(intercept)), 1e-6);
}

TEST_F(LegPathBuilderTest, RebuildsOnlyWhenSomethingChanged) {
  FMCNavType& nav = unit_->nav;
  nav.active_from = Entry("IF", 1, Deg(10.0, 10.0));
  nav.active_to = Entry("TF", 2, Deg(10.2, 10.0));
  // What the last pass saw is remembered here, so the same object must go into every call; a fresh
  // one would make each pass look like a new leg.
  PathRebuildState state;

  RebuildPath(*unit_, in_, 0, state);
  ASSERT_EQ(+nav.FMCPathChunksCount, 1) << "a new leg rebuilds";
  EXPECT_EQ(state.pathRebuilt, 1);
  EXPECT_EQ(+unit_->interfce.page_changed, 1);

  // From here a rebuild shows as the count coming back to 1.
  auto rebuilt = [&] {
    const bool was = nav.FMCPathChunksCount == 1;
    nav.FMCPathChunksCount = 99;
    return was;
  };
  nav.FMCPathChunksCount = 99;
  RebuildPath(*unit_, in_, 0, state);
  EXPECT_FALSE(rebuilt()) << "nothing changed";
  // The third argument is nonzero while a reposition runs. Neither 2 nor 1 rebuilds; the fall back
  // to 0 does, a single time.
  RebuildPath(*unit_, in_, 2, state);
  RebuildPath(*unit_, in_, 1, state);
  EXPECT_FALSE(rebuilt()) << "a reposition under way";
  RebuildPath(*unit_, in_, 0, state);
  EXPECT_TRUE(rebuilt()) << "the reposition ended";
  RebuildPath(*unit_, in_, 0, state);
  EXPECT_FALSE(rebuilt()) << "once only";
  nav.load_flag = 1;
  RebuildPath(*unit_, in_, 0, state);
  EXPECT_TRUE(rebuilt()) << "asked for";
  EXPECT_EQ(+nav.load_flag, 0);
  unit_->mainFlightPlan.changed = 1;
  RebuildPath(*unit_, in_, 0, state);
  EXPECT_TRUE(rebuilt()) << "the plan changed";
  EXPECT_EQ(+unit_->mainFlightPlan.changed, 1) << "the pass clears it";
  // RebuildPath leaves this flag set, unlike load_flag. It has to be cleared here, or the next
  // check would pass because of the flag and not because of the new id.
  unit_->mainFlightPlan.changed = 0;
  nav.direct_to_entry_id = 40;
  RebuildPath(*unit_, in_, 0, state);
  EXPECT_TRUE(rebuilt()) << "another next entry";
}

TEST_F(LegPathBuilderTest, RebuildFollowsTheLegFlownWithTheEntriesAfterTheNextOne) {
  tFMS_flight_plan& plan = unit_->mainFlightPlan;
  plan.count = 3;
  plan.entries[0] = Entry("TF", 11, Deg(10.0, 10.0));
  plan.entries[1] = Entry("TF", 12, Deg(10.2, 10.0));
  plan.entries[2] = Entry("TF", 13, Deg(10.4, 10.1));
  FMCNavType& nav = unit_->nav;
  nav.active_from = Entry("IF", 10, Deg(9.8, 10.0));
  nav.active_to = plan.entries[0];
  // This names the entry that follows the leg flown. The walk through the plan starts there, so
  // entry 11, already flown as active_to, is not built twice: one chunk for it and one each for 12
  // and 13.
  nav.direct_to_entry_id = 12;
  PathRebuildState state;

  RebuildPath(*unit_, in_, 0, state);

  ASSERT_EQ(+nav.FMCPathChunksCount, 3);
  EXPECT_EQ(+Chunk(0).waypoint, kPathChunkRefTo);
  EXPECT_EQ(PathChunkSource(Chunk(1), *unit_), &plan.entries[1]);
  EXPECT_EQ(PathChunkSource(Chunk(2), *unit_), &plan.entries[2]);
  EXPECT_NEAR(Nm(Start(Chunk(1)), Deg(10.0, 10.0)), 0.0, 1e-9) << "entry 2 continues from the leg flown";
  // The plan's copy of the leg flown gets the course and distance filled in.
  EXPECT_NEAR(plan.entries[0].distance, Nm(Deg(9.8, 10.0), Deg(10.0, 10.0)), 1e-3);
  EXPECT_FLOAT_EQ(plan.entries[0].course, nav.active_to.course);
  // Entry left the course at 0, so any other value shows that one was written, even though this
  // leg runs due north.
  EXPECT_NE(+plan.entries[0].course, 0.0f);
}

TEST_F(LegPathBuilderTest, PathLongerThanTheListStopsAtItsEnd) {
  tFMS_flight_plan& plan = unit_->mainFlightPlan;
  plan.count = 100;  // 50 holds of 5 chunks and 50 single legs: far more than the list holds
  for (int i = 0; i < plan.count; ++i) {
    // Even entries are track legs and odd ones holds, 3 nm apart. With the active leg the path
    // would need 1 + 50 + 50 x 5 = 301 chunks, so it has to stop at the last slot with the count
    // exactly at kMaxChunks.
    plan.entries[i] = Entry(i % 2 ? "HF" : "TF", 100 + i, Deg(10.0 + 0.05 * i, 10.0));
    plan.entries[i].distance = 4.0f;
  }
  FMCNavType& nav = unit_->nav;
  nav.active_to = Entry("TF", 99, Deg(9.9, 10.0));
  nav.direct_to_entry_id = 100;
  PathRebuildState state;
  RebuildPath(*unit_, in_, 0, state);
  EXPECT_EQ(+nav.FMCPathChunksCount, FMCNavType::kMaxChunks);
  EXPECT_NE(+Chunk(FMCNavType::kMaxChunks - 1).type, kChunkEmpty);
}

TEST_F(LegPathBuilderTest, FirstDepartureLegStartsAtTheAircraftOnTheGround) {
  tFMS_flight_plan& plan = unit_->mainFlightPlan;
  plan.count = 2;
  plan.entries[0] = Entry("IF", 1, Deg(10.0, 10.0));
  plan.entries[1] = Entry("DF", 2, Deg(10.3, 10.0));
  plan.entries[1].entry_kind = 2;
  for (bool on_ground : {false, true}) {
    SCOPED_TRACE(on_ground);
    in_.weight_on_wheels = on_ground;
    // The builder writes into the plan entries, which outlive the loop pass. Clearing the mark
    // makes both passes start alike.
    plan.entries[0].endValid = 0;
    ASSERT_EQ(BuildAll({&plan.entries[0], &plan.entries[1]}), 2);
    EXPECT_NEAR(Nm(Start(Chunk(1)), on_ground ? in_.present_position : Deg(10.0, 10.0)), 0.0, 1e-9);
  }
}

TEST_F(LegPathBuilderTest, GlidePathOrEmptyLegFlownLeavesAnEmptyPath) {
  unit_->mainFlightPlan.count = 1;
  unit_->mainFlightPlan.entries[0] = Entry("TF", 11, Deg(10.0, 10.0));
  FMCNavType& nav = unit_->nav;
  nav.direct_to_entry_id = 11;
  nav.active_to = Entry("GP", 5, Deg(10.0, 10.0));
  // A stale count of 7 shows that the path is actively emptied, even though the plan holds a next
  // entry that could have been built.
  nav.FMCPathChunksCount = 7;
  PathRebuildState state;
  RebuildPath(*unit_, in_, 0, state);
  EXPECT_EQ(+nav.FMCPathChunksCount, 0);
  EXPECT_EQ(state.pathRebuilt, 0);

  nav.active_to.entry_kind = 0;
  std::strcpy(nav.active_to.leg_code, "TF");
  // Asks for a rebuild, so that the second pass does not depend on whether the changed entry is
  // noticed by itself.
  nav.load_flag = 1;
  nav.FMCPathChunksCount = 7;
  RebuildPath(*unit_, in_, 0, state);
  EXPECT_EQ(+nav.FMCPathChunksCount, 0);
}

// Arcs about a centre of 5 nm radius: the previous leg ends on the circle at
// the west radial, the fix is on the north radial.
class ArcLegTest : public LegPathBuilderTest {
 protected:
  const GeoPosition west_ = ProjectPosition(kNavaid, 270.0, 5.0);
  const GeoPosition north_ = ProjectPosition(kNavaid, 360.0, 5.0);

  // Turn 1 is left and 2 is right. The entry carries no radius, so the 5 nm expected of the chunk
  // must come from the positions.
  tFMS_waypoint Rf(uint8_t turn) {
    tFMS_waypoint rf = Entry("RF", 3, north_, 0.0f, "ARCFX");
    rf.arc_centre.lat = kNavaid.lat_rad;
    rf.arc_centre.lon = kNavaid.lon_rad;
    rf.turn_direction = turn;
    return rf;
  }
};

TEST_F(ArcLegTest, RadiusToFixArcStartsAtTheFixOnTheCircle) {
  tFMS_waypoint first = Entry("IF", 1, Deg(10.0, 9.5));
  tFMS_waypoint tf = Entry("TF", 2, west_);
  tFMS_waypoint rf = Rf(2);
  // The entry after the arc is needed here: building it changes the arc's length and course.
  // LastArcKeepsItsStartRadialCourse covers an arc with nothing after it.
  tFMS_waypoint after = Entry("TF", 4, Deg(10.5, 10.3));
  ASSERT_EQ(BuildAll({&first, &tf, &rf, &after}), 4);

  const FMCPathChunk& arc = Chunk(2);
  EXPECT_EQ(+arc.type, kChunkArc);
  EXPECT_EQ(Ident(2), "ARCFX");
  EXPECT_EQ(+arc.flags & (ChunkTurnRight | ChunkStartValid | ChunkEndValid),
            ChunkTurnRight | ChunkStartValid | ChunkEndValid);
  EXPECT_NEAR(arc.radius, 5.0, 1e-6);
  EXPECT_NEAR(Nm(Start(arc), west_), 0.0, 1e-6);
  EXPECT_NEAR(Nm(End(arc), north_), 0.0, 1e-9);
  EXPECT_NEAR(Nm(End(Chunk(1)), west_), 0.0, 1e-3) << "the leg before moves no more than the snap";
  // A quarter turn clockwise from west to north: the mid point lies north-west.
  EXPECT_NEAR(Nm(kNavaid, Mid(arc)), 5.0, 1e-6);
  EXPECT_NEAR(AngleOff(Brg(kNavaid, Mid(arc)), 315.0), 0.0, kTolDeg);
  // The arc's chunk was rewritten when the next entry was built: chord course, 1.75 times the chord.
  EXPECT_NEAR(arc.length, 1.75 * Nm(west_, north_), 1e-6);
  EXPECT_NEAR(arc.course, GreatCircleCourse(west_, north_).course_rad, 1e-9);
}

TEST_F(ArcLegTest, LastArcKeepsItsStartRadialCourse) {
  tFMS_waypoint first = Entry("IF", 1, Deg(10.0, 9.5));
  tFMS_waypoint tf = Entry("TF", 2, west_);
  for (uint8_t turn : {1, 2}) {
    SCOPED_TRACE(turn);
    tFMS_waypoint rf = Rf(turn);
    ASSERT_EQ(BuildAll({&first, &tf, &rf}), 3);
    const double start_radial = GreatCircleCourse(kNavaid, Start(Chunk(2))).course_rad;
    // Compared without AngleOff because the sum is not folded into one circle. Taking the start
    // radial as 270, a left turn gives 140 degrees and a right turn 400.
    EXPECT_NEAR(Chunk(2).course, start_radial + (turn == 1 ? -130.0 : 130.0) * kRad, 1e-9);
    EXPECT_NEAR(Chunk(2).length, Nm(west_, north_), 1e-6) << "the chord";
  }
}

TEST_F(ArcLegTest, LeftArcAgainstItsRadialsRunsTheLongWay) {
  tFMS_waypoint first = Entry("IF", 1, Deg(10.0, 9.5));
  tFMS_waypoint tf = Entry("TF", 2, west_);
  tFMS_waypoint rf = Rf(1);
  ASSERT_EQ(BuildAll({&first, &tf, &rf}), 3);
  // Going left from radial 270 to radial 360 sweeps 270 degrees, so the middle lies at 270 - 135 =
  // 135, south-east of the centre.
  EXPECT_NEAR(AngleOff(Brg(kNavaid, Mid(Chunk(2))), 135.0), 0.0, kTolDeg);
  EXPECT_NE(+Chunk(2).flags & ChunkTurnLeft, 0);
}

TEST_F(ArcLegTest, DmeArcAfterAnInterceptStartsWhereTheCourseMeetsTheArc) {
  const struct {
    double start_radial_deg;
    double start_distance_nm;
    float course_deg;
    double expect_radial_deg;  // where the arc is joined
    const char* note;
  } rows[] = {
      {180.0, 20.0, 0.0f, 180.0, "from outside: the first crossing, 15 nm on"},
      {180.0, 3.0, 0.0f, 360.0, "from inside: the crossing ahead, across the navaid"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.note);
    const GeoPosition a = ProjectPosition(kNavaid, r.start_radial_deg, r.start_distance_nm);
    tFMS_waypoint first = Entry("IF", 1, a);
    tFMS_waypoint ci = Entry("CI", 2, Deg(0.0, 0.0), r.course_deg);
    // The distance given is 0, so the 10 nm radius comes from where the fix lies relative to the
    // navaid.
    tFMS_waypoint af = WithNavaid(Entry("AF", 3, ProjectPosition(kNavaid, 90.0, 10.0), 0.0f, "ARC10"), kNavaid, 0.0f);
    af.turn_direction = 1;
    ASSERT_EQ(BuildAll({&first, &ci, &af}), 3);
    // Building the arc sets the end of the intercept chunk before it. Starting 3 nm south and
    // flying north, that end lies 13 nm on, at radial 360.
    const GeoPosition joined = End(Chunk(1));
    EXPECT_NEAR(Nm(kNavaid, joined), 10.0, kTolNm);
    EXPECT_NEAR(AngleOff(Brg(kNavaid, joined), r.expect_radial_deg), 0.0, kTolDeg);
    EXPECT_NEAR(Nm(Start(Chunk(2)), joined), 0.0, 1e-9);
    EXPECT_NE(+Chunk(1).flags & ChunkEndValid, 0);
    EXPECT_EQ(Ident(2), "ARC10");
  }
}

// The length is climb / rate x ground speed, held within limits. For example 3000 ft at 1500
// ft/min takes 2 minutes, and at 3 nm a minute that is 6 nm. CA and VA differ in their least rate
// and in how they treat a descent: the last VA row works out to 6 minutes x 2 nm = 12 nm and is
// held at 10.
TEST_F(LegPathBuilderTest, ClimbLegsEndWhereTheAltitudeIsReached) {
  const struct {
    const char* code;
    double climb_ft;
    double vs_fpm;
    double gs_kt;
    double expect_nm;
    const char* note;
  } rows[] = {
      {"CA", 3000, 1500, 180, 6.0, "two minutes at 180 kt"},
      {"CA", 1500, 600, 180, 6.0, "600 ft/min is taken as 750"},
      {"CA", 3000, -1500, 180, 6.0, "by the magnitude of the climb rate"},
      {"CA", 50, 1500, 180, 0.2, "at least 0.2 nm"},
      {"CA", 9000, 1500, 180, 10.0, "at most 10 nm"},
      {"CA", 3000, 1500, 60, 4.0, "at least 120 kt"},
      {"VA", 1000, 400, 120, 4.0, "400 ft/min is taken as 500"},
      {"VA", 30, 1000, 120, 0.06, "no lower limit"},
      {"VA", 3000, -1500, 120, 10.0, "a descent rate is taken as 500"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.code) + ": " + r.note);
    in_.altitude_ft = 1000.0;
    in_.vertical_speed_fpm = r.vs_fpm;
    in_.ground_speed_kt = r.gs_kt;
    const GeoPosition a = Deg(10.0, 10.0);
    tFMS_waypoint first = Entry("IF", 1, a);
    tFMS_waypoint climb = Entry(r.code, 2, Deg(0.0, 0.0), 60.0f);
    // The target is an absolute altitude, with the aircraft at 1000 ft, so the label shows 4000
    // for a climb of 3000.
    climb.altitude = static_cast<int16_t>(1000 + r.climb_ft);
    ASSERT_EQ(BuildAll({&first, &climb}), 2);
    const FMCPathChunk& c = Chunk(1);
    EXPECT_NEAR(c.length, r.expect_nm, 1e-3);
    EXPECT_NEAR(Nm(a, End(c)), r.expect_nm, 1e-3);
    EXPECT_NEAR(AngleOff(Brg(a, End(c)), 60.0), 0.0, kTolDeg);
    EXPECT_EQ(Ident(1), std::to_string(climb.altitude));
    EXPECT_NE(+c.flags & ChunkNoAnticipation, 0);
    EXPECT_EQ(+climb.fix.lat, +c.endLat) << "the end is the entry's fix for the next leg";
    EXPECT_EQ(+climb.fix.lon, +c.endLon);
  }
}

TEST_F(LegPathBuilderTest, HeadingLegsFlyTheTrackTheDriftMakesOfTheHeading) {
  in_.mag_var_rad = 3.0 * kRad;
  in_.drift_angle_rad = 5.0 * kRad;  // the ground track lies 5 degrees right of the heading
  const GeoPosition a = Deg(10.0, 10.0);
  tFMS_waypoint first = Entry("IF", 1, a);
  tFMS_waypoint vm = Entry("VM", 2, Deg(0.0, 0.0), 100.0f);
  ASSERT_EQ(BuildAll({&first, &vm}), 2);
  const FMCPathChunk& c = Chunk(1);
  // 100 magnetic plus 3 of east variation is 103 true, and 5 of drift to the right makes a track
  // of 108. A manual leg has no end of its own, so the chunk is a short stub with ChunkEndValid
  // clear.
  EXPECT_NEAR(AngleOff(c.course / kRad, 108.0), 0.0, kTolDeg);
  EXPECT_NEAR(c.length, 0.05, 1e-6);
  EXPECT_EQ(Ident(1), "MANUAL");
  EXPECT_NE(+c.flags & ChunkManual, 0);
  EXPECT_EQ(+c.flags & ChunkEndValid, 0);
}

// From 2 nm south of the navaid, a course of north crosses it and meets the 10 nm circle after 2 +
// 10 = 12 nm. On a course of 010 the distance is 2 cos 10 + sqrt(100 - (2 sin 10)^2) = 11.96 nm,
// ending near radial 012. From 20 nm out, the near side of the circle is met first, after 10 nm.
TEST_F(LegPathBuilderTest, DmeLegsEndOnTheDmeCircle) {
  const struct {
    const char* code;
    double start_radial_deg;
    double start_distance_nm;
    float course_deg;
    double expect_radial_deg;
    double expect_length_nm;
    const char* note;
  } rows[] = {
      {"CD", 180.0, 2.0, 0.0f, 360.0, 12.0, "outbound from inside on a course of north: the far crossing"},
      {"CD", 180.0, 2.0, 10.0f, 12.0, 11.96, "outbound from inside"},
      {"CD", 180.0, 20.0, 0.0f, 180.0, 10.0, "inbound from outside: the first crossing"},
      {"VD", 180.0, 20.0, 0.0f, 180.0, 10.0, "heading: the distance still to go to the circle"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.code) + ": " + r.note);
    const GeoPosition a = ProjectPosition(kNavaid, r.start_radial_deg, r.start_distance_nm);
    tFMS_waypoint first = Entry("IF", 1, a);
    tFMS_waypoint dme = WithNavaid(Entry(r.code, 2, Deg(0.0, 0.0), r.course_deg), kNavaid, 10.0f);
    ASSERT_EQ(BuildAll({&first, &dme}), 2);
    const FMCPathChunk& c = Chunk(1);
    EXPECT_NEAR(Nm(kNavaid, End(c)), 10.0, kTolNm);
    EXPECT_NEAR(AngleOff(Brg(kNavaid, End(c)), r.expect_radial_deg), 0.0, 0.5);
    EXPECT_NEAR(c.length, r.expect_length_nm, 0.1);
    EXPECT_NE(+c.flags & ChunkNoAnticipation, 0);
    EXPECT_EQ(Ident(1), "D-10.0");
  }
}

TEST_F(LegPathBuilderTest, RadialLegsEndOnTheRadialOrItsReciprocal) {
  // From south-west of the navaid eastward: the course line crosses only the
  // navaid's southern radial.
  const GeoPosition a = ProjectPosition(kNavaid, 225.0, 10.0);
  tFMS_waypoint first = Entry("IF", 1, a);
  tFMS_waypoint cr = WithNavaid(Entry("CR", 2, Deg(0.0, 0.0), 90.0f), kNavaid, 0.0f);
  cr.radial = 0;
  ASSERT_EQ(BuildAll({&first, &cr}), 2);
  EXPECT_NEAR(AngleOff(Brg(kNavaid, End(Chunk(1))), 180.0), 0.0, kTolDeg) << "course: the reciprocal radial";
  EXPECT_NEAR(AngleOff(Brg(a, End(Chunk(1))), 90.0), 0.0, kTolDeg);
  // The label shows the coded radial, not the reciprocal on which the leg ends. The last character
  // is the single byte 0xB0, which keeps the label at six characters.
  EXPECT_EQ(Ident(1), "R-000\xB0");

  tFMS_waypoint vr = WithNavaid(Entry("VR", 2, Deg(0.0, 0.0), 90.0f), kNavaid, 0.0f);
  vr.radial = 0;
  ASSERT_EQ(BuildAll({&first, &vr}), 2);
  EXPECT_NEAR(Nm(End(Chunk(1)), a), 0.0, 1e-9) << "heading: no second try, the end stays";

  vr.radial = 180;
  ASSERT_EQ(BuildAll({&first, &vr}), 2);
  EXPECT_NEAR(AngleOff(Brg(kNavaid, End(Chunk(1))), 180.0), 0.0, kTolDeg);
  EXPECT_EQ(Ident(1), "R-180\xB0");
}

TEST_F(LegPathBuilderTest, CourseToFixStartsFromWhereItIsJoined) {
  const GeoPosition fix = Deg(10.0, 10.0);
  tFMS_waypoint cf = Entry("CF", 5, fix, 90.0f, "CFFIX");

  // Being flown: the inbound course line reaches 500 nm back.
  unit_->nav.active_to = cf;
  // Chunk 0 is now the one flown and the entry is the unit's active_to. The next case passes the
  // local entry with no active chunk and gets only a 0.01 nm stub.
  unit_->nav.FMCToChunk = 0;
  ASSERT_EQ(BuildAll({&unit_->nav.active_to}), 1);
  EXPECT_NEAR(Nm(Start(Chunk(0)), fix), 500.0, 0.01);
  EXPECT_NEAR(AngleOff(Brg(fix, Start(Chunk(0))), 270.0), 0.0, 0.1);
  EXPECT_EQ(Ident(0), "CFFIX");

  // Not flown, nothing before it: a stub that only gives its direction.
  unit_->nav.FMCToChunk = -1;
  ASSERT_EQ(BuildAll({&cf}), 1);
  EXPECT_NEAR(Chunk(0).length, 0.01, 1e-6);
  EXPECT_NEAR(AngleOff(Chunk(0).course / kRad, 90.0), 0.0, kTolDeg);

  // After a leg with an end: from that end.
  tFMS_waypoint first = Entry("IF", 1, Deg(9.9, 9.8));
  ASSERT_EQ(BuildAll({&first, &cf}), 2);
  EXPECT_NEAR(Nm(Start(Chunk(1)), Deg(9.9, 9.8)), 0.0, 1e-9);

  // PVOR: the course line on both sides of the fix.
  unit_->nav.pvorModeActive = 1;
  // PVOR mode overrides the joining point: the same two entries that just gave a start at 9.9N
  // 9.8E now give one 500 nm before the fix.
  ASSERT_EQ(BuildAll({&first, &cf}), 2);
  EXPECT_NEAR(Nm(Start(Chunk(1)), fix), 500.0, 0.01);
  EXPECT_NEAR(Nm(Mid(Chunk(1)), fix), 500.0, 0.01);
  EXPECT_NEAR(AngleOff(Brg(fix, Mid(Chunk(1))), 90.0), 0.0, 0.1);
}

// The number takes a field four characters wide with one decimal: 5.0 is padded with a space, and
// 123.4 loses its last digit because the label ends after six characters. Index 6 must hold the
// terminator.
TEST_F(LegPathBuilderTest, PseudoWaypointNames) {
  const struct {
    const char* code;
    float distance_nm;
    const char* name;
  } rows[] = {
      {"FD", 12.5f, "D-12.5"}, {"FD", 5.0f, "D- 5.0"}, {"FD", 123.4f, "D-123."},
      {"FC", 4.0f, "+ 4.0"},   {"CI", 1.0f, "INCPT"},  {"VI", 1.0f, "INCPT"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.code);
    tFMS_waypoint e = Entry(r.code, 2, Deg(10.0, 10.0), 90.0f);
    e.distance = r.distance_nm;
    ASSERT_EQ(BuildAll({&e}), 1);
    EXPECT_EQ(Ident(0), r.name);
    EXPECT_EQ(+Chunk(0).ident[6], 0);
  }
}

TEST_F(LegPathBuilderTest, FromFixLegsLeaveTheFixOnTheCourse) {
  const GeoPosition fix = Deg(10.0, 10.0);
  in_.mag_var_rad = -4.0 * kRad;
  struct Row {
    const char* code;
    float distance_nm;
    double expect_nm;
    // All bits in flags_set must be present and all in flags_clear absent; a bit in neither is not
    // checked, such as ChunkEndValid for the FC leg without a distance.
    uint16_t flags_set;
    uint16_t flags_clear;
    const char* note;
  };
  const Row rows[] = {
      {"FC", 4.0f, 4.0, ChunkNoAnticipation | ChunkEndValid, ChunkFromFix, "over the distance"},
      {"FC", 0.0f, 0.0, ChunkNoAnticipation, ChunkFromFix, "no distance: the fix"},
      {"FD", 7.0f, 7.0, ChunkNoAnticipation | ChunkFromFix | ChunkEndValid, 0, "to the DME distance"},
      {"FM", 0.0f, 0.01, ChunkFromFix | ChunkStartValid, ChunkNoAnticipation | ChunkEndValid, "manual: a stub"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.code) + ": " + r.note);
    tFMS_waypoint e = Entry(r.code, 2, fix, 50.0f, "FROMF");
    e.distance = r.distance_nm;
    ASSERT_EQ(BuildAll({&e}), 1);
    const FMCPathChunk& c = Chunk(0);
    EXPECT_NEAR(Nm(Start(c), fix), 0.0, 1e-9);
    EXPECT_NEAR(Nm(End(c), fix), r.expect_nm, 1e-4);
    // A leg that ends on its fix has no bearing to compare. For the others, 50 magnetic with 4
    // degrees of west variation is 46 true.
    if (r.expect_nm > 0.0) {
      EXPECT_NEAR(AngleOff(Brg(fix, End(c)), 46.0), 0.0, kTolDeg);
    }
    EXPECT_EQ(+c.flags & r.flags_set, r.flags_set);
    EXPECT_EQ(+c.flags & r.flags_clear, 0);
  }
  // The manual leg's course line for the map: ahead of the fix, and behind it in PVOR mode.
  unit_->nav.pvorModeActive = 1;
  tFMS_waypoint fm = Entry("FM", 2, fix, 50.0f, "FROMF");
  ASSERT_EQ(BuildAll({&fm}), 1);
  EXPECT_EQ(Ident(0), "FROMF");
  EXPECT_NEAR(Nm(fix, Mid(Chunk(0))), 500.0, 0.01);
  EXPECT_NEAR(AngleOff(Brg(fix, Mid(Chunk(0))), 46.0), 0.0, kTolDeg);
  // On this straight leg the centre fields carry the far point of the line behind the fix, not the
  // centre of an arc.
  EXPECT_NEAR(Nm(fix, {Chunk(0).centreLat, Chunk(0).centreLon}), 500.0, 0.01);
  EXPECT_EQ(+fm.endValid, 1) << "the stub's end counts as the entry's end for the next entry";
}

// The distance from the aircraft to the fix is added to the climb distance and laid off from the
// fix. In the first row 2000 ft at 1000 ft/min takes 2 minutes, or 5 nm at 150 kt, and 3 + 5 = 8.
// The second row would give 60 + 5 = 65 nm and is held at 50.
TEST_F(LegPathBuilderTest, FromFixToAltitudeClimbsFromTheFix) {
  const GeoPosition fix = Deg(10.0, 10.0);
  const struct {
    double to_fix_nm;
    double climb_ft;
    double vs_fpm;
    double expect_nm;
    const char* note;
  } rows[] = {
      {3.0, 2000, 800, 8.0, "1000 ft/min at least: 5 nm of climb after 3 nm to the fix"},
      {60.0, 2000, 1000, 50.0, "at most 50 nm"},
      {0.0, 0, 1000, 0.1, "level: at least 0.1 nm"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.note);
    in_.present_position = ProjectPosition(fix, 180.0, r.to_fix_nm);
    in_.ground_speed_kt = 150.0;
    in_.altitude_ft = 2000.0;
    in_.vertical_speed_fpm = r.vs_fpm;
    tFMS_waypoint fa = Entry("FA", 2, fix, 30.0f);
    fa.altitude = static_cast<int16_t>(2000 + r.climb_ft);
    ASSERT_EQ(BuildAll({&fa}), 1);
    EXPECT_NEAR(Nm(fix, End(Chunk(0))), r.expect_nm, 1e-3);
    EXPECT_EQ(Ident(0), std::to_string(fa.altitude));
    EXPECT_EQ(+Chunk(0).flags & ChunkFromFix, 0);
  }
}

}  // namespace
