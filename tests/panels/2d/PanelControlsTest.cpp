/*
 * Calls the panel control functions straight with a state byte and mouse flags, then checks the
 * byte they leave and the sound they ask for. The fixture puts its own sound block behind
 * ModuleBlocks() and a hand-set clock behind SetPanelClock, so click requests and knob
 * acceleration can be read and steered. A control posts its click into request_switch_sound, and
 * TakeSound collects it between checks. The block pointers, clock, acceleration state and window
 * values are global, so they are put back around each test.
 */
#include "panels/2d/PanelControls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "blocks/SoundSystemData.h"
#include "display/ChangeDetector.h"
#include "framework/ModuleContext.h"
#include "host/gauges/PanelWindows.h"

namespace {

constexpr uint32_t kLeft = gauge::MOUSE_LEFTSINGLE, kRight = gauge::MOUSE_RIGHTSINGLE,
                   kRelease = gauge::MOUSE_LEFTRELEASE, kLeave = gauge::MOUSE_LEAVE, kUp = gauge::MOUSE_WHEEL_UP,
                   kDown = gauge::MOUSE_WHEEL_DOWN, kMove = gauge::MOUSE_MOVE;
// Sound id 4 is the value the tests expect back from TakeSound after a control has run.
constexpr PanelClick kClick{4, ClickSoundPlace::kCentreConsoleAft};

uint32_t g_now = 0;
uint32_t TestClock() { return g_now; }

class PanelControlsTest : public testing::Test {
 protected:
  // The pointers are saved before they are cleared, or the restore in TearDown would put back the
  // empty set. With the rest cleared, the sound block is the only one a control can reach here.
  void SetUp() override {
    saved_ = ModuleBlocks();
    ModuleBlocks() = {};
    ModuleBlocks().Sound_ = sound_.get();
    SetPanelClock(TestClock);
    ResetKnobAcceleration();
    ResetPanelWindowValues();
  }
  // Runs before the fixture's members are destroyed, so ModuleBlocks() no longer points at sound_
  // when that block is freed.
  void TearDown() override {
    ModuleBlocks() = saved_;
    SetPanelClock(nullptr);
    ResetKnobAcceleration();
    ResetPanelWindowValues();
  }
  // The sound id the last call asked for, and no request left behind.
  uint16_t TakeSound() {
    // Zeroing the request makes a later 0 mean that nothing was posted since, so an old click
    // can't satisfy the next check.
    const uint16_t id = sound_->request_switch_sound;
    sound_->request_switch_sound = 0;
    return id;
  }

  ModuleBlockPointers saved_{};
  std::unique_ptr<SoundSystemData> sound_ = std::make_unique<SoundSystemData>();
};

struct Case {
  uint8_t before;
  uint32_t flags;
  uint8_t after;
  const char* note;
};

TEST_F(PanelControlsTest, ByteClassesTakeValueAndFlagsToValueAndAlwaysSound) {
  struct ClassCase {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; kClick is a
    // namespace constant. Each lambda fixes the extra arguments, so controls with different
    // signatures share one loop.
    void (*apply)(uint8_t&, uint32_t);
    std::vector<Case> cases;
  };
  const ClassCase classes[] = {
      {"toggle", [](uint8_t& b, uint32_t f) { ToggleControl(b, f, kClick); },
       {{0, kLeft, 1, "on"}, {1, kLeft, 0, "off"}, {1, kRight, 0, "any event that reaches it"}}},
      {"push 255", [](uint8_t& b, uint32_t f) { PushControl(b, f, 255, kClick); },
       {{0, kLeft, 255, "press"}, {255, kRelease, 255, "the owner clears it"}, {0, kLeave, 0, "leave"}}},
      {"held push", [](uint8_t& b, uint32_t f) { HeldPushControl(b, f, kClick); },
       {{0, kLeft, 1, "press"}, {1, kRelease, 0, "release"}, {1, kLeave, 0, "leave"}, {1, kMove, 0, "move"}}},
      {"three-way", [](uint8_t& b, uint32_t f) { ThreeWayControl(b, f, kClick); },
       {{0, kLeft, 1, "left"}, {0, kRight, 2, "right"}, {2, kRelease, 0, "spring back"}}},
      {"selector 0..3", [](uint8_t& b, uint32_t f) { SteppedSelectorControl(b, f, 0, 3, kClick); },
       {{1, kLeft, 0, "down"}, {0, kDown, 0, "no wrap at the bottom"}, {2, kRight, 3, "up"}, {3, kUp, 3, "no wrap"},
        {2, kRelease, 2, "other events"}}},
  };
  for (const ClassCase& c : classes)
    for (const Case& row : c.cases) {
      // Each row starts from a fresh byte, so rows don't depend on their order. The sound is
      // checked even where the byte stays put: the selector at 2 given a release stays 2 and still
      // asks for sound 4.
      uint8_t b = row.before;
      c.apply(b, row.flags);
      EXPECT_EQ(b, row.after) << c.name << ": " << row.note;
      EXPECT_EQ(TakeSound(), 4) << c.name << ": " << row.note;
    }
}

// A default PanelClick asks for no sound, and a null Sound_ leaves nowhere to post one; the byte
// must change in both cases. The last TakeSound still reads the fixture's own block, which
// outlives the cleared pointer.
TEST_F(PanelControlsTest, AControlWithoutSoundOrSoundBlockStillActs) {
  uint8_t b = 0;
  ToggleControl(b, kLeft, PanelClick{});
  EXPECT_EQ(b, 1);
  EXPECT_EQ(TakeSound(), 0);
  ModuleBlocks().Sound_ = nullptr;
  ToggleControl(b, kLeft, kClick);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(TakeSound(), 0);
}

TEST_F(PanelControlsTest, TheClickPlacesAreRowsOfTheSharedPositionTable) {
  // The enum value is the row index, so reordering either the places or the table rows shifts a
  // click to another position.
  const auto at = [](ClickSoundPlace p) { return ClickSoundPositions[static_cast<int>(p)]; };
  EXPECT_DOUBLE_EQ(at(ClickSoundPlace::kCaptainMainPanel).x, -4.5);
  EXPECT_DOUBLE_EQ(at(ClickSoundPlace::kFirstOfficerMainPanel).x, 4.5);
  EXPECT_DOUBLE_EQ(at(ClickSoundPlace::kCentreMainPanel).z, -3.3);
  EXPECT_DOUBLE_EQ(at(ClickSoundPlace::kGlareshieldRight).x, 2.3);
  EXPECT_DOUBLE_EQ(at(ClickSoundPlace::kOverheadRightLower).z, -1.4);
  EXPECT_DOUBLE_EQ(at(ClickSoundPlace::kCentreConsoleForward).y, -2.2);
  EXPECT_DOUBLE_EQ(at(ClickSoundPlace::kCentreConsoleAft).z, -0.4);
  EXPECT_DOUBLE_EQ(at(ClickSoundPlace::kFirstOfficerSide).x, 3.0);
  PostPanelClick({6, ClickSoundPlace::kFirstOfficerSide});
  const double x = sound_->request_switch_pos.x;  // a packed field, read by value
  EXPECT_EQ(x, 3.0);
}

// The counting knob adds one step per event: left and wheel down take delta from 0 to -2, left
// together with wheel up cancels out, and right brings it to -1.
TEST_F(PanelControlsTest, KnobsCountOrAccelerateAndTheirPictureStaysWithinATurn) {
  int8_t delta = 0;
  CountingKnobControl(delta, kLeft, kClick);
  CountingKnobControl(delta, kDown, kClick);
  EXPECT_EQ(delta, -2);
  CountingKnobControl(delta, kLeft | kUp, kClick);
  CountingKnobControl(delta, kRelease, kClick);
  EXPECT_EQ(delta, -2) << "both pairs, or neither, change nothing";
  CountingKnobControl(delta, kRight, kClick);
  EXPECT_EQ(delta, -1);

  float angle = 0.0f;
  g_now = 100;
  // delta is already -1 here. Staying at -1 instead of reaching -2 shows that the accelerated knob
  // overwrites delta and does not add to it.
  AcceleratedKnobControl(delta, kLeft, 5, &angle, kClick);
  EXPECT_EQ(delta, -1) << "a slow step is only its sign";
  EXPECT_NEAR(angle, 2 * std::numbers::pi - kKnobPictureStep_rad, 1e-5) << "below 0 a turn is added";
  g_now = 104;
  // Only 4 clock units have passed, so the step counts as quick and delta becomes the full 5. The
  // picture still turns by a single picture step, which undoes the turn before it.
  AcceleratedKnobControl(delta, kRelease, 5, &angle, kClick);
  EXPECT_EQ(delta, 5) << "every other event turns the other way, the full step when quick";
  // Rounding can leave the angle a hair above 0 or a hair below a full turn, and both are the same
  // picture, so either end is accepted.
  EXPECT_TRUE(angle < 1e-5f || angle > 2 * std::numbers::pi_v<float> - 1e-5f) << "back where it started: " << angle;
  EXPECT_EQ(TakeSound(), 4);
  EXPECT_NEAR(WrapKnobAngle(2 * std::numbers::pi_v<float>), 0.0f, 1e-6) << "2 pi itself wraps";
}

// Left moves the switch only while the guard byte is 1, and right opens the guard. The second left
// sets the switch to 1 and drops the guard to 0, so another move would need the guard opened
// again.
TEST_F(PanelControlsTest, AGuardedSwitchMovesOnlyWithItsGuardOpenAndClosesIt) {
  uint8_t guard = 0, sw = 0;
  GuardedSwitchControl(guard, sw, kLeft, kClick);
  EXPECT_EQ(sw, 0) << "guard closed";
  GuardedSwitchControl(guard, sw, kRight, kClick);
  EXPECT_EQ(guard, 1);
  GuardedSwitchControl(guard, sw, kLeft, kClick);
  EXPECT_EQ(sw, 1);
  EXPECT_EQ(guard, 0);
}

// A press writes both the pending window and the side byte, here 1; a move must leave both at 0.
// PendingPanelWindow starts at 0 because SetUp resets the window values.
TEST_F(PanelControlsTest, AScreenAreaOpensItsPopupOnAPressOnly) {
  uint8_t side = 0;
  ScreenAreaControl(kMove, kPfdPopupWindow, &side, 1);
  EXPECT_EQ(PendingPanelWindow, 0);
  EXPECT_EQ(side, 0);
  ScreenAreaControl(kRight, kPfdPopupWindow, &side, 1);
  EXPECT_EQ(PendingPanelWindow, kPfdPopupWindow);
  EXPECT_EQ(side, 1);
}

}  // namespace
