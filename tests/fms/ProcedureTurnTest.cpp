/*
 * Checks the four path chunks BuildProcedureTurn lays for one plan entry against points worked out
 * separately with ProjectPosition. Results are compared as distances and bearings, so a failure
 * reads in nautical miles and degrees. Most tests call the builder directly and look at geometry,
 * flags and refusals; the last goes through BuildLegPath, which also fills in the lengths and
 * courses the builder leaves at zero.
 */
#include "fms/ProcedureTurn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "fms/LegPathBuilder.h"
#include "fms/LegTypes.h"
#include "fms/PlanEntries.h"
#include "framework/GreatCircle.h"

// Procedure turns at a fix at 10N 10E. The expected points are placed from
// what the pattern describes: the outbound leg on the entry's course turned
// 45 degrees to the side of the turn, the 45-degree leg back on the entry's
// course for one minute, and the turn back onto the outbound line one minute
// beyond its end.

namespace {

constexpr double kRad = 3.14159265358979323846 / 180.0;
constexpr double kTolNm = 1e-6;
constexpr double kTolDeg = 1e-4;
const GeoPosition kFix{10.0 * kRad, 10.0 * kRad};

double Nm(GeoPosition a, GeoPosition b) { return GreatCircleCourse(a, b).distance_rad * kNmPerRadian; }
double Brg(GeoPosition a, GeoPosition b) { return GreatCircleCourse(a, b).course_rad / kRad; }
// Wraps the difference into -180 to 180 before taking its size, so 359.9 against 0.1 is 0.2 and
// not 359.8.
double AngleOff(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }
GeoPosition Start(const FMCPathChunk& c) { return {c.startLat, c.startLon}; }
GeoPosition End(const FMCPathChunk& c) { return {c.endLat, c.endLon}; }
GeoPosition Mid(const FMCPathChunk& c) { return {c.midLat, c.midLon}; }
GeoPosition Centre(const FMCPathChunk& c) { return {c.centreLat, c.centreLon}; }

class ProcedureTurnTest : public ::testing::Test {
 protected:
  ProcedureTurnTest() : unit_(std::make_unique<FMCUnitType>()) {
    unit_->nav.FMCToChunk = -1;
    unit_->nav.direct_to_entry_id = -1;
    unit_->mainFlightPlan.count = 3;
    entry_ = &unit_->mainFlightPlan.entries[2];
    entry_->entry_kind = 4;
    entry_->id = 40;
    std::memcpy(entry_->leg_code, "PI", 2);
    std::strcpy(entry_->fix.ident, "PTFIX");
    entry_->fix.lat = kFix.lat_rad;
    entry_->fix.lon = kFix.lon_rad;
    entry_->fix.kind = 1;
    entry_->distance = 5.0f;
  }

  FMCPathChunk& Chunk(int i) { return unit_->nav.FMCPathChunks[i]; }
  std::string Ident(int i) { return std::string(Chunk(i).ident, strnlen(Chunk(i).ident, 7)); }

  std::unique_ptr<FMCUnitType> unit_;
  tFMS_waypoint* entry_ = nullptr;
};

TEST_F(ProcedureTurnTest, ChunksFollowTheCourseTheSideAndTheSpeed) {
  const struct {
    // outbound_deg is the course plus 45 for a right turn and less 45 for a left one, wrapped: 330
    // + 45 is 15, 10 - 45 is 325. minute_nm is the speed over 60, with 150 kt as the least: 240 /
    // 60 = 4, while 0 kt gives 150 / 60 = 2.5.
    float course_deg;
    uint8_t turn;
    double var_deg;
    double cas_kt;
    double outbound_deg;  // magnetic
    double minute_nm;
    uint16_t turn_flag;
    const char* note;
  } rows[] = {
      {330.0f, 2, 0.0, 240.0, 15.0, 4.0, ChunkTurnRight, "right turn, 240 kt: one minute is 4 nm"},
      {10.0f, 1, 0.0, 0.0, 325.0, 2.5, ChunkTurnLeft, "left turn on the ground: 150 kt is used"},
      {10.0f, 1, 0.0, 150.0, 325.0, 2.5, ChunkTurnLeft, "left turn at exactly 150 kt"},
      {330.0f, 2, 6.0, 240.0, 15.0, 4.0, ChunkTurnRight, "the fix's variation turns every bearing"},
      {20.0f, 1, -8.0, 180.0, 335.0, 3.0, ChunkTurnLeft, "west variation across north"},
      {10.0f, 0, 0.0, 150.0, 325.0, 2.5, ChunkTurnLeft, "no direction from the database: a left turn"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.note);
    entry_->course = row.course_deg;
    entry_->turn_direction = row.turn;
    entry_->fix.magVar = row.var_deg * kRad;
    // Clears what the row before wrote, so the checks at the end of the loop speak for this row
    // alone.
    std::memset(unit_->nav.FMCPathChunks, 0, sizeof unit_->nav.FMCPathChunks);

    ASSERT_EQ(BuildProcedureTurn(*unit_, entry_, 10, row.cas_kt), 4);

    const double o = row.minute_nm;
    const double side = row.turn == 2 ? 1.0 : -1.0;
    // A, the end of the outbound leg: 5 nm is the entry's distance, and adding the variation turns
    // the magnetic bearing into a true one.
    const GeoPosition a = ProjectPosition(kFix, row.outbound_deg + row.var_deg, 5.0);
    EXPECT_NEAR(Nm(Start(Chunk(10)), kFix), 0.0, kTolNm);
    EXPECT_NEAR(Nm(End(Chunk(10)), a), 0.0, kTolNm);
    EXPECT_NEAR(AngleOff(Brg(kFix, End(Chunk(10))), row.outbound_deg + row.var_deg), 0.0, kTolDeg);

    // The 45-degree leg runs on the entry's course for one minute.
    EXPECT_NEAR(Nm(Start(Chunk(11)), a), 0.0, kTolNm);
    EXPECT_NEAR(Nm(a, End(Chunk(11))), o, kTolNm);
    EXPECT_NEAR(AngleOff(Brg(a, End(Chunk(11))), row.course_deg + row.var_deg), 0.0, kTolDeg);

    // The turn back starts where that leg ends, ends one minute beyond A on
    // the outbound line and is centred on the bisector of the two legs.
    const FMCPathChunk& arc = Chunk(12);
    EXPECT_EQ(arc.type, kChunkArc);
    EXPECT_EQ(Ident(12), "PRTRN");
    EXPECT_EQ(+arc.flags, row.turn_flag | ChunkInPlan | ChunkFromFix);
    // Zero tolerance: the arc has to start on the very point where the leg before it ends, with no
    // gap from rounding.
    EXPECT_NEAR(Nm(Start(arc), End(Chunk(11))), 0.0, 0.0);
    EXPECT_NEAR(Nm(a, End(arc)), o, kTolNm);
    EXPECT_NEAR(AngleOff(Brg(a, End(arc)), row.outbound_deg + row.var_deg), 0.0, kTolDeg);
    // The stored radius is not the distance from the centre to the arc's ends: with o = 4 it is 4
    // * 0.4142 = 1.657 nm, while the chord checked below is 2 * 4 * sin 11.25 = 1.561 nm.
    EXPECT_NEAR(arc.radius, o * std::tan(22.5 * kRad), 1e-9);
    // Midway between the two legs: 15 outbound and 330 back give 15 - 22.5 = -7.5, or 352.5; the
    // left turn with 325 and 10 gives 347.5.
    const double bisector = row.outbound_deg - 22.5 * side + row.var_deg;
    EXPECT_NEAR(Nm(a, Centre(arc)), o, kTolNm);
    EXPECT_NEAR(AngleOff(Brg(a, Centre(arc)), bisector), 0.0, kTolDeg);
    EXPECT_NEAR(Nm(a, Mid(arc)), o + arc.radius, kTolNm);
    EXPECT_NEAR(AngleOff(Brg(a, Mid(arc)), bisector), 0.0, kTolDeg);
    // Both ends lie a chord of 22.5 degrees seen from A away from the centre.
    EXPECT_NEAR(Nm(Centre(arc), Start(arc)), 2.0 * o * std::sin(11.25 * kRad), 1e-3);
    // The chord formula holds in a plane, hence 1e-3 nm here where points placed on the sphere are
    // held to 1e-6.
    EXPECT_NEAR(Nm(Centre(arc), End(arc)), 2.0 * o * std::sin(11.25 * kRad), 1e-3);

    // Back in to the fix.
    EXPECT_NEAR(Nm(Start(Chunk(13)), End(arc)), 0.0, 0.0);
    EXPECT_NEAR(Nm(End(Chunk(13)), kFix), 0.0, kTolNm);

    for (int i = 10; i < 14; ++i) {
      const FMCPathChunk& c = Chunk(i);
      EXPECT_EQ(+c.waypoint, PathChunkEntryRef(2)) << "chunk " << i;
      EXPECT_EQ(+c.length, 0.0) << "chunk " << i;
      EXPECT_EQ(+c.course, 0.0) << "chunk " << i;
      EXPECT_EQ(+c.flags & (ChunkStartValid | ChunkEndValid), 0) << "chunk " << i;
      if (i != 12) {
        EXPECT_EQ(c.type, kChunkStraight) << "chunk " << i;
        EXPECT_EQ(+c.flags, ChunkProcedureTurn | ChunkInPlan) << "chunk " << i;
        EXPECT_EQ(Ident(i), "") << "chunk " << i;
      }
    }
    EXPECT_EQ(Chunk(14).type, kChunkEmpty);
  }
}

TEST_F(ProcedureTurnTest, ApproachEntryComesBackAlongTheOutboundLegToItsEnd) {
  entry_->entry_kind = 3;
  entry_->course = 330.0f;
  entry_->turn_direction = 2;
  ASSERT_EQ(BuildProcedureTurn(*unit_, entry_, 0, 240.0), 4);
  const GeoPosition a = End(Chunk(0));
  // For entry kind 3 the last chunk stops at A instead of the fix. It starts 4 nm beyond A and
  // runs back on 15 + 180 = 195; a great circle's bearing drifts slightly along the way, hence
  // 0.01 degrees below.
  EXPECT_NEAR(Nm(End(Chunk(3)), a), 0.0, 0.0);
  EXPECT_NEAR(AngleOff(Brg(Start(Chunk(3)), End(Chunk(3))), 195.0), 0.0, 0.01)
      << "the last leg runs back along the outbound line";
}

TEST_F(ProcedureTurnTest, WritesNothingWithoutAnEntryOrRoomForFourChunks) {
  Chunk(196).type = 7;
  Chunk(199).type = 7;
  EXPECT_EQ(BuildProcedureTurn(*unit_, nullptr, 0, 200.0), 0);
  EXPECT_EQ(Chunk(0).type, kChunkEmpty);
  // This start would need chunks 196 to 199 and is refused; 195 is accepted below, which leaves
  // 199 untouched.
  EXPECT_EQ(BuildProcedureTurn(*unit_, entry_, 196, 200.0), 0);
  EXPECT_EQ(Chunk(196).type, 7);
  // 65535 + 4 wraps to 3 in sixteen bits, which would look like plenty of room.
  EXPECT_EQ(BuildProcedureTurn(*unit_, entry_, 65535, 200.0), 0);

  ASSERT_EQ(BuildProcedureTurn(*unit_, entry_, 195, 200.0), 4);
  EXPECT_EQ(Chunk(195).type, kChunkStraight);
  EXPECT_EQ(Chunk(198).type, kChunkStraight);
  EXPECT_EQ(Chunk(199).type, 7) << "the chunk after the four stays as it was";
}

TEST_F(ProcedureTurnTest, NumbersThatAreNotFiniteCountAsZero) {
  // Taken as zero, the distance puts A on the fix, the course points the 45-degree leg at 0, and
  // the speed rises to the 150 kt minimum, so one minute is 2.5 nm.
  entry_->distance = std::numeric_limits<float>::quiet_NaN();
  entry_->course = std::numeric_limits<float>::infinity();
  entry_->turn_direction = 2;
  ASSERT_EQ(BuildProcedureTurn(*unit_, entry_, 0, std::numeric_limits<double>::quiet_NaN()), 4);
  EXPECT_NEAR(Nm(End(Chunk(0)), kFix), 0.0, kTolNm) << "no leg distance puts the outbound leg's end on the fix";
  EXPECT_NEAR(Nm(kFix, End(Chunk(1))), 2.5, kTolNm);
  EXPECT_NEAR(AngleOff(Brg(kFix, End(Chunk(1))), 0.0), 0.0, kTolDeg);
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(std::isfinite(Chunk(i).endLat) && std::isfinite(Chunk(i).endLon)) << "chunk " << i;
  }
}

TEST_F(ProcedureTurnTest, PathBuilderGivesTheEntryItsFourChunksMeasured) {
  tFMS_waypoint& fix = unit_->mainFlightPlan.entries[1];
  fix.entry_kind = 4;
  fix.id = 39;
  std::memcpy(fix.leg_code, "IF", 2);
  std::strcpy(fix.fix.ident, "PTFIX");
  fix.fix.lat = kFix.lat_rad;
  fix.fix.lon = kFix.lon_rad;
  fix.fix.kind = 1;
  entry_->course = 330.0f;
  entry_->turn_direction = 2;
  LegPathInputs in;
  in.present_position = {9.0 * kRad, 9.0 * kRad};
  // Sets the one-minute legs: 240 / 60 = 4 nm, checked below as the length of chunk 2.
  in.hold_speeds.calibrated_airspeed_kt = 240.0;
  HoldBuildState hold;

  // The fix's single chunk goes in first as chunk 0, so the procedure turn's four are chunks 1 to
  // 4 and its arc is chunk 3.
  ASSERT_EQ(BuildLegPath(*unit_, in, nullptr, &fix, 0, hold), 1);
  ASSERT_EQ(BuildLegPath(*unit_, in, &fix, entry_, 1, hold), 4);

  EXPECT_EQ(Ident(3), "PRTRN");
  EXPECT_NEAR(Chunk(1).length, 5.0, 1e-6);
  EXPECT_NEAR(Chunk(1).course, 15.0 * kRad, 1e-6);
  EXPECT_NEAR(Chunk(2).length, 4.0, 1e-6);
  // From the arc's end, 4 nm beyond A, back to the fix: about 4 + 5 = 9 nm.
  EXPECT_NEAR(Chunk(4).length, Nm(Start(Chunk(4)), kFix), 1e-6);
  EXPECT_GT(+Chunk(3).course, 0.0);
  EXPECT_NEAR(Nm({Chunk(4).entryEndLat, Chunk(4).entryEndLon}, kFix), 0.0, kTolNm);
  EXPECT_EQ(entry_->endValid, 1);

  // Without room for the four, the entry keeps its one prepared chunk.
  EXPECT_EQ(BuildLegPath(*unit_, in, &fix, entry_, 197, hold), 1);
}

}  // namespace
