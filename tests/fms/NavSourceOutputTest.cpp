/*
 * Calls FillFmsNavSource on guidance set by hand, then reads back what it wrote to the navigation
 * source and to the unit's own steering fields. The constructor sets a baseline, an en-route
 * straight leg with the aircraft at 0N 0E; a test changes a few fields, calls Fill and compares.
 * The source record lives through repeated calls within one test, so fields a call leaves alone
 * keep their earlier values. The bool result goes with the vertical channel: true where the
 * deviation is computed from the target altitude, false where VNAV's own values or none are
 * expected.
 */
#include "fms/NavSourceOutput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "blocks/NavSystemData.h"
#include "fms/LegTypes.h"
#include "fms/PlanEntries.h"
#include "framework/GreatCircle.h"

// A unit record with its guidance set by hand, as the steering leaves it,
// and one chunk built from plan entry 0.

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRad = kPi / 180.0;
constexpr double kNmRad = 1.0 / kNmPerRadian;

class NavSourceOutputTest : public ::testing::Test {
 protected:
  // make_unique value-initialises both records, so what is not set here, such as position and VNAV
  // mode, starts at zero. Desired track 85, bearing 80 and chunk course 90 differ, so an expected
  // course shows which one was read.
  NavSourceOutputTest() : unit_(std::make_unique<FMCUnitType>()), source_(std::make_unique<NavSourceType>()) {
    FMCNavType& nav = unit_->nav;
    nav.navPhase = 1;
    nav.FMCPathChunksCount = 2;
    nav.FMCToChunk = 0;
    nav.desiredTrackMagnetic = 85.0;
    nav.bearingToGo = 80.0;
    nav.leg_distance_to_go = 12.5;
    nav.toFromIndicator = 1.0;
    nav.cross_track = 0.5;
    nav.track_angle_error = 3.0;
    nav.active_to.predictedTime = 0.25f;  // 15 minutes
    unit_->sensorData.magneticHeading = 90.0 * kRad;
    unit_->mainFlightPlan.count = 1;
    Entry(0, "TF", 11);
    chunk_.type = kChunkStraight;
    chunk_.waypoint = PathChunkEntryRef(0);
    std::strcpy(chunk_.ident, "ALPHA");
    chunk_.endLon = 10.0 * kNmRad;
    chunk_.course = 90.0 * kRad;
    vnav().active_point.id = -1;
    vnav().next_point.id = -1;
  }

  // Overwrites kind, id and leg code and keeps the rest of the entry, so a course set earlier
  // survives a second call. code needs two readable characters; the third byte ends the string.
  tFMS_waypoint& Entry(int i, const char* code, int32_t id) {
    tFMS_waypoint& e = unit_->mainFlightPlan.entries[i];
    e.entry_kind = 4;
    e.id = id;
    std::memcpy(e.leg_code, code, 2);
    e.leg_code[2] = 0;
    return e;
  }
  tFMS_vnav_type& vnav() { return unit_->vnav; }
  bool Fill() { return FillFmsNavSource(*unit_, *source_, &chunk_, in_); }

  std::unique_ptr<FMCUnitType> unit_;
  std::unique_ptr<NavSourceType> source_;
  FMCPathChunk chunk_{};
  NavSourceInputs in_;
};

TEST_F(NavSourceOutputTest, AStraightChunkFillsTheSourceWithTheGuidance) {
  chunk_.flags = ChunkTurnRight;
  // Ten degrees from the expected pointer of 80 - 90 = -10, more than one computation may close:
  // -20 + 5 = -15.
  source_->pointer_filtered = -20.0;

  Fill();

  const NavSourceType& r = *source_;
  EXPECT_EQ(std::string(r.ident), "ALPHA");
  // The unary plus promotes a narrow integer to int, so a failure prints a number and not a
  // character.
  EXPECT_EQ(+r.signal_valid, 1);
  EXPECT_DOUBLE_EQ(r.bearing, 85.0);  // desired track
  EXPECT_DOUBLE_EQ(r.cross_track, 0.5);
  EXPECT_EQ(+r.needle_avail, 1);
  EXPECT_DOUBLE_EQ(r.needle, 0.25);  // en route: 2 nm full scale
  EXPECT_EQ(+r.to_from, 1);
  EXPECT_DOUBLE_EQ(r.selected_course, 85.0);
  EXPECT_EQ(+r.pointer_valid, 1);
  EXPECT_NEAR(r.pointer, -10.0, 0.01);           // the end point 10 degrees left of the nose
  EXPECT_NEAR(r.pointer_filtered, -15.0, 1e-9);  // followed at 5 degrees per computation
  EXPECT_EQ(+r.dme_valid, 1);
  EXPECT_DOUBLE_EQ(r.dme_distance, 12.5);
  EXPECT_EQ(+r.dme_time, 15);
  EXPECT_EQ(+r.turn_direction, 2);
  EXPECT_EQ(+unit_->nav.steeringUpdated, 1);
  EXPECT_DOUBLE_EQ(unit_->nav.steeringValid, 1.0);
  EXPECT_DOUBLE_EQ(unit_->nav.lateralDeviation, 0.25);
}

TEST_F(NavSourceOutputTest, IdentsFillTheSixCharactersZeroFilled) {
  std::memset(source_->ident, 'Z', sizeof source_->ident);
  std::strcpy(chunk_.ident, "AB");
  Fill();
  EXPECT_EQ(std::string(source_->ident, 6), std::string("AB\0\0\0\0", 6));

  std::strcpy(chunk_.ident, "ABCDE*");  // a fly-over name fills the field without a terminator
  Fill();
  EXPECT_EQ(std::string(source_->ident, 6), "ABCDE*");
}

TEST_F(NavSourceOutputTest, TheDeviationFullScaleFollowsTheNavigationPhase) {
  // On the approach two ratios compete and the one smaller in size is shown: 0.2 nm of 0.5 nm
  // gives 0.4, 1 degree of 2 gives 0.5, so 0.4 wins. In the last row -0.2 nm gives -0.4, yet +0.25
  // is shown, since sizes are compared and not signed values.
  struct Row {
    uint8_t phase;
    double xtk_nm, course_line_offset_deg, needle;
    const char* note;
  } rows[] = {
      {0, 1.0, 0.0, 0.2, "phase 0 (never set by the navigation step): 5 nm"},
      {1, 1.0, 0.0, 0.5, "en route: 2 nm"},
      {2, 1.0, 0.0, 1.0, "terminal: 1 nm"},
      {2, -3.0, 0.0, -1.0, "held at full scale"},
      {3, 0.2, 1.0, 0.4, "approach: linear 0.4 is below the angular 0.5"},
      {3, 0.2, 0.5, 0.25, "approach: the angular 0.25 is below the linear 0.4"},
      {3, -0.2, 0.5, 0.25, "the angular deviation takes over with its own sign"},
  };
  for (const Row& row : rows) {
    unit_->nav.navPhase = row.phase;
    unit_->nav.cross_track = row.xtk_nm;
    unit_->nav.track_angle_error = row.course_line_offset_deg;
    Fill();
    EXPECT_NEAR(source_->needle, row.needle, 1e-9) << row.note;
  }
}

TEST_F(NavSourceOutputTest, HeadingLegsShowTheirHeadingAndArcsTheBearingAsCourse) {
  Entry(0, "VM", 11).course = 123.0f;
  Fill();
  EXPECT_DOUBLE_EQ(source_->selected_course, 123.0);

  // The entry still carries course 123 from above, yet the arc is expected to show bearingToGo,
  // 80.
  Entry(0, "AF", 11);
  chunk_.type = kChunkArc;
  chunk_.flags = ChunkTurnLeft;
  Fill();
  EXPECT_DOUBLE_EQ(source_->selected_course, 80.0);
  EXPECT_EQ(+source_->turn_direction, 0);
}

TEST_F(NavSourceOutputTest, AHoldShowsTheBearingOffTheInboundCourseOnceItsEntryIsFlown) {
  Entry(0, "HM", 11);
  tFMS_waypoint& to = unit_->nav.active_to;
  to.course = 90.0f;  // inbound course; the fix 10 nm east, 1 nm north of the aircraft
  to.fix.lat = 1.0 * kNmRad;
  to.fix.lon = 10.0 * kNmRad;
  // Below the floor of 120 kt: 10.05 nm takes 5.02 minutes at 120 kt but would take 6.7 at 90.
  in_.fde_ground_speed_kt = 90.0;

  Fill();  // on the first chunk: the ordinary values under the hold's name
  EXPECT_EQ(std::string(source_->ident), "HOLD");
  EXPECT_DOUBLE_EQ(source_->needle, 0.25);
  EXPECT_DOUBLE_EQ(source_->dme_distance, 12.5);

  // Past chunk 0 the needle and distance come from the aircraft's position relative to the fix,
  // not from the guidance fields. The bearing is about 5.71 degrees off the inbound course and
  // full scale is 10, so the needle is -0.571.
  unit_->nav.FMCToChunk = 1;
  Fill();
  const double off_deg = -std::atan(1.0 / 10.0) / kRad;  // the fix bears 5.7 degrees left of 090
  EXPECT_NEAR(source_->needle, off_deg / 10.0, 1e-3);
  EXPECT_EQ(+source_->to_from, 1);
  EXPECT_NEAR(source_->dme_distance, std::sqrt(101.0), 1e-3);
  EXPECT_EQ(+source_->dme_time, 5);  // 10.05 nm at the floor of 120 kt, not 90
  EXPECT_DOUBLE_EQ(source_->selected_course, 90.0);
}

// Distance and time come from the chunk's end point, not from leg_distance_to_go (12.5): 20 nm at
// 240 kt is 5 minutes. The true course 5 less 10 degrees of variation is -5, shown as 355.
TEST_F(NavSourceOutputTest, AProcedureTurnShowsItsDistanceAndCourse) {
  Entry(0, "PI", 11);
  in_.mag_var_rad = 10.0 * kRad;
  in_.fde_ground_speed_kt = 240.0;
  chunk_.endLon = 20.0 * kNmRad;
  chunk_.course = 5.0 * kRad;

  Fill();

  EXPECT_EQ(std::string(source_->ident), "PRTRN");
  EXPECT_NEAR(source_->dme_distance, 20.0, 1e-6);
  EXPECT_EQ(+source_->dme_time, 5);
  EXPECT_NEAR(source_->selected_course, 355.0, 1e-9);
}

TEST_F(NavSourceOutputTest, NearTheTargetAltitudeTheVerticalDeviationIsComputedHere) {
  vnav().VNAV_mode = 2;
  vnav().path_state = 2;
  unit_->sensorData.altitude = 5200.0;
  unit_->sensorData.groundSpeed = 200.0;
  in_.vnav_target_altitude_ft = 5000.0;
  in_.fde_vertical_velocity_fps = 5.0;  // descending at 300 ft/min

  EXPECT_TRUE(Fill());

  // 200 ft above: the curve wants 570 ft/min down; the aircraft sinks 270 too slowly.
  EXPECT_NEAR(source_->gs_angle, std::atan(-570.0 / (200.0 * 101.2685915)) / kRad, 1e-9);
  // Wanted less actual rate is -570 + 300 = -270 ft/min; times -0.0002 that is 0.054, positive
  // when the descent is too slow.
  EXPECT_NEAR(source_->gs_needle, -0.0002 * (-570.0 + 300.0), 1e-9);
  EXPECT_EQ(+source_->gs_avail, 1);
  EXPECT_EQ(+source_->gs_in_range, 1);
  EXPECT_DOUBLE_EQ(source_->gs_signal, 1.0);
}

TEST_F(NavSourceOutputTest, FarFromTheTargetVnavsOwnDeviationIsShown) {
  vnav().VNAV_mode = 2;
  vnav().path_state = 1;  // a path the autopilot may not fly: no deviation shown
  // Not zero, so that the zero needle below shows path_state 1 holding the deviation back; the
  // path angle still passes through.
  vnav().deviation_scale = 0.6f;
  vnav().path_angle = -3.0f;
  unit_->sensorData.altitude = 7000.0;
  in_.vnav_target_altitude_ft = 5000.0;

  EXPECT_FALSE(Fill());

  EXPECT_NEAR(source_->gs_angle, -3.0, 1e-6);
  EXPECT_EQ(+source_->gs_avail, 0);
  EXPECT_EQ(+source_->gs_in_range, 0);
  EXPECT_DOUBLE_EQ(source_->gs_needle, 0.0);
}

TEST_F(NavSourceOutputTest, DescendingToAHoldTheRateIsHeldTo650FeetPerMinute) {
  vnav().VNAV_mode = 2;
  vnav().path_state = 2;
  // The id of entry 0, an HF leg, makes this a descent toward a hold. Vertical speed stays at
  // zero, so the whole 650 ft/min is the error: -0.0002 * -650 = 0.13.
  vnav().active_point.id = 11;
  Entry(0, "HF", 11);
  unit_->sensorData.altitude = 6000.0;
  unit_->sensorData.groundSpeed = 180.0;
  in_.vnav_target_altitude_ft = 5000.0;

  EXPECT_TRUE(Fill());  // 1000 ft above would take VNAV's own values, but not toward a hold
  EXPECT_NEAR(source_->gs_angle, std::atan(-650.0 / (180.0 * 101.2685915)) / kRad, 1e-9);
  EXPECT_NEAR(source_->gs_needle, -0.0002 * -650.0, 1e-9);
}

TEST_F(NavSourceOutputTest, WithVnavOffTheVerticalDeviationIsEmptyAndThePathAngleKept) {
  source_->gs_angle = -2.5;
  source_->gs_needle = 0.3;
  source_->gs_avail = source_->gs_in_range = 1;

  EXPECT_FALSE(Fill());

  EXPECT_EQ(+source_->gs_avail, 0);
  EXPECT_EQ(+source_->gs_in_range, 0);
  EXPECT_DOUBLE_EQ(source_->gs_needle, 0.0);
  EXPECT_DOUBLE_EQ(source_->gs_angle, -2.5);
}

TEST_F(NavSourceOutputTest, AnEmptyChunkLeavesTheRecordAndNoChunkEmptiesIt) {
  chunk_.type = kChunkEmpty;
  source_->dme_distance = 7.0;
  source_->signal_valid = 1;
  Fill();
  EXPECT_DOUBLE_EQ(source_->dme_distance, 7.0);
  EXPECT_EQ(+source_->signal_valid, 1);
  EXPECT_EQ(+unit_->nav.steeringUpdated, 0);

  // Set first because it starts at zero: the zero expected below then has to come from the call
  // without a chunk.
  unit_->nav.steeringValid = 1.0;
  FillFmsNavSource(*unit_, *source_, nullptr, in_);
  EXPECT_EQ(+source_->signal_valid, 0);
  EXPECT_DOUBLE_EQ(unit_->nav.steeringValid, 0.0);
}

TEST_F(NavSourceOutputTest, HeadingModeKeepsTheChunksNeedleButInvalidatesTheSteering) {
  unit_->nav.hdg_sel_mode = 1;
  Fill();
  EXPECT_EQ(+source_->needle_avail, 1);
  EXPECT_DOUBLE_EQ(source_->needle, 0.25);
  EXPECT_DOUBLE_EQ(unit_->nav.lateralDeviation, 0.0);
  EXPECT_DOUBLE_EQ(unit_->nav.steeringValid, 0.0);
}

TEST_F(NavSourceOutputTest, TimesAndFiltersWithoutAValueDoNotReachTheRecord) {
  unit_->nav.active_to.predictedTime = std::nanf("");
  // A step taken from NaN would stay NaN at later computations too, so the filter restarts on the
  // pointer itself, -10, without the 5-degree limit.
  source_->pointer_filtered = std::nan("");
  Fill();
  EXPECT_EQ(+source_->dme_time, 0);
  EXPECT_NEAR(source_->pointer_filtered, -10.0, 0.01);

  unit_->nav.active_to.predictedTime = -1.0f;  // no negative count wrapped into the unsigned field
  Fill();
  EXPECT_EQ(+source_->dme_time, 0);
}

}  // namespace
