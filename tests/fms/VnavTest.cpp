#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "blocks/AFCSSystemData.h"
#include "blocks/FDESystemData.h"
#include "blocks/StatesSystemData.h"
#include "fms/VnavGuidance.h"
#include "tests/fms/FmsUnitTestBed.h"

namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

struct Leg {
  int32_t id;
  const char* code;
  int16_t altitude_ft;
  uint8_t altitude_kind;
  double length_nm;  // of the chunk that ends at the entry
};

// Hand-built plans and paths: one chunk per entry, laid east along the
// equator, so a chunk end lies at its along-path distance / 60 degrees of
// longitude.
class VnavTest : public FmsUnitTestBed {
 protected:
  void SetUp() override {
    FMCUnitType& u = Unit();
    u.eventState.POWER_avail = 1;
    u.sensorData.groundSpeed = 300.0;
    u.sensorData.altitude = 10000.0;
    u.sensorData.track = 90.0 * kDegToRad;
    u.nav.desired_track = 90.0;
  }

  void BuildPlan(const std::vector<Leg>& legs) {
    legs_ = legs;
    FMCUnitType& u = Unit();
    tFMS_flight_plan& plan = u.mainFlightPlan;
    std::memset(plan.entries, 0, sizeof plan.entries);
    std::memset(u.nav.FMCPathChunks, 0, sizeof u.nav.FMCPathChunks);
    plan.count = static_cast<uint16_t>(legs.size());
    u.nav.FMCPathChunksCount = static_cast<uint16_t>(legs.size());
    double along_nm = 0.0;
    for (size_t i = 0; i < legs.size(); ++i) {
      tFMS_waypoint& e = plan.entries[i];
      e.entry_kind = 4;
      e.id = legs[i].id;
      std::strncpy(e.leg_code, legs[i].code, 2);
      e.altitude = legs[i].altitude_ft;
      e.altitude_kind = legs[i].altitude_kind;
      e.predictedDistance = static_cast<float>(legs[i].length_nm);
      along_nm += legs[i].length_nm;
      FMCPathChunk& c = u.nav.FMCPathChunks[i];
      c.type = 1;
      c.waypoint = PathChunkEntryRef(static_cast<int>(i));
      c.length = legs[i].length_nm;
      c.endLon = along_nm / 60.0 * kDegToRad;
    }
  }

  // The aircraft on the leg to entry `to`, that far before its end.
  void FlyTo(int to, double to_go_nm) {
    FMCUnitType& u = Unit();
    u.nav.active_to = u.mainFlightPlan.entries[to];
    u.nav.active_from = u.mainFlightPlan.entries[to - 1];
    u.nav.FMCToChunk = to;
    u.nav.leg_distance_to_go = to_go_nm;
    u.sensorData.latitude = 0.0;
    u.sensorData.longitude = u.nav.FMCPathChunks[to].endLon - to_go_nm / 60.0 * kDegToRad;
  }

  void RunVnav(int runs = 1) {
    for (int i = 0; i < runs; ++i) {
      system_->fmsPassCount = 1;  // VNAV runs on odd passes
      system_->UpdateVnav(Unit());
    }
  }

  // A few runs with VNAV off build the points and measure the distance, as
  // they would have before the crew engages.
  void Engage(float target_vs_fpm) {
    RunVnav(2);
    Unit().vnav.target_VS = target_vs_fpm;
    system_->vnavEngageRequest[0] = 1;
    RunVnav();
  }

  // Standard plan: start, a constraint of 5000 ft at the end of a 50 nm leg, then two more.
  void StandardPlan() {
    BuildPlan(
        {{101, "IF", 0, 0, 0.0}, {102, "TF", 5000, 3, 50.0}, {103, "TF", 3000, 3, 20.0}, {104, "TF", 2000, 1, 10.0}});
  }

  tFMS_vnav_type& Vnav() { return Unit().vnav; }
  uint8_t Message() { return system_->vnavMessage[0]; }

  std::vector<Leg> legs_;
};

TEST_F(VnavTest, AnEngageRequestIsRefusedOutsideTheAllowedTargetsAndArmsInside) {
  struct Case {
    float target_vs;
    uint8_t mode;
    uint8_t message;
  } cases[] = {
      {-100.0f, 0, CFMSSystem::kVnavTargetVsLow},
      {-149.0f, 0, CFMSSystem::kVnavTargetVsLow},
      {std::numeric_limits<float>::quiet_NaN(), 0, CFMSSystem::kVnavTargetVsLow},
      {-8000.0f, 0, CFMSSystem::kVnavTargetVsHigh},
      {-1800.0f, 1, 0},
      {-7000.0f, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target_vs);
    StandardPlan();
    FlyTo(1, 40.0);
    Vnav().VNAV_mode = 0;
    system_->vnavMessage[0] = 0;
    Engage(c.target_vs);
    EXPECT_EQ(+Vnav().VNAV_mode, c.mode);
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(system_->vnavEngageRequest[0], 0);
  }
}

TEST_F(VnavTest, ArmedAboveTheConstraintGivesTheTopOfDescentAndItsAlerts) {
  StandardPlan();
  FlyTo(1, 40.0);
  Engage(-1800.0f);
  ASSERT_EQ(+Vnav().VNAV_mode, 1);
  // Far from the descent point the path is not offered, from the first run on.
  EXPECT_EQ(+Vnav().path_state, 1);
  EXPECT_EQ(+Vnav().active_point.id, 102);
  EXPECT_EQ(+Vnav().next_point.id, 103);
  EXPECT_NEAR(+Vnav().path_angle, -3.397, 0.001);
  EXPECT_NEAR(+Vnav().target_FPA, -3.397, 0.001);
  EXPECT_NEAR(+Vnav().tod_distance, 13.86, 0.01);
  EXPECT_NEAR(+Vnav().time_to_tod * 3600.0, (40.0 - 13.86) / 300.0 * 3600.0, 0.5);
  EXPECT_EQ(Message(), 0);
  EXPECT_EQ(+Vnav().deviation_scale, -1.0f);  // far below the extended path

  // Under 174 s to the descent point, once.
  FlyTo(1, 28.0);
  RunVnav();
  EXPECT_EQ(+Vnav().VNAV_mode, 1);
  EXPECT_EQ(Message(), CFMSSystem::kVnavTopOfDescentAlert);
  system_->vnavMessage[0] = 0;  // taken by the page
  RunVnav();
  EXPECT_EQ(Message(), 0);

  // Under 15 s.
  FlyTo(1, 14.6);
  RunVnav();
  EXPECT_EQ(+Vnav().VNAV_mode, 1);
  EXPECT_EQ(Message(), CFMSSystem::kVnavVpathCapture);
  EXPECT_EQ(+Unit().interfce.redraw, 1);  // the page keeps redrawing to show it
}

TEST_F(VnavTest, EachCaptureMovesTheArmedModeToThePath) {
  struct Case {
    const char* what;
    double altitude_ft;
    double to_go_nm;
    double gs_kt;
    float target_vs;
    uint8_t mode;
    uint8_t message;
  } cases[] = {
      {"far above the path: stays armed", 10000.0, 40.0, 300.0, -1800.0f, 1, 0},
      {"within 175 ft below the path", 12100.0, 20.0, 300.0, -1800.0f, 2, 0},
      {"within 300 ft of the constraint", 5200.0, 40.0, 300.0, -1800.0f, 2, 0},
      {"the descent point under 0.12 nm away", 5500.0, 40.0, 100.0, -7000.0f, 2, 0},
      {"path a little steeper than the target", 12645.0, 20.0, 300.0, -1800.0f, 2, 0},
      {"path far steeper than the target", 15632.0, 20.0, 300.0, -1800.0f, 0, CFMSSystem::kVnavTargetVsLow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StandardPlan();
    FlyTo(1, c.to_go_nm);
    Vnav().VNAV_mode = 0;
    Vnav().tod_distance = 0.0f;
    system_->vnavMessage[0] = 0;
    Unit().sensorData.altitude = c.altitude_ft;
    Unit().sensorData.groundSpeed = c.gs_kt;
    Engage(c.target_vs);
    EXPECT_EQ(+Vnav().VNAV_mode, c.mode);
    EXPECT_EQ(Message(), c.message);
    if (c.mode == 2) {
      EXPECT_EQ(+Vnav().tod_distance, 0.0f);
    }
    if (c.mode == 0) {
      EXPECT_EQ(+Vnav().path_state, 0);
    }
  }
}

TEST_F(VnavTest, APathSteeperThanNineDegreesIsRefusedWithItsMessage) {
  StandardPlan();
  FlyTo(1, 10.0);
  // -10 degrees over 10 nm to the 5000 ft constraint.
  Unit().sensorData.altitude = 5000.0 + std::tan(10.0 * kDegToRad) * 10.0 * kFeetPerNm;
  RunVnav(2);
  Vnav().VNAV_mode = 2;
  RunVnav();
  EXPECT_NEAR(+Vnav().active_point.angle, -10.0, 0.01);
  EXPECT_EQ(Message(), CFMSSystem::kVnavFpaTooSteep);
  EXPECT_LE(+Vnav().path_state, 1);
  RunVnav();
  EXPECT_EQ(+Vnav().path_state, 0);
  EXPECT_EQ(Message(), CFMSSystem::kVnavFpaTooSteep);
}

TEST_F(VnavTest, AtAHoldingFixTheDescentIsFlownAtAFixedRateDownToTheConstraint) {
  struct Case {
    double altitude_ft;
    float vs_fpm;
  } cases[] = {{5300.0, -1200.0f}, {5251.0, -1200.0f}, {5200.0, 0.0f}, {4800.0, 0.0f}, {4700.0, -1200.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.altitude_ft);
    BuildPlan({{101, "IF", 0, 0, 0.0}, {102, "HF", 5000, 3, 5.0}, {103, "TF", 3000, 3, 20.0}});
    FlyTo(1, 3.0);
    Vnav().VNAV_mode = 0;
    Unit().sensorData.altitude = c.altitude_ft;
    Engage(-1800.0f);
    EXPECT_EQ(+Vnav().VNAV_mode, 2);  // a holding leg needs no capture
    EXPECT_EQ(+Vnav().active_point.vertical_speed, c.vs_fpm);
    EXPECT_EQ(+Vnav().active_point.angle, 0.0f);
  }
}

TEST_F(VnavTest, AnOffsetOrALargeCrossTrackErrorKeepsThePathDownWithOneDisconnectMessage) {
  struct Case {
    double sxtk_nm;
    double cross_track_nm;
    uint8_t message;
  } cases[] = {{1.0, 0.0, CFMSSystem::kVnavClrSxtk},
               {0.0, 12.6, CFMSSystem::kVnavXtkTooGreat},
               {0.0, -13.0, CFMSSystem::kVnavXtkTooGreat}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    system_->posts[0].clear();
    StandardPlan();
    FlyTo(1, 40.0);
    Unit().nav.sxtk = 0.0;
    Unit().nav.cross_track = 0.0;
    RunVnav(2);
    Vnav().VNAV_mode = 2;
    RunVnav(2);
    ASSERT_EQ(+Vnav().path_state, 2);
    Unit().nav.sxtk = c.sxtk_nm;
    Unit().nav.cross_track = c.cross_track_nm;
    RunVnav(3);
    EXPECT_EQ(+Vnav().path_state, 1);
    EXPECT_EQ(+Vnav().VNAV_mode, 2);
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(system_->PostCount(0, CFMSSystem::kVnavDisconnect), 1);
  }
  EXPECT_TRUE(system_->Listed(0, CFMSSystem::kVnavDisconnect));
}

TEST_F(VnavTest, ThePointsFollowThePlanAsEntriesArePassedOrLeaveIt) {
  BuildPlan({{1, "IF", 0, 0, 0.0},
             {2, "TF", 9000, 2, 10.0},
             {3, "TF", 7000, 2, 10.0},
             {4, "TF", 6000, 2, 10.0},
             {5, "TF", 5000, 2, 10.0},
             {6, "TF", 3000, 2, 10.0}});
  FlyTo(1, 5.0);
  RunVnav(2);
  auto further_ids = [&] {
    std::vector<int32_t> ids;
    for (const tFMS_vnav_point& p : Vnav().points) ids.push_back(p.id);
    return ids;
  };
  const std::vector<int32_t> none(7, -1);
  auto with_tail = [&](std::vector<int32_t> head) {
    head.resize(10, -1);
    return head;
  };
  EXPECT_EQ(+Vnav().active_point.id, 2);
  EXPECT_EQ(+Vnav().next_point.id, 3);
  EXPECT_EQ(further_ids(), with_tail({4, 5, 6}));
  EXPECT_FLOAT_EQ(+Vnav().next_point.distance, 10.0f);  // the entry's leg length

  // The lateral "to" entry moves on: the points move up.
  FlyTo(2, 5.0);
  RunVnav();
  EXPECT_EQ(+Vnav().active_point.id, 3);
  EXPECT_EQ(+Vnav().next_point.id, 4);
  EXPECT_EQ(further_ids(), with_tail({5, 6}));

  // A further point's entry leaves the plan: it is dropped, the later ones move up.
  std::vector<Leg> legs = legs_;
  legs.erase(legs.begin() + 4);  // id 5
  BuildPlan(legs);
  FlyTo(2, 5.0);
  RunVnav();
  EXPECT_EQ(further_ids(), with_tail({6}));

  // The active point's entry leaves: the chain after it goes, the point itself stays.
  legs.erase(legs.begin() + 2);  // id 3
  BuildPlan(legs);
  Vnav().VNAV_mode = 2;
  RunVnav(2);
  EXPECT_EQ(+Vnav().active_point.id, 3);
  EXPECT_EQ(+Vnav().next_point.id, -1);
  EXPECT_EQ(further_ids(), with_tail({}));
  EXPECT_EQ(+Vnav().VNAV_mode, 0);  // it has no altitude
  EXPECT_EQ(+Vnav().path_state, 0);
  EXPECT_EQ(Message(), CFMSSystem::kVnavNoVwptAlt);
}

// A fly-by point is reached where its leg is sequenced, at the start of the
// turn: the path meets the constraint there and stays at it through the turn.
TEST_F(VnavTest, TheDescentMeetsAFlyByConstraintWhereItsLegIsSequenced) {
  const struct {
    const char* what;
    double turn_deg;
    bool lead;
  } cases[] = {{"straight on: flown over", 0.0, false}, {"80-degree fly-by", 80.0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StandardPlan();
    FMCPathChunk* chunks = Unit().nav.FMCPathChunks;
    chunks[1].course = 90.0 * kDegToRad;
    chunks[2].course = (90.0 + c.turn_deg) * kDegToRad;
    const double lead =
        c.lead ? system_->ComputeTurnAnticipation(Unit(), 90.0 + c.turn_deg, 90.0, 0.0, &chunks[2]) : 0.0;
    if (c.lead) {
      ASSERT_GT(lead, 1.0);
    }
    FlyTo(1, 20.0);
    Unit().sensorData.altitude = 7000.0;
    Vnav().VNAV_mode = 0;
    Engage(-1800.0f);
    Vnav().VNAV_mode = 2;
    RunVnav();
    EXPECT_NEAR(+Vnav().active_point.distance, 20.0 - lead, 1e-3);
    // On the path, it reaches 5000 ft as the leg is sequenced.
    FlyTo(1, lead + 0.01);
    Unit().sensorData.altitude = 5000.0;
    RunVnav();
    EXPECT_NEAR(+Vnav().vertical_deviation, 0.0, 5.0);
    if (!c.lead) continue;
    // Sequenced onto the next leg a little early and 150 ft high: the
    // distance to the point is dead-reckoned and the path stays ended, at the
    // constraint, until the point is passed; no steep last bit of path.
    FlyTo(1, lead + 0.3);
    Unit().sensorData.altitude = 5150.0;
    RunVnav();
    system_->vnavMessage[0] = 0;
    FlyTo(2, 19.0);
    Unit().nav.vnav_leg_restart = 1;
    RunVnav(10);
    EXPECT_EQ(+Vnav().active_point.id, 102);
    EXPECT_EQ(system_->vnavDistanceHeld[0], 1);
    EXPECT_NEAR(+Vnav().vertical_deviation, 150.0, 1.0);
    EXPECT_EQ(+Vnav().VNAV_mode, 2);
    EXPECT_NE(Message(), CFMSSystem::kVnavFpaTooSteep);
  }
}

// A holding fix is reached where the hold's entry is left: at the end of its
// circuit, over the fix. Neither the turn into the hold on arriving nor the
// turn onto the leg after it shortens the path.
TEST_F(VnavTest, AHoldingFixIsReachedOverTheFix) {
  BuildPlan({{101, "IF", 0, 0, 0.0}, {102, "TF", 0, 0, 20.0}, {103, "HM", 4000, 3, 30.0}, {104, "TF", 0, 0, 10.0}});
  // The hold's chunks 2..5: the arrival due east, then the circuit (south,
  // west, east to the fix); chunk 6 turns 126 degrees onto the next leg.
  FMCPathChunk* chunks = Unit().nav.FMCPathChunks;
  const double courses_deg[] = {90.0, 90.0, 90.0, 170.0, 270.0, 90.0, 216.0};
  for (int i = 0; i < 7; ++i) {
    if (i > 2) chunks[i] = chunks[2];
    chunks[i].course = courses_deg[i] * kDegToRad;
    chunks[i].length = i < 3 ? legs_[i].length_nm : 10.0;
  }
  chunks[5].flags |= ChunkHoldLoop;
  chunks[6].waypoint = PathChunkEntryRef(3);
  Unit().nav.FMCPathChunksCount = 7;
  ASSERT_GT(system_->ComputeTurnAnticipation(Unit(), 170.0, 90.0, 0.0, &chunks[3]), 1.0);

  FlyTo(2, 30.0);
  Unit().nav.holdState = 2;
  RunVnav(2);
  EXPECT_EQ(+Vnav().active_point.id, 103);
  EXPECT_NEAR(+Vnav().active_point.distance, 30.0, 1e-3);
}

TEST_F(VnavTest, ADeadReckonedDistanceIsFrozenWhileTheAircraftIsRepositioned) {
  StandardPlan();
  FlyTo(1, 10.0);
  RunVnav(2);
  // The active point is the entry after the lateral "to" entry (as the VNAV pages may set it).
  Vnav().active_point.id = 103;
  Vnav().VNAV_mode = 1;
  system_->UpdateVnavDistance(Unit());
  EXPECT_DOUBLE_EQ(system_->vnavDistance[0], 10.0 + 20.0);  // along the path
  EXPECT_EQ(system_->vnavDistanceHeld[0], 0);

  // The leg restarts: from now on the distance is dead-reckoned at the ground speed.
  GetStatesSystemData(&registry_)->N = 2;
  Unit().nav.vnav_leg_restart = 1;
  system_->UpdateVnavDistance(Unit());
  EXPECT_EQ(+Unit().nav.vnav_leg_restart, 0);
  EXPECT_EQ(system_->vnavDistanceHeld[0], 1);
  const double expected = 30.0 - 300.0 * 1.7777777777777777e-05 * 2;
  EXPECT_DOUBLE_EQ(system_->vnavDistance[0], expected);

  GetFDESystemData(&registry_)->commendReposition = 1;
  system_->UpdateVnavDistance(Unit());
  system_->UpdateVnavDistance(Unit());
  EXPECT_DOUBLE_EQ(system_->vnavDistance[0], expected);
  EXPECT_EQ(system_->vnavDistanceHeld[0], 1);

  // Back in flight the hold ends once the distance meets the leg's own: the
  // point counts as reached, and a next leg without an end point is announced.
  GetFDESystemData(&registry_)->commendReposition = 0;
  Unit().nav.leg_distance_to_go = 29.0;
  Vnav().path_state = 1;
  Vnav().next_point.id = 104;
  std::memcpy(Unit().mainFlightPlan.entries[3].leg_code, "VM", 2);
  system_->UpdateVnavDistance(Unit());
  EXPECT_EQ(system_->vnavDistanceHeld[0], 0);
  EXPECT_EQ(system_->PostCount(0, CFMSSystem::kNextVnavLegInvalid), 1);
}

TEST_F(VnavTest, TheGlidePathIsCapturedOnlyOnTheFinalCourseAndReleasedWithTheApproach) {
  struct Case {
    double desired_track_deg;
    bool captured;
  } cases[] = {{91.0, true}, {88.5, true}, {87.5, false}, {0.0, false}, {300.0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desired_track_deg);
    BuildPlan({{1, "IF", 0, 0, 0.0}, {2, "TF", 2000, 3, 10.0}, {3, "CF", 1500, 3, 5.0}});
    tFMS_flight_plan& plan = Unit().mainFlightPlan;
    plan.approach.approach_glide_angle = -3.0f;
    plan.approach.approach_runway_id = 3;
    plan.approach.approach_runway_heading = static_cast<float>(90.0 * kDegToRad);
    FlyTo(2, 4.0);
    Vnav() = tFMS_vnav_type{};
    Vnav().active_point.id = Vnav().next_point.id = -1;
    for (tFMS_vnav_point& p : Vnav().points) p.id = -1;
    Vnav().target_VS = -1800.0f;
    Unit().nav.approach_state = 0;
    Unit().nav.desired_track = c.desired_track_deg;
    Unit().sensorData.altitude = 2800.0;
    RunVnav(2);
    // The active approach engages VNAV by itself; the next run captures.
    Unit().nav.approach_state = 2;
    RunVnav(2);
    EXPECT_EQ(+Vnav().glidepath_mode, c.captured ? 2 : 0);
    if (!c.captured) continue;
    EXPECT_EQ(+Vnav().glidepath_angle, -3.0f);
    EXPECT_EQ(+Vnav().active_point.id, 3);
    EXPECT_EQ(+Vnav().VNAV_mode, 2);
    EXPECT_EQ(+Vnav().path_angle, -3.0f);

    Unit().nav.approach_state = 0;
    system_->ComputeVnavGuidance(Unit());
    EXPECT_EQ(+Vnav().glidepath_mode, 0);
    EXPECT_EQ(+Vnav().active_point.id, -1);
    EXPECT_EQ(+Vnav().next_point.id, -1);
  }
}

TEST_F(VnavTest, TheAlerterPostsAboveTheConstraintAndIsIdleWithVnavOff) {
  AFCSSystemData* afcs = GetAFCSSystemData(&registry_);
  Vnav().VNAV_mode = 2;
  system_->vnavConstraintAltitude[0] = 5000;
  afcs->inputs.selected_altitude = 8000;
  system_->CheckVnavAlerter(Unit());
  system_->CheckVnavAlerter(Unit());
  EXPECT_EQ(system_->PostCount(0, CFMSSystem::kAlerterAboveVnavAlt), 1);
  EXPECT_TRUE(system_->Listed(0, CFMSSystem::kAlerterAboveVnavAlt));

  // Off: the message stays, and so do the latches and the redraw timer.
  Vnav().VNAV_mode = 0;
  afcs->inputs.selected_altitude = 3000;
  system_->vnavTodAlerted[0] = 1;
  system_->vnavAlertTimer[0] = 5;
  system_->vnavMessage[0] = CFMSSystem::kVnavClrSxtk;
  Unit().interfce.redraw = 0;
  system_->CheckVnavAlerter(Unit());
  EXPECT_TRUE(system_->Listed(0, CFMSSystem::kAlerterAboveVnavAlt));
  EXPECT_EQ(system_->vnavAlerterPosted[0], 1);
  EXPECT_EQ(system_->vnavTodAlerted[0], 1);
  EXPECT_EQ(system_->vnavAlertTimer[0], 5);
  EXPECT_EQ(+Unit().interfce.redraw, 0);

  // On the path again below the selected altitude: the message goes.
  Vnav().VNAV_mode = 2;
  system_->CheckVnavAlerter(Unit());
  EXPECT_FALSE(system_->Listed(0, CFMSSystem::kAlerterAboveVnavAlt));
  EXPECT_EQ(system_->vnavTodAlerted[0], 0);
  EXPECT_EQ(system_->vnavAlertTimer[0], 14);
  EXPECT_EQ(+Unit().interfce.redraw, 1);
}

TEST_F(VnavTest, VnavRunsOnOddPassesAndNotRightAfterALegWasSequenced) {
  Vnav().target_VS = -100.0f;
  system_->vnavEngageRequest[0] = 1;
  system_->fmsPassCount = 2;
  system_->UpdateVnav(Unit());
  EXPECT_EQ(system_->vnavEngageRequest[0], 1);
  system_->fmsPassCount = 3;
  system_->legChangePending[0] = 1;
  system_->UpdateVnav(Unit());
  EXPECT_EQ(system_->vnavEngageRequest[0], 1);
  system_->legChangePending[0] = 0;
  system_->UpdateVnav(Unit());
  EXPECT_EQ(system_->vnavEngageRequest[0], 0);
  EXPECT_EQ(Message(), CFMSSystem::kVnavTargetVsLow);
}

bool AllFinite(const tFMS_vnav_type& v) {
  auto point_finite = [](const tFMS_vnav_point& p) {
    return std::isfinite(p.angle) && std::isfinite(p.distance) && std::isfinite(p.vertical_speed);
  };
  bool ok = point_finite(v.active_point) && point_finite(v.next_point);
  for (const tFMS_vnav_point& p : v.points) ok = ok && point_finite(p);
  for (float f : {v.tod_distance, v.time_to_tod, v.glidepath_angle, v.vertical_deviation, v.deviation_scale,
                  v.path_angle, v.track_factor, v.target_FPA}) {
    ok = ok && std::isfinite(f);
  }
  return ok;
}

TEST_F(VnavTest, NoNonNumberReachesTheUnitAtZeroOrUnknownGroundSpeed) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  StandardPlan();
  FlyTo(1, 40.0);
  Unit().sensorData.groundSpeed = 0.0;
  Engage(-1800.0f);
  RunVnav(3);
  EXPECT_TRUE(AllFinite(Vnav()));
  EXPECT_NE(+Vnav().VNAV_mode, 0);

  Vnav().VNAV_mode = 1;
  Unit().sensorData.groundSpeed = kNaN;
  Unit().sensorData.altitude = kNaN;
  Unit().sensorData.track = kNaN;
  Unit().nav.desired_track = kNaN;
  Unit().nav.leg_distance_to_go = kNaN;
  Unit().nav.FMCPathChunks[0].length = kNaN;
  RunVnav(3);
  EXPECT_TRUE(AllFinite(Vnav()));
  EXPECT_TRUE(std::isfinite(system_->vnavDistance[0]));
}

TEST_F(VnavTest, CountsAndReferencesOutsideThePlanOrTheChunksFindNothing) {
  StandardPlan();
  FlyTo(1, 40.0);
  RunVnav(2);
  const tFMS_vnav_type before = Vnav();
  // A chunk count beyond the array, a chunk naming an entry past the plan, an
  // active chunk past the chunks in use, a plan count beyond its capacity.
  Unit().nav.FMCPathChunksCount = 65535;
  Unit().nav.FMCPathChunks[1].waypoint = 100000;
  Unit().mainFlightPlan.count = 60000;
  RunVnav(2);
  Unit().nav.FMCPathChunksCount = 4;
  Unit().nav.FMCToChunk = 7;
  RunVnav(2);
  EXPECT_EQ(+Vnav().active_point.id, +before.active_point.id);
  EXPECT_EQ(system_->vnavDistanceHeld[0], 0);
  EXPECT_TRUE(AllFinite(Vnav()));
  // A point id that is not in the plan has no altitude and no distance.
  Vnav().active_point.id = 999;
  Unit().nav.FMCToChunk = 1;
  system_->UpdateVnavDistance(Unit());
  EXPECT_LE(+Vnav().path_state, 1);
}

TEST(VnavGuidanceTest, TheTargetPathAngleStaysANumberAtAnyGroundSpeed) {
  EXPECT_NEAR(TargetVsPathAngle_deg(-1800.0, 300.0), -3.397, 0.001);
  EXPECT_DOUBLE_EQ(TargetVsPathAngle_deg(-1800.0, 0.0), -90.0);
  EXPECT_DOUBLE_EQ(TargetVsPathAngle_deg(-1800.0, 5.0), -90.0);
  EXPECT_NEAR(TopOfDescentDistance_nm(-3.397, -5000.0), 13.86, 0.01);
  EXPECT_TRUE(std::isfinite(TopOfDescentDistance_nm(-90.0, -5000.0)));
  EXPECT_EQ(VnavPathAngle_deg(-100.0, 0.4, false), 0.0);  // closer than 0.5 ft
  EXPECT_EQ(VnavPathAngle_deg(-100.0, 1000.0, true), 0.0);
  EXPECT_EQ(PathHeightAboveConstraint_ft(1.0, 10.0), 0.0);  // a climb lies nowhere above
  const VerticalDeviation d = ComputeVerticalDeviation(30000.0, 5000.0, 0.0);
  EXPECT_EQ(d.deviation_ft, 9999.0);
  EXPECT_EQ(d.scale, 1.0);
}

TEST(VnavMessageTextTest, CodesAboveEighteenReadAsTheLast) {
  EXPECT_STREQ(CFMSSystem::VnavMessageText(0), "NONE");
  EXPECT_STREQ(CFMSSystem::VnavMessageText(6), "FPA TOO STEEP");
  EXPECT_STREQ(CFMSSystem::VnavMessageText(16), "TOP OF DESCENT ALERT");
  EXPECT_STREQ(CFMSSystem::VnavMessageText(19), "XTK TOO GREAT");
  EXPECT_STREQ(CFMSSystem::VnavMessageText(250), "XTK TOO GREAT");
}

}  // namespace
