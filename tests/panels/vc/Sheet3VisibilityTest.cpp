// The third sheet's visibility pass: the caution and warning grid through its
// remembered states and the brightness level, the single lamps through the
// change detector, and the push-buttons' countdowns.
#include "panels/vc/Sheet3Visibility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "blocks/AHRSSystemData.h"
#include "blocks/AudioSystemData.h"
#include "blocks/CautionWarningSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/FuelSystemData.h"
#include "blocks/HGSSystemData.h"
#include "blocks/PCUSystemData.h"
#include "display/ChangeDetector.h"
#include "framework/ModuleContext.h"
#include "host/cockpit/CockpitVariables.h"
#include "host/gauges/DisplayGauges.h"
#include "host/gauges/layer/PanelLighting.h"
#include "panels/vc/Sheet3Gauge.h"
#include "platform/gauge/Gauge.h"

namespace {

// Runs the real visibility pass on the sheet's loaded elements, with the module's globals pointed
// at blocks the test owns. The pass remembers earlier values in globals, so SetUp brings each of
// those memories to a known start before a test makes its first pass.
class Sheet3VisibilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ModuleBlocks();
    saved_level_ = PanelBrightnessLevel;
    ModuleBlocks() = {};
    ModuleBlocks().CautionWarning_ = cw.get();
    ModuleBlocks().Audio_ = audio.get();
    ModuleBlocks().FlightControls_ = controls.get();
    ModuleBlocks().PCU_ = pcu.get();
    ModuleBlocks().Fuel_ = fuel.get();
    ModuleBlocks().AHRS_ = ahrs.get();
    ModuleBlocks().HGS_ = hgs.get();
    // The elements must be loaded before VCSheet3PlaceGrid below, which gets the head of their
    // list from First().
    LoadVCSheet3Elements();
    PanelBrightnessLevel = 255;
    // Equal to PanelBrightnessLevel, so the first pass sees no brightness change. A difference
    // would make that pass mark the grid instead of applying the lamps.
    CautionGridLastLevel = 255;
    // Empties the detector's memory so that the first pass applies the single lamps even when
    // their bytes are 0.
    Sheet3ChangeDetector.Clear();
    Sheet3PushButtonLatch = 0;
    for (uint8_t& held : RatingButtonHeld) held = 0;
    VCSheet3PlaceGrid(First());
  }
  void TearDown() override {
    ModuleBlocks() = saved_;
    PanelBrightnessLevel = saved_level_;
    // Leaves the level that the load-level test below starts from, not the one a test's passes
    // stored.
    CautionGridLastLevel = 128;
  }

  static gauge::ElementHeader* First() { return *VC_sheet3_gauges.elements_list; }
  static bool IsHidden(int n) { return (GetGaugeElement(First(), n)->image_flags & gauge::IMAGE_HIDDEN) != 0; }
  static void Show(int n) { ClearGaugeElementFlags(First(), n, gauge::IMAGE_HIDDEN); }
  static void Hide(int n) { SetGaugeElementFlags(First(), n, gauge::IMAGE_HIDDEN); }
  // Starts at 41, the first lamp element, and makes all from there on visible, so that a hidden
  // lamp afterwards can only be the work of the pass.
  static void ShowAll() {
    for (int n = 41; n < kVCSheet3ElementCount; ++n) Show(n);
  }
  static void Pass() { VCSheet3UpdateVisibility(First()); }
  // Returns a reference, so a test lights a lamp by assigning to it.
  uint8_t& Light(int l) { return cw->outs_.light_outputs[l]; }

 public:
  std::unique_ptr<CautionWarningSystemData> cw = std::make_unique<CautionWarningSystemData>();
  std::unique_ptr<AudioSystemData> audio = std::make_unique<AudioSystemData>();
  std::unique_ptr<FlightControlsSystemData> controls = std::make_unique<FlightControlsSystemData>();
  std::unique_ptr<PCUSystemData> pcu = std::make_unique<PCUSystemData>();
  std::unique_ptr<FuelSystemData> fuel = std::make_unique<FuelSystemData>();
  std::unique_ptr<AHRSSystemData> ahrs = std::make_unique<AHRSSystemData>();
  std::unique_ptr<HGSSystemData> hgs = std::make_unique<HGSSystemData>();

 private:
  ModuleBlockPointers saved_{};
  uint8_t saved_level_ = 0;
};

// Grid elements run against the light numbers: element = 171 - light, so light 0 is element 171,
// light 84 is 87 and light 97 is 74. Placement leaves 255 as each remembered state, and a lamp is
// applied when its light differs from that. Dark lights at 0 differ and get hidden; a light at 255
// doesn't and is left alone.
TEST_F(Sheet3VisibilityTest, TheFirstPassAfterPlacementHidesDarkLampsShowsLitOnesAndLeavesThoseAt255) {
  ShowAll();
  Light(0) = 1;     // flashing, element 171
  Light(84) = 128;  // first warning, element 87
  Light(97) = 255;  // element 74: equal to the placement's 255
  // Hidden by hand although its light is lit, to tell a lamp the pass skipped from one it showed.
  Hide(74);
  Pass();
  EXPECT_FALSE(IsHidden(171));
  EXPECT_FALSE(IsHidden(87));
  EXPECT_TRUE(IsHidden(74)) << "a lamp at 255 keeps the flags it has";
  for (int k = 0; k < kVCSheet3GridCount; ++k) {
    const int l = 97 - k;
    if (l == 0 || l == 84 || l == 97) continue;
    EXPECT_TRUE(IsHidden(74 + k)) << "dark light " << l;
  }
  EXPECT_EQ(+VCSheet3GridStates[171 - 74], 1);
  EXPECT_EQ(+VCSheet3GridStates[87 - 74], 128);
}

// Light 5 is element 171 - 5 = 166. Going from 128 to 255 keeps the lamp lit, yet the value counts
// as a change and the remembered state must follow it.
TEST_F(Sheet3VisibilityTest, ALampBetweenTwoLitValuesIsAppliedAgainAndAQuietPassTouchesNothing) {
  Light(5) = 128;
  Pass();
  ASSERT_FALSE(IsHidden(166));
  Light(5) = 255;
  Pass();
  EXPECT_FALSE(IsHidden(166));
  EXPECT_EQ(+VCSheet3GridStates[166 - 74], 255);
  // Nothing changed: flags set by hand stay as they are.
  Hide(166);
  // Element 100 is light 71, dark with 0 remembered. The pass compares values and doesn't look at
  // the flags, so it stays visible.
  Show(100);
  Pass();
  EXPECT_TRUE(IsHidden(166));
  EXPECT_FALSE(IsHidden(100));
}

// A new brightness takes two passes. The first stores the level and writes 77 into all grid
// states; the second finds that 77 matches neither 0 nor 128 and so applies each lamp again.
TEST_F(Sheet3VisibilityTest, ABrightnessChangeMakesThePassAfterItApplyEveryLamp) {
  Light(20) = 128;
  Pass();
  ShowAll();
  // Sets light 20's element, 151, to the opposite of what its light asks for, as ShowAll did with
  // the dark ones. The second pass then has to correct the whole grid.
  Hide(171 - 20);
  PanelBrightnessLevel = 180;
  Pass();
  for (uint8_t state : VCSheet3GridStates) EXPECT_EQ(+state, 77);
  EXPECT_FALSE(IsHidden(100)) << "the pass that notices the change applies nothing more";
  EXPECT_EQ(+CautionGridLastLevel, 180);
  Pass();
  // The lit lamp has index 171 - 20 - 74 = 77. That this equals the marker value is chance: here
  // 77 is a position in the grid.
  for (int k = 0; k < kVCSheet3GridCount; ++k) EXPECT_EQ(IsHidden(74 + k), k != 171 - 20 - 74) << "grid " << k;
  EXPECT_EQ(+VCSheet3GridStates[171 - 20 - 74], 128);
}

TEST_F(Sheet3VisibilityTest, TheLoadLevelForcesTheGridAtTheFirstPass) {
  // Differs from the brightness of 255 set in SetUp, so the very first pass takes the brightness
  // branch and marks the grid.
  CautionGridLastLevel = 128;
  Pass();
  EXPECT_EQ(+CautionGridLastLevel, 255);
  for (uint8_t state : VCSheet3GridStates) EXPECT_EQ(+state, 77);
}

// Lights one byte at a time and checks all single lamps after it, so a lamp wired to the wrong
// byte fails twice: once dark on its own byte, once lit on another's.
TEST_F(Sheet3VisibilityTest, EachSingleLampFollowsItsByteAndThePaLampsComeInPairs) {
  struct Row {
    // A function that finds the byte at run time, because the blocks belong to the fixture object
    // and don't exist when a row could name a fixed address.
    std::function<uint8_t&(Sheet3VisibilityTest&)> byte;
    std::vector<int> elements;
  };
  const Row rows[] = {
      {[](auto& t) -> uint8_t& { return t.audio->audioPASystem.light_PA; }, {53, 56}},
      {[](auto& t) -> uint8_t& { return t.audio->audioPASystem.light_CALL; }, {54, 57}},
      {[](auto& t) -> uint8_t& { return t.audio->audioPASystem.light_EMER; }, {55, 58}},
      {[](auto& t) -> uint8_t& { return t.controls->out.gearL_alt_ind; }, {71}},
      {[](auto& t) -> uint8_t& { return t.controls->out.gearC_alt_ind; }, {72}},
      {[](auto& t) -> uint8_t& { return t.controls->out.gearR_alt_ind; }, {73}},
      {[](auto& t) -> uint8_t& { return t.pcu->AutofeatherSelectLight; }, {59}},
      {[](auto& t) -> uint8_t& { return t.pcu->PCUs[0].auxFeatherPumpLight; }, {60}},
      {[](auto& t) -> uint8_t& { return t.pcu->PCUs[1].auxFeatherPumpLight; }, {61}},
      {[](auto& t) -> uint8_t& { return t.fuel->systems[0].AuxFuelPumplight; }, {62}},
      {[](auto& t) -> uint8_t& { return t.fuel->systems[1].AuxFuelPumplight; }, {63}},
      {[](auto& t) -> uint8_t& { return t.ahrs->AHRS[0].outputs.DGIndicator; }, {49}},
      {[](auto& t) -> uint8_t& { return t.ahrs->AHRS[0].outputs.slaveIndicator; }, {48}},
      {[](auto& t) -> uint8_t& { return t.ahrs->AHRS[0].outputs.basicIndicator; }, {46}},
      {[](auto& t) -> uint8_t& { return t.ahrs->AHRS[0].outputs.alignIndicator; }, {51}},
      {[](auto& t) -> uint8_t& { return t.ahrs->AHRS[1].outputs.DGIndicator; }, {50}},
      {[](auto& t) -> uint8_t& { return t.ahrs->AHRS[1].outputs.slaveIndicator; }, {47}},
      {[](auto& t) -> uint8_t& { return t.ahrs->AHRS[1].outputs.basicIndicator; }, {45}},
      {[](auto& t) -> uint8_t& { return t.ahrs->AHRS[1].outputs.alignIndicator; }, {52}},
      {[](auto& t) -> uint8_t& { return t.hgs->HUDOutput.panelLamps[3]; }, {41}},
      {[](auto& t) -> uint8_t& { return t.hgs->HUDOutput.panelLamps[2]; }, {42}},
      {[](auto& t) -> uint8_t& { return t.hgs->HUDOutput.panelLamps[1]; }, {43}},
      {[](auto& t) -> uint8_t& { return t.hgs->HUDOutput.panelLamps[0]; }, {44}},
      {[](auto& t) -> uint8_t& { return t.hgs->HUDOutput.panelLamps[4]; }, {64}},
  };
  ShowAll();
  Pass();  // cleared slots: every dark lamp is applied
  for (int n = 41; n <= 64; ++n) EXPECT_TRUE(IsHidden(n)) << n;
  for (int n = 71; n <= 73; ++n) EXPECT_TRUE(IsHidden(n)) << n;
  int lamps = 0;
  for (const Row& row : rows) {
    lamps += static_cast<int>(row.elements.size());
    row.byte(*this) = 128;
    Pass();
    for (int n = 41; n <= 73; ++n) {
      if (n >= 65 && n <= 70) continue;  // the screens
      const bool lit = std::find(row.elements.begin(), row.elements.end(), n) != row.elements.end();
      EXPECT_EQ(IsHidden(n), !lit) << "element " << n << " with element " << row.elements[0] << "'s byte lit";
    }
    // Put back to 0 and passed once more, so the next row starts with all lamps dark.
    row.byte(*this) = 0;
    Pass();
  }
  // The rows hold 27 elements: 41 to 64 and 71 to 73. A lamp added to the pass without a row here
  // fails this count.
  EXPECT_EQ(lamps, kVCSheet3LampCount);
  // The detector's position still equals one pass's lamps after dozens of passes, so it must start
  // over in each pass. Its slots are matched by order, and a lamp that skipped its call would
  // shift the ones after it.
  EXPECT_EQ(Sheet3ChangeDetector.position(), kVCSheet3LampCount);
}

// With null pointers the pass must read the lamps as 0 and not dereference. ShowAll comes first so
// that being dark is something the pass had to do.
TEST_F(Sheet3VisibilityTest, WithoutTheBlocksEveryLampIsDark) {
  ModuleBlocks() = {};
  ShowAll();
  Pass();
  for (int n = 41; n < kVCSheet3ElementCount; ++n) {
    if (n >= 65 && n <= 70) continue;
    EXPECT_TRUE(IsHidden(n)) << n;
  }
}

// Each pass takes one off a count that isn't 0. A count of 1 is gone after the first pass, and 10
// is at 1 after nine. The pump button's byte stays 1 throughout, as running down ends the count
// and not the button's setting.
TEST_F(Sheet3VisibilityTest, TheLatchAndTheRatingCountsRunDownOncePerPassAndSwitchNoButtonOff) {
  Sheet3PushButtonLatch = 255;
  RatingButtonHeld[0] = 10;
  RatingButtonHeld[3] = 1;
  fuel->systems[0].AuxFuelPumpButton = 1;
  for (int pass = 1; pass <= 255; ++pass) {
    Pass();
    if (pass == 1) {
      EXPECT_EQ(+RatingButtonHeld[3], 0);
    }
    if (pass == 9) {
      EXPECT_EQ(+RatingButtonHeld[0], 1);
    }
  }
  EXPECT_EQ(+Sheet3PushButtonLatch, 0);
  // This count reached 0 at pass 10 and then went through 245 more. Being a uint8_t, it would have
  // wrapped to 255 if the pass had kept subtracting.
  EXPECT_EQ(+RatingButtonHeld[0], 0);
  Pass();
  EXPECT_EQ(+Sheet3PushButtonLatch, 0) << "stays at 0";
  EXPECT_EQ(+fuel->systems[0].AuxFuelPumpButton, 1);
}

}  // namespace
