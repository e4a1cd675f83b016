/*
 * Clicks the captain's and first officer's side panels at panel coordinates and checks the effect
 * on the aircraft's data blocks and on the elements shown. A Click changes the switch state at
 * once, while a Run is what brings elements, dimmer angle and microphone bytes up to date. The
 * test bed supplies the blocks and these helpers. Both gauges and the side panels' own state are
 * global, so that state is reset before and after each test.
 */
#include "panels/2d/SidePanels.h"

#include <gtest/gtest.h>

#include "tests/panels/2d/MainPanelsTestBed.h"

namespace {

using namespace main_panels_test;

class SidePanelsTest : public PanelTestBed {
 protected:
  // The test bed is set up first and the panel state cleared before either gauge is installed, so
  // neither starts from switch positions left by another test.
  void SetUp() override {
    PanelTestBed::SetUp();
    ResetSidePanels();
    Install(CptSidePanel_gauge);
    Install(FoSidePanel_gauge);
  }
  void TearDown() override {
    PanelTestBed::TearDown();
    ResetSidePanels();
  }
  // References to the global gauges, not copies, so a click here works on the same gauge that was
  // installed.
  gauge::GaugeHeader& cpt = CptSidePanel_gauge;
  gauge::GaugeHeader& fo = FoSidePanel_gauge;
};

TEST_F(SidePanelsTest, HaveTheirAreasAndTheDimmerRuleHoldsAtBothEnds) {
  EXPECT_EQ(CountAreas(cpt), 8);
  EXPECT_EQ(CountAreas(fo), 4);
  EXPECT_EQ(CountAreas(cpt, kHandCursor), 8) << "the hand over every click area";
  EXPECT_EQ(CountAreas(fo, kHandCursor), 4);
  struct Case {
    uint16_t before;
    uint32_t flags;
    uint16_t after;
  };
  // A step is 2048 and stops at the ends: 30000 - 2048 = 27952, 63486 + 2048 = 65534 and 63487
  // just reaches 65535. From 100 the result is 0, where a plain 16-bit subtraction would wrap to
  // 63588. A held button also steps up.
  const Case cases[] = {{2048, kLeft, 0},         {100, kDown, 0},         {63487, kRight, 65535},
                        {63486, kUp, 65534},      {63486, kHeld, 65534},   {30000, kLeft, 27952}};
  for (const Case& c : cases) {
    electrics_->control.instlight_cptside = c.before;
    ASSERT_TRUE(Click(cpt, 200, 40, c.flags));
    EXPECT_EQ(static_cast<uint16_t>(electrics_->control.instlight_cptside), c.after) << c.before << " " << c.flags;
    electrics_->control.instlight_foside = c.before;
    ASSERT_TRUE(Click(fo, 140, 40, c.flags));
    EXPECT_EQ(static_cast<uint16_t>(electrics_->control.instlight_foside), c.after) << c.before << " " << c.flags;
  }
  // The angle falls as the light gets brighter: 0 stands at 3.5 pi, about 10.9955, and 65535 at 2
  // pi, a sweep of three quarters of a turn.
  EXPECT_FLOAT_EQ(SideDimmerAngle(65535), 6.2831872f);
  EXPECT_NEAR(SideDimmerAngle(0), 10.9955, 1e-3);
  electrics_->control.instlight_cptside = 0;
  Run(cpt);
  EXPECT_NEAR(SidePanelsStateNow().cpt_dimmer_rad, 10.9955, 1e-3);
}

TEST_F(SidePanelsTest, TogglesThreeWaySwitchesAndHeldPushes) {
  ASSERT_TRUE(Click(cpt, 250, 110, kUp));
  EXPECT_EQ(fc_->sensors.steeringSwitch, 1) << "a wheel turn toggles";
  ASSERT_TRUE(Click(cpt, 90, 40, kLeft));
  EXPECT_EQ(electrics_->control.instlight_cb_cpt, 1);
  ASSERT_TRUE(Click(fo, 220, 40, kDown));
  EXPECT_EQ(electrics_->control.instlight_cb_fo, 1);
  // Release and leave must both spring the switches back. Each round ends with both at 0, so the
  // second starts from the same state as the first.
  for (const uint32_t back : {kRelease, kLeave}) {
    ASSERT_TRUE(Click(cpt, 150, 120, kRight));
    ASSERT_TRUE(Click(cpt, 200, 120, kLeft));
    EXPECT_EQ(air_->controls_Operational_Test_Switch, 2);
    EXPECT_EQ(stall_->STALL_computer_TEST_switch, 1);
    // The elements follow the switches only on a Run, so it has to come after the clicks and
    // before the checks on what is shown.
    Run(cpt);
    EXPECT_TRUE(Shown(cpt, 8));
    EXPECT_FALSE(Shown(cpt, 6));
    EXPECT_TRUE(Shown(cpt, 14));
    ASSERT_TRUE(Click(cpt, 150, 120, back));
    ASSERT_TRUE(Click(cpt, 200, 120, back));
    EXPECT_EQ(air_->controls_Operational_Test_Switch, 0);
    EXPECT_EQ(stall_->STALL_computer_TEST_switch, 0);
  }
  ASSERT_TRUE(Click(cpt, 250, 40, kRight));
  EXPECT_EQ(pcu_->OSGTestButtonPressed, 1);
  ASSERT_TRUE(Click(cpt, 90, 120, kLeft));
  EXPECT_EQ(pseu_->controls.to_warn_switch, 1);
  Run(cpt);
  for (const int n : {10, 12, 18, 20}) EXPECT_TRUE(Shown(cpt, n)) << n;
  ASSERT_TRUE(Click(cpt, 250, 40, kLeave));
  // The button was pressed with the left and is let go here with a right release, so the control
  // does not ask which button ended the hold.
  ASSERT_TRUE(Click(cpt, 90, 120, kRightRelease));
  EXPECT_EQ(pcu_->OSGTestButtonPressed, 0);
  EXPECT_EQ(pseu_->controls.to_warn_switch, 0);
  EXPECT_EQ(TakeSound(), 0);
}

// Left selects INPH and right PTT, never both at once, and a leave clears them. The bytes are read
// after a Run, and the left-hand pair must stay at 0 throughout.
TEST_F(SidePanelsTest, MicrophoneSwitchDrivesTheRightMicrophoneBytesAndRow2ChangesNothing) {
  ASSERT_TRUE(Click(fo, 40, 100, kLeft));
  Run(fo);
  EXPECT_EQ(audio_->controls.Right_MIC_INPH, 1);
  EXPECT_EQ(audio_->controls.Right_MIC_PTT, 0);
  EXPECT_TRUE(Shown(fo, 9));
  ASSERT_TRUE(Click(fo, 40, 100, kRelease));
  ASSERT_TRUE(Click(fo, 40, 100, kRight));
  Run(fo);
  EXPECT_EQ(audio_->controls.Right_MIC_INPH, 0);
  EXPECT_EQ(audio_->controls.Right_MIC_PTT, 1);
  EXPECT_TRUE(Shown(fo, 11));
  EXPECT_FALSE(Shown(fo, 9));
  ASSERT_TRUE(Click(fo, 40, 100, kLeave));
  Run(fo);
  EXPECT_EQ(audio_->controls.Right_MIC_INPH + audio_->controls.Right_MIC_PTT, 0);
  EXPECT_EQ(audio_->controls.Left_MIC_INPH + audio_->controls.Left_MIC_PTT, 0);

  ASSERT_TRUE(Click(fo, 50, 40, kRight));
  EXPECT_EQ(TakeSound(), 1) << "row 3 only clicks";

  // Copies three whole blocks byte by byte, so a write to a field nobody thought of is caught as
  // well. Comparing raw bytes works because both snapshots come from the same live objects,
  // padding included. Other blocks are not covered.
  auto blocks_now = [&] {
    std::vector<uint8_t> bytes;
    for (const auto& [p, n] : {std::pair{reinterpret_cast<const uint8_t*>(electrics_.get()), sizeof(ElectricalSystemData)},
                               std::pair{reinterpret_cast<const uint8_t*>(audio_.get()), sizeof(AudioSystemData)},
                               std::pair{reinterpret_cast<const uint8_t*>(air_.get()), sizeof(AirdataSystemData)}})
      bytes.insert(bytes.end(), p, p + n);
    return bytes;
  };
  const auto before = blocks_now();
  for (const uint32_t f : {kLeft, kRight, kRelease, kLeave}) ASSERT_TRUE(Click(cpt, 150, 40, f));
  EXPECT_EQ(blocks_now(), before) << "the captain's row 2 does nothing";
  EXPECT_EQ(TakeSound(), 0);
}

TEST_F(SidePanelsTest, DomeLightOnlyLightMap) {
  electrics_->lights.DOME_light = 1;
  for (gauge::GaugeHeader* g : {&cpt, &fo}) {
    // PanelElementAt looks in the current table and each panel has its own, so the panel must run
    // just before its records are read.
    Run(*g);  // its table current
    const PanelElementRecord* region = PanelElementAt(RecordOf(*g, 2));
    ASSERT_NE(region, nullptr);
    ASSERT_NE(region->lightMap, nullptr);
    // lightMap points to an index, and with the dome light on that index is the record made for
    // element 1.
    EXPECT_EQ(*region->lightMap, RecordOf(*g, 1));
  }
  electrics_->lights.DOME_light = 0;
  electrics_->lights.STORM_light = 1;
  Run(fo);
  ASSERT_NE(PanelElementAt(RecordOf(fo, 2)), nullptr);
  EXPECT_EQ(*PanelElementAt(RecordOf(fo, 2))->lightMap, -1) << "the storm light has no map here";
}

}  // namespace
