#include <gtest/gtest.h>

#include "tests/fms/NavStepTestBed.h"

namespace {

// The active leg runs east from 10N 10E to 10N 10.5E; the aircraft is 12 nm
// south of its middle, in heading mode with the intercept armed.
class InterceptCheckTest : public NavStepTestBed {
 protected:
  InterceptCheckTest() {
    Add(0, Entry("IF", 1, start_));
    Add(0, Entry("TF", 2, end_));
    Nav().active_to = Unit().mainFlightPlan.entries[1];
    Straight(0, 0, start_, end_, 1);
    Nav().FMCToChunk = 0;
    Place(0, ProjectPosition(Deg(10.0, 10.25), 180.0, 12.0), 0.0, 200.0);
    Nav().hdg_sel_mode = 1;
    Nav().hdg_intercept = 1;
  }
  void Check(int32_t heading_deg) {
    Nav().commandedHeading = heading_deg;
    system_->CheckIntercept(Unit());
  }

  const GeoPosition start_ = Deg(10.0, 10.0);
  const GeoPosition end_ = Deg(10.0, 10.5);
};

TEST_F(InterceptCheckTest, AHeadingThatMeetsTheLegAheadKeepsTheInterceptArmed) {
  Check(30);
  EXPECT_EQ(+Nav().interceptValid, 1);
  EXPECT_EQ(+Nav().hdg_intercept, 1);
  EXPECT_FALSE(system_->Listed(0, "NO INTERCEPT"));
}

TEST_F(InterceptCheckTest, AHeadingThatMissesTheLegDisarmsTheInterceptAndWarns) {
  struct Row {
    int32_t heading_deg;
    const char* note;
  };
  const Row rows[] = {
      {180, "away from the leg: the crossing lies behind"},
      {90, "parallel to the leg"},
      {75, "meets the leg's circle beyond its end point"},
  };
  for (const Row& r : rows) {
    Nav().hdg_intercept = 1;
    Check(r.heading_deg);
    EXPECT_EQ(+Nav().interceptValid, 0) << r.note;
    EXPECT_EQ(+Nav().hdg_intercept, 0) << r.note;
    EXPECT_TRUE(system_->Listed(0, "NO INTERCEPT")) << r.note;
  }
  // A heading that meets it again takes the message away.
  Check(10);
  EXPECT_EQ(+Nav().interceptValid, 1);
  EXPECT_FALSE(system_->Listed(0, "NO INTERCEPT"));
}

TEST_F(InterceptCheckTest, TheCommandedHeadingIsMagnetic) {
  // 10 degrees west variation: 100 magnetic is 90 true, parallel to the leg.
  fde_->flightInstrumentData.magVar_rad = -10.0 * kRad;
  Check(100);
  EXPECT_EQ(+Nav().interceptValid, 0);
  Check(30);
  EXPECT_EQ(+Nav().interceptValid, 1);
}

TEST_F(InterceptCheckTest, WithoutAnActiveChunkOrItsPointsThereIsNoIntercept) {
  Nav().FMCToChunk = -1;
  Check(30);
  EXPECT_EQ(+Nav().interceptValid, 0);
  EXPECT_EQ(+Nav().hdg_intercept, 0);
  EXPECT_TRUE(system_->Listed(0, "NO INTERCEPT"));

  // No message without an active waypoint.
  Nav().FMCToChunk = 0;
  Nav().FMCPathChunks[0].startLat = 0.0;
  Nav().FMCPathChunks[0].endLat = 0.0;
  Nav().active_to.entry_kind = 0;
  Check(31);
  EXPECT_EQ(+Nav().interceptValid, 0);
  EXPECT_FALSE(system_->Listed(0, "NO INTERCEPT"));
}

TEST_F(InterceptCheckTest, AHeldHeadingIsCheckedAgainEvery128Passes) {
  Check(30);
  ASSERT_EQ(+Nav().interceptValid, 1);
  // The leg is shortened under a held heading: the crossing now lies beyond its end.
  Nav().FMCPathChunks[0].endLon = Deg(10.0, 10.2).lon_rad;
  system_->fmsChangedBits = 0x1F;
  Check(30);
  EXPECT_EQ(+Nav().interceptValid, 1);  // not looked at yet
  system_->fmsChangedBits = 0xFF;
  Check(30);
  EXPECT_EQ(+Nav().interceptValid, 0);
}

TEST_F(InterceptCheckTest, TheCaptureEndsHeadingModeOnlyWhileTheInterceptIsArmed) {
  Check(30);
  system_->interceptCaptureDue[0] = 1;
  Check(30);
  EXPECT_EQ(+Nav().hdg_sel_mode, 0);
  EXPECT_EQ(system_->interceptCaptureDue[0], 0);
  EXPECT_FALSE(system_->Listed(0, "NO INTERCEPT"));
  // Out of heading mode nothing stays valid or armed after the next check.
  Check(30);
  EXPECT_EQ(+Nav().interceptValid, 0);
  EXPECT_EQ(+Nav().hdg_intercept, 0);
  EXPECT_FALSE(system_->Listed(0, "NO INTERCEPT"));

  // Heading mode without the intercept: the capture is dropped.
  Nav().hdg_sel_mode = 1;
  Nav().hdg_intercept = 0;
  system_->interceptCaptureDue[0] = 1;
  Check(31);
  EXPECT_EQ(+Nav().hdg_sel_mode, 1);
  EXPECT_EQ(system_->interceptCaptureDue[0], 0);
}

}  // namespace
