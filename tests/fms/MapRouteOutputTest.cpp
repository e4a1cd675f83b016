#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "blocks/EFISSystemData.h"
#include "tests/fms/NavStepTestBed.h"

namespace {

class MapRouteOutputTest : public NavStepTestBed {
 protected:
  MapRouteOutputTest() { efis_ = GetEFISSystemData(&registry_); }

  tFMS_waypoint& PlanEntry(int i) { return Unit().mainFlightPlan.entries[i]; }
  EFISFMCPathDataType& Route(int side = 0) { return efis_->FMCPathData[side]; }

  // n entries 10 nm apart eastward from 10N 10E, one in-plan chunk each
  // (chunk k from entry k), the leg to entry 1 active on chunk 1.
  void Line(int n) {
    GeoPosition p = Deg(10.0, 10.0);
    for (int i = 0; i < n; ++i) {
      const GeoPosition q = ProjectPosition(p, 90.0, 10.0);
      Add(0, Entry("TF", 100 + i, q));
      Straight(0, i, p, q, i).length = 10.0;
      std::strcpy(Nav().FMCPathChunks[i].ident, "ABCDEFG");
      p = q;
    }
    Nav().active_from = PlanEntry(0);
    Nav().active_to = PlanEntry(1);
    Nav().direct_to_entry_id = n > 2 ? 102 : -1;
    Nav().FMCToChunk = 1;
    Place(0, Deg(10.0, 10.0), 90.0, 200.0);
    for (auto& p2 : Unit().vnav.points) p2.id = -1;
    Unit().vnav.active_point.id = -1;
    Unit().vnav.next_point.id = -1;
  }

  // Runs the map step until side 0 is written.
  void WriteSide0() {
    system_->mapCycle[0] = 6;
    system_->UpdateMapAndVnavData(Unit());
  }

  EFISSystemData* efis_;
};

TEST_F(MapRouteOutputTest, EachSideIsWrittenEverySixteenthCallEightApart) {
  Line(3);
  Unit(1).nav = Nav();
  for (int side = 0; side < 2; ++side) {
    std::vector<int> written;
    for (int call = 1; call <= 40; ++call) {
      Route(side).EFISPathChunksCount = 99;
      system_->UpdateMapAndVnavData(Unit(side));
      if (Route(side).EFISPathChunksCount != 99) written.push_back(call);
    }
    EXPECT_EQ(written, side == 0 ? std::vector<int>({7, 23, 39}) : std::vector<int>({15, 31})) << side;
  }
}

TEST_F(MapRouteOutputTest, PlanRecordsFromTheInPlanChunks) {
  Line(3);
  // Chunk 1 (the active leg) as an arc; chunk 2 straight with a centre point.
  FMCPathChunk& arc = Nav().FMCPathChunks[1];
  arc.type = kChunkArc;
  arc.midLat = 10.0 * kRad;
  arc.midLon = 0.0;  // no mid point
  Nav().FMCPathChunks[2].centreLat = Deg(10.1, 10.3).lat_rad;
  Nav().FMCPathChunks[2].centreLon = Deg(10.1, 10.3).lon_rad;
  Nav().FMCPathChunks[0].flags |= ChunkFromFix | ChunkProcedureTurn;
  Nav().pvorModeActive = 1;
  WriteSide0();
  ASSERT_EQ(+Route().EFISPathChunksCount, 3);
  EXPECT_EQ(+Route().EFISPathChunks[0].flags, 0x04 | 0x08 | 0x20);
  EXPECT_EQ(+Route().EFISPathChunks[1].flags, 0x01 | 0x02 | 0x04);
  EXPECT_STREQ(Route().EFISPathChunks[0].ident, "ABCDEF");
  EXPECT_EQ(+Route().EFISPathChunks[1].midDistNm, 0.0f);
  EXPECT_EQ(+Route().EFISPathChunks[0].altitudeLabel, 0xFFFF);
  // Measured from the aircraft at the start of chunk 0; the centre reads 0, 0.
  EXPECT_NEAR(Route().EFISPathChunks[0].startDistNm, 0.0, 1e-3);
  EXPECT_NEAR(Route().EFISPathChunks[1].startDistNm, 10.0, 1e-2);
  EXPECT_NEAR(Route().EFISPathChunks[1].startBearingDeg, 90.0, 0.2);
  EXPECT_EQ(+efis_->FMCPathDataCenter_latrad[0], 0.0);
  EXPECT_EQ(+efis_->FMCPathDataCenter_lonrad[0], 0.0);

  // Chunk 2 has flag 0x04 (dashed): its end point. Without it, the centre point.
  EXPECT_NEAR(Route().EFISPathChunks[2].endDistNm, 30.0, 0.05);
  Nav().pvorModeActive = 0;
  WriteSide0();
  const GreatCircleLeg toCentre = GreatCircleCourse(Deg(10.0, 10.0), Deg(10.1, 10.3));
  EXPECT_NEAR(Route().EFISPathChunks[2].endDistNm, toCentre.distance_rad * kNmPerRadian, 1e-3);

  // No active chunk: an empty route.
  Nav().FMCToChunk = -1;
  WriteSide0();
  EXPECT_EQ(+Route().EFISPathChunksCount, 0);
}

TEST_F(MapRouteOutputTest, AltitudeLabelsOfTheVnavConstraints) {
  struct Case {
    int16_t altitude;
    uint8_t level;
    uint16_t label;
  } cases[] = {{5000, 0, 6000}, {12000, 1, 60120}, {-1500, 0, 0}, {32000, 0, 33000}};
  for (const Case& c : cases) {
    Line(3);
    PlanEntry(2).altitude = c.altitude;
    PlanEntry(2).altitude_kind = 3;
    PlanEntry(2).altitude_is_level = c.level;
    Unit().vnav.points[4].id = 102;
    WriteSide0();
    EXPECT_EQ(+Route().EFISPathChunks[2].altitudeLabel, +c.label) << c.altitude;
    Unit().mainFlightPlan.count = 0;
  }
  // A point whose entry left the plan has no label.
  Line(3);
  Unit().vnav.active_point.id = 4242;
  Nav().FMCPathChunks[2].waypoint = PathChunkEntryRef(2);
  PlanEntry(2).id = 4242;
  PlanEntry(2).altitude_kind = 0;
  WriteSide0();
  EXPECT_EQ(+Route().EFISPathChunks[2].altitudeLabel, 0xFFFF);
}

TEST_F(MapRouteOutputTest, SeventyChunksGiveSixtyThreeRecordsAndTheRunway) {
  Line(70);
  Nav().approach_state = 1;
  std::strcpy(Unit().mainFlightPlan.approach.runway, "27L");
  Unit().mainFlightPlan.approach.approach_runway_lat = Deg(10.0, 10.5).lat_rad;
  Unit().mainFlightPlan.approach.approach_runway_lon = Deg(10.0, 10.5).lon_rad;
  Unit().mainFlightPlan.approach.approach_runway_heading = 270.0f * static_cast<float>(kRad);
  Unit().vnav.VNAV_mode = 1;
  Unit().vnav.active_point.id = 105;
  Unit().vnav.tod_distance = 5.0f;
  WriteSide0();
  ASSERT_EQ(+Route().EFISPathChunksCount, 64);
  const EFISSystemFMCPathChunk& rw = Route().EFISPathChunks[63];
  EXPECT_EQ(+rw.flags, 0x30);
  EXPECT_STREQ(rw.ident, "RW27L");
  EXPECT_NEAR(rw.midBearingDeg, 270.0, 1e-3);
  const GreatCircleLeg toRunway = GreatCircleCourse(Deg(10.0, 10.0), Deg(10.0, 10.5));
  EXPECT_NEAR(rw.startDistNm, toRunway.distance_rad * kNmPerRadian, 1e-3);
}

TEST_F(MapRouteOutputTest, TopOfDescentBeforeAndAfterTheActivePointsChunk) {
  struct Case {
    float tod;
    int32_t offset;
    double expectedFromOrigin;  // nm east of the first chunk's start
  } cases[] = {
      {12.5f, 0, 20.0 + 7.5},  // k = 3 (entry 103, ends at 40): 10 on chunk 3, 2.5 back into chunk 2
      {0.0f, 3, 40.0 + 3.0},   // 3 nm past its end, on chunk 4
  };
  for (const Case& c : cases) {
    Line(6);
    Unit().vnav.VNAV_mode = 1;
    Unit().vnav.active_point.id = 103;
    Unit().vnav.active_point.offset = c.offset;
    Unit().vnav.tod_distance = c.tod;
    WriteSide0();
    ASSERT_EQ(+Route().EFISPathChunksCount, 7) << c.tod;
    const EFISSystemFMCPathChunk& r = Route().EFISPathChunks[6];
    EXPECT_EQ(+r.flags, 0xE0);
    EXPECT_STREQ(r.ident, "<TOD>");
    EXPECT_NEAR(r.startDistNm, c.expectedFromOrigin, 0.05) << c.tod;
    Unit().mainFlightPlan.count = 0;
  }
  // Beyond the start of the path: no record.
  Line(6);
  Unit().vnav.VNAV_mode = 1;
  Unit().vnav.active_point.id = 103;
  Unit().vnav.tod_distance = 100.0f;
  WriteSide0();
  EXPECT_EQ(+Route().EFISPathChunksCount, 6);
}

TEST_F(MapRouteOutputTest, PlanModeCentresOnTheShownSubPage) {
  Line(16);
  Nav().active_to = PlanEntry(4);
  efis_->MFD1_.planMode = 1;
  Unit().eventState.page_id = 6;
  Unit().eventState.sub_page = 3;  // entries 10..14
  WriteSide0();
  EXPECT_DOUBLE_EQ(+efis_->FMCPathDataCenter_latrad[0], +Nav().FMCPathChunks[10].endLat);
  EXPECT_DOUBLE_EQ(+efis_->FMCPathDataCenter_lonrad[0], +Nav().FMCPathChunks[10].endLon);
  EXPECT_NEAR(Route().EFISPathChunks[10].endDistNm, 0.0, 1e-3);

  // Entry 10 has no chunk: the next entry's.
  Nav().FMCPathChunks[10].waypoint = 0;
  WriteSide0();
  EXPECT_DOUBLE_EQ(+efis_->FMCPathDataCenter_lonrad[0], +Nav().FMCPathChunks[11].endLon);

  Unit().eventState.sub_page = 1;
  WriteSide0();
  EXPECT_EQ(+efis_->FMCPathDataCenter_latrad[0], 0.0);
  EXPECT_EQ(+efis_->FMCPathDataCenter_lonrad[0], 0.0);
}

TEST_F(MapRouteOutputTest, NextLegAlertsAndMessages) {
  Line(3);
  Nav().active_to.predictedDistance = 4.9f;
  system_->CheckNextLeg(Unit());
  EXPECT_EQ(+system_->waypointAlert[0], 1);
  Nav().direct_to_entry_id = -1;  // the last waypoint
  system_->CheckNextLeg(Unit());
  EXPECT_EQ(+system_->waypointAlert[0], 0);

  // Passed the last waypoint: posted once, cleared when a next entry comes.
  Nav().toFromIndicator = 2.0;
  for (int i = 0; i < 3; ++i) system_->CheckNextLeg(Unit());
  EXPECT_EQ(+system_->PostCount(0, "CURRENT LEG EXTENDED"), 1);
  Nav().direct_to_entry_id = 102;
  system_->CheckNextLeg(Unit());
  EXPECT_FALSE(system_->Listed(0, "CURRENT LEG EXTENDED"));

  // Two seconds before the waypoint with a glide-path marker next.
  std::memcpy(PlanEntry(2).leg_code, "GP", 2);
  Nav().active_to.predictedTime = 2.0f / 3600.0f;
  system_->CheckNextLeg(Unit());
  EXPECT_TRUE(system_->Listed(0, "NEXT LEG UNDEFINED"));
  Nav().active_to.predictedTime = 4.0f / 3600.0f;
  system_->CheckNextLeg(Unit());
  EXPECT_FALSE(system_->Listed(0, "NEXT LEG UNDEFINED"));

  // Passed with the discontinuity next: the leg is extended as at the plan's
  // end, the message kept on every pass until a leg follows again.
  for (int i = 0; i < 3; ++i) system_->CheckNextLeg(Unit());
  EXPECT_TRUE(system_->Listed(0, "CURRENT LEG EXTENDED"));
  EXPECT_EQ(+system_->PostCount(0, "CURRENT LEG EXTENDED"), 2);
  std::memcpy(PlanEntry(2).leg_code, "TF", 2);
  system_->CheckNextLeg(Unit());
  EXPECT_FALSE(system_->Listed(0, "CURRENT LEG EXTENDED"));
}

}  // namespace
