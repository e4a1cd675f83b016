/*
 * Checks the lamp panel by writing output bytes into the caution and warning block, sending
 * pre-updates and reading the hidden flag of the lamp elements. The panel applies an output only
 * when it differs from a cached value, so tests flip a flag by hand and see whether the next
 * update corrects it. A first update, a new brightness level and a connection to the window each
 * make it apply the lamps again.
 */
#include "panels/2d/CLPanel.h"

#include <gtest/gtest.h>

#include <memory>

#include "blocks/CautionWarningSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "display/ChangeDetector.h"
#include "framework/ModuleContext.h"
#include "host/gauges/layer/PanelElementLayer.h"
#include "host/gauges/layer/PanelLighting.h"
#include "platform/gauge/Gauge.h"

namespace {

uint32_t g_now = 0;
uint32_t TestClock() { return g_now; }

// Installs the panel for each test and removes it afterwards. The brightness level is a global
// that one test changes, so it is set on both sides.
class CLPanelTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = ModuleBlocks();
    ModuleBlocks() = {};
    ModuleBlocks().electricsData_ = electrics_.get();
    ModuleBlocks().CautionWarning_ = cw_.get();
    SetPanelClock(TestClock);
    g_now = 1000;
    PanelBrightnessLevel = 255;
    ResetCLPanel();
    Call(gauge::PANEL_SERVICE_POST_INSTALL);
  }
  void TearDown() override {
    // The pre-kill comes first, while the blocks and the element table are still there.
    Call(gauge::PANEL_SERVICE_PRE_KILL);
    ForgetCurrentElementTable();
    SetPanelClock(nullptr);
    PanelBrightnessLevel = 255;
    ResetCLPanel();
    ModuleBlocks() = saved_;
  }
  static void Call(int32_t service) {
    g_now += 4;
    CLPanel_gauge.gauge_callback(&CLPanel_gauge, service, 0);
  }
  static gauge::ElementHeader& Element(int n) { return *PanelGaugeElement(*CLPanel_gauge.elements_list, n); }
  // Lit and dark differ only in the hidden flag; the element itself stays in the list.
  static bool Shown(int n) { return !(Element(n).image_flags & gauge::IMAGE_HIDDEN); }

  ModuleBlockPointers saved_{};
  std::unique_ptr<ElectricalSystemData> electrics_ = std::make_unique<ElectricalSystemData>();
  std::unique_ptr<CautionWarningSystemData> cw_ = std::make_unique<CautionWarningSystemData>();
};

// The three samples fix the numbering: output = row * 14 + column, element = 99 - output, resource
// = 17360 - 16 * (97 - output). Row 1, column 0 is output 14, element 85.
TEST_F(CLPanelTest, LampsSitInTheirGridAndShowTheirOutputBytes) {
  struct Row {
    int r, c;
    CLPanelLamp lamp;
  };
  for (const Row& row : {Row{0, 0, {99, 59, 42, 0, 17360 - 16 * 97}}, Row{6, 13, {2, 1179, 207, 97, 17360}},
                         Row{1, 0, {85, 59, 69, 14, 17360 - 16 * 83}}}) {
    const CLPanelLamp l = CLPanelLampAt(row.r, row.c);
    EXPECT_EQ(l.element, row.lamp.element);
    EXPECT_EQ(l.x, row.lamp.x);
    EXPECT_EQ(l.y, row.lamp.y);
    EXPECT_EQ(l.output, row.lamp.output);
    EXPECT_EQ(l.resource, row.lamp.resource);
    EXPECT_EQ(Element(l.element).x, l.x);
    EXPECT_EQ(Element(l.element).id, l.resource);
  }
  EXPECT_EQ(CLPanel_gauge.mouse_rect[1].type, gauge::MouseRectType::EndParent) << "no click areas";
  // Values other than 1 light a lamp too: 2 and 255 here.
  cw_->outs_.light_outputs[0] = 2;
  cw_->outs_.light_outputs[97] = 255;  // applied too, though the cache starts at 255
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_TRUE(Shown(99));
  EXPECT_TRUE(Shown(2));
  EXPECT_FALSE(Shown(50));
  cw_->outs_.light_outputs[0] = 0;
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_FALSE(Shown(99));
}

TEST_F(CLPanelTest, ANewPanelLevelReappliesEveryLampOnTheUpdateAfter) {
  cw_->outs_.light_outputs[20] = 77;  // the fill value of a level change, applied all the same
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);  // applies; the level 255 is new (128 at load)
  const int n = CLPanelLampAt(1, 6).element;
  ASSERT_TRUE(Shown(n));
  // Hiding the lamp behind the panel's back shows whether the next update writes it again.
  Element(n).image_flags |= gauge::IMAGE_HIDDEN;
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_TRUE(Shown(n)) << "re-applied after the level seen at load changed";
  Element(n).image_flags |= gauge::IMAGE_HIDDEN;
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_FALSE(Shown(n)) << "nothing changed: left alone";
  // The update that sees the new level only notes it; the one after applies the lamps.
  PanelBrightnessLevel = 180;
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_FALSE(Shown(n));
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_TRUE(Shown(n));
}

TEST_F(CLPanelTest, ConnectingToTheWindowPutsTheLampsBackAndReappliesThem) {
  // Two updates use up the level change from load, so what follows is the work of the connection
  // alone.
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  gauge::ElementHeader& lamp = Element(99);
  lamp.x = lamp.y = 5;
  lamp.image_flags &= ~gauge::IMAGE_HIDDEN;
  Call(gauge::PANEL_SERVICE_CONNECT_TO_WINDOW);
  EXPECT_EQ(lamp.x, 59);
  EXPECT_EQ(lamp.y, 42);
  Call(gauge::PANEL_SERVICE_PRE_UPDATE);
  EXPECT_FALSE(Shown(99)) << "output 0 applied again";
}

}  // namespace
