/*
 * Pins down two pieces of panel logic through their answers to fixed call sequences: a change
 * detector that matches calls to slots by their position in a pass, and a knob step whose size
 * depends on the ticks since the previous click. The detector tests ask in a chosen order, go back
 * to the first slot with StartPass and look at what the slots remember. The knob tests move time
 * by hand through a clock function given to the panel code.
 */
#include "display/ChangeDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(ChangeDetectorTest, ReportsChangesPerCallPositionAfterAClear) {
  ChangeDetectorSlots<4> detect;
  detect.Clear();
  detect.StartPass();
  EXPECT_TRUE(detect.Changed(0)) << "a cleared slot differs even from 0";
  EXPECT_TRUE(detect.Changed(5));
  EXPECT_TRUE(detect.Changed(0));
  detect.StartPass();
  EXPECT_FALSE(detect.Changed(0));
  EXPECT_FALSE(detect.Changed(5));
  EXPECT_TRUE(detect.Changed(1));
  // Only 0xEDCC (+ 0x1234 = 0) meets a cleared slot unchanged.
  detect.Clear();
  detect.StartPass();
  EXPECT_FALSE(detect.Changed(0xEDCC));
  // 0xEDCB + 0x1234 = 0xFFFF, which differs from the cleared 0.
  EXPECT_TRUE(detect.Changed(0xEDCB));
}

TEST(ChangeDetectorTest, ClearZeroesTheSlotsButLeavesThePosition) {
  ChangeDetectorSlots<4> detect;
  detect.StartPass();
  detect.Changed(1);
  detect.Changed(2);
  detect.Clear();
  EXPECT_EQ(detect.position(), 2);
}

TEST(ChangeDetectorTest, CallsPastTheCapacityShareTheLastSlot) {
  ChangeDetectorSlots<4> detect;
  detect.StartPass();
  EXPECT_TRUE(detect(0));
  EXPECT_FALSE(detect(0xEDCC));
  EXPECT_TRUE(detect(7));
  EXPECT_TRUE(detect(8));
  // Each call beyond the last slot compares with the call before it.
  EXPECT_TRUE(detect(9));
  EXPECT_FALSE(detect(9));
  EXPECT_EQ(detect.position(), 4);
  // Without StartPass the position stays at the last slot.
  EXPECT_FALSE(detect(9));
  EXPECT_TRUE(detect(10));
  // Back to the first slot. The extra calls overwrote only the fourth one, so positions 0 and 1
  // still match their keys.
  detect.StartPass();
  EXPECT_FALSE(detect(0));
  EXPECT_FALSE(detect(0xEDCC));
  EXPECT_TRUE(detect(70)) << "position 2 saw 7 last pass";
  EXPECT_TRUE(detect(8)) << "the shared slot holds 10 from the end of the last pass";
}

TEST(ChangeDetectorTest, AQuestionOnAnotherOwnersDetectorMovesItsPositionOn) {
  Sheet3ChangeDetector.Clear();
  Sheet3ChangeDetector.StartPass();
  Sheet3ChangeDetector.Changed(1);
  Sheet3ChangeDetector.Changed(2);  // a stray question after the owner's pass
  EXPECT_EQ(Sheet3ChangeDetector.position(), 2);
  // The stray call wrote slot 1 only, so after the restart the owner's first key still meets its
  // own value.
  Sheet3ChangeDetector.StartPass();
  EXPECT_FALSE(Sheet3ChangeDetector.Changed(1));
}

TEST(ChangeDetectorTest, ThinFormsKeyDoublesByTruncatedTenths) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    double first, second;
    bool changed;
  } rows[] = {
      {2.5, 2.55, false},     // less than a tenth: same key 25
      {2.5, 2.6, true},
      {-0.05, 0.05, false},   // both truncate to 0
      {65536.0, 0.0, false},  // the key keeps 16 bits
      {3e9, nan, false},      // both out of range: INT32_MIN
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.second);
    ChangeDetectorSlots<2> detect;
    // This answer is ignored: the call only fills slot 0, and StartPass then brings the second key
    // to the same slot.
    detect.OnDouble(r.first);
    detect.StartPass();
    EXPECT_EQ(detect.OnDouble(r.second), r.changed);
  }
}

uint32_t g_now = 0;
uint32_t TestClock() { return g_now; }

class AccelerateKnobStepTest : public testing::Test {
 protected:
  void SetUp() override {
    SetPanelClock(TestClock);
    ResetKnobAcceleration();
  }
  void TearDown() override {
    SetPanelClock(nullptr);
    ResetKnobAcceleration();
  }
  int32_t StepAt(uint32_t tick, int32_t step) {
    g_now = tick;
    return AccelerateKnobStep(step);
  }
};

TEST_F(AccelerateKnobStepTest, QuickClicksGetTheFullStepSlowOnesItsSign) {
  EXPECT_EQ(StepAt(1000, 10), 1) << "the previous click was long ago";
  EXPECT_EQ(StepAt(1003, 10), 10) << "3 ticks on";
  // Ticks count from the latest click, quick or slow: 1008 - 1003 = 5 here, then 1013 - 1008 = 5.
  EXPECT_EQ(StepAt(1008, -10), -1) << "5 ticks on";
  EXPECT_EQ(StepAt(1013, -10), -1);
  EXPECT_EQ(StepAt(1014, 0), 0) << "a step of 0";
  EXPECT_EQ(StepAt(1015, -5), -5) << "any knob's click counts";
}

TEST_F(AccelerateKnobStepTest, TheTickDifferenceIsTakenAcrossTheWrap) {
  EXPECT_EQ(StepAt(0xFFFFFFF0u, 10), 1);
  EXPECT_EQ(StepAt(0xFFFFFFFEu, 10), 1) << "14 ticks on";
  // Unsigned 32-bit subtraction gives 1 - 0xFFFFFFFE = 3.
  EXPECT_EQ(StepAt(1, 10), 10) << "3 ticks on, past the wrap";
  EXPECT_EQ(StepAt(6, 10), 1);
}

}  // namespace
