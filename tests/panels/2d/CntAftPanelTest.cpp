#include "panels/2d/CntAftPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "blocks/AudioSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "display/ChangeDetector.h"
#include "framework/ModuleContext.h"
#include "host/gauges/DisplayRenderThread.h"
#include "host/gauges/DisplaySurface.h"
#include "host/gauges/PanelServiceCalls.h"
#include "panels/vc/PanelElementLayer.h"
#include "platform/gauge/Gauge.h"
#include "platform/gauge/PanelServices.h"

namespace {

uint32_t g_now = 0;
uint32_t TestClock() { return g_now; }
std::vector<uint32_t> g_events;
bool RecordEvent(uint32_t id, int32_t parameter) {
  EXPECT_EQ(parameter, 1);
  g_events.push_back(id);
  return true;
}

class CntAftPanelTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = ModuleBlocks();
    ModuleBlocks() = {};
    ModuleBlocks().electricsData_ = electrics_.get();
    ModuleBlocks().EFISdata_ = efis_.get();
    ModuleBlocks().Audio_ = audio_.get();
    ModuleBlocks().FlightControls_ = fc_.get();
    table_.slots[gauge::kTriggerKeyEvent] = reinterpret_cast<void*>(&RecordEvent);
    SetPanelServiceTableOverride(&table_);
    g_events.clear();
    SetPanelClock(TestClock);
    g_now = 1000;
    ResetCntAftPanel();
    second_.parameters = "p1";
    Call(first_, gauge::PANEL_SERVICE_POST_INSTALL);
  }
  void TearDown() override {
    Call(first_, gauge::PANEL_SERVICE_PRE_KILL);
    Call(second_, gauge::PANEL_SERVICE_PRE_KILL);
    ResetCntAftPanel();
    ForgetCurrentElementTable();
    SetPanelServiceTableOverride(nullptr);
    SetPanelClock(nullptr);
    ModuleBlocks() = saved_;
  }
  static void Call(gauge::GaugeHeader& g, int32_t service) { g.gauge_callback(&g, service, 0); }
  void Update(gauge::GaugeHeader& g) { Call(g, gauge::PANEL_SERVICE_PRE_UPDATE); }
  static bool Shown(gauge::GaugeHeader& g, int n) {
    return !(PanelGaugeElement(*g.elements_list, n)->image_flags & gauge::IMAGE_HIDDEN);
  }
  int32_t DayPicture(int n) {
    Update(first_);  // the first table stays current
    PanelElementRecord* r = PanelElementAt(n);
    return r ? r->levelMap : -2;
  }

  ModuleBlockPointers saved_{};
  gauge::PanelServiceTable table_{};
  gauge::GaugeHeader first_ = CntAftPanel_gauge;
  gauge::GaugeHeader second_ = CntAftPanel_gauge;
  std::unique_ptr<ElectricalSystemData> electrics_ = std::make_unique<ElectricalSystemData>();
  std::unique_ptr<EFISSystemData> efis_ = std::make_unique<EFISSystemData>();
  std::unique_ptr<AudioSystemData> audio_ = std::make_unique<AudioSystemData>();
  std::unique_ptr<FlightControlsSystemData> fc_ = std::make_unique<FlightControlsSystemData>();
};

TEST_F(CntAftPanelTest, ModeAndMicrophoneTakeTheirDayPictures) {
  struct Mode {
    uint8_t value;
    bool shown;
    int32_t day;
  };
  for (const Mode& m : {Mode{1, false, 17}, Mode{2, true, 17}, Mode{0, true, 18}, Mode{3, true, 19}}) {
    efis_->ARCDUs[0].cntrl_mode = m.value;
    EXPECT_EQ(DayPicture(20), m.day) << int(m.value);
    EXPECT_EQ(Shown(first_, 20), m.shown) << int(m.value);
  }
  for (const Mode& m : {Mode{1, false, 21}, Mode{2, true, 21}, Mode{3, true, 22}, Mode{7, true, 26}}) {
    efis_->ARCDUs[1].arcdu_MIC_selector_cntr = m.value;
    EXPECT_EQ(DayPicture(67), m.day + 40) << int(m.value);
    EXPECT_EQ(Shown(first_, 67), m.shown) << int(m.value);
  }
  efis_->ARCDUs[1].arcdu_MIC_selector_cntr = 9;
  EXPECT_EQ(DayPicture(67), 66) << "out of range: the last day picture";
}

TEST_F(CntAftPanelTest, VolumeKnobsTurnWhenTheSumChanges) {
  efis_->ARCDUs[0].cntrl_sound_volume[1] = 65535;
  Update(first_);
  EXPECT_NEAR(ArcduKnobAngles()[0][1], -240.0 * 0.017453292519943295, 1e-3);
  // The same 16-bit sum: the pictures wait for the next change.
  efis_->ARCDUs[0].cntrl_sound_volume[1] = 65534;
  efis_->ARCDUs[0].cntrl_sound_volume[3] = 1;
  Update(first_);
  EXPECT_EQ(ArcduKnobAngles()[0][3], 0.0f);
}

TEST_F(CntAftPanelTest, AileronTrimRepeatsEvery12TicksWhilePowered) {
  electrics_->CBs.LeftDC[8][7].powered = 1;
  CntAftTrim().AileronTrimSwitchState = 2;
  Update(first_);
  g_now += 11;
  Update(first_);
  g_now += 1;
  Update(first_);
  EXPECT_EQ(g_events, (std::vector<uint32_t>{66277, 66277}));
  EXPECT_TRUE(Shown(first_, 116));
  electrics_->CBs.LeftDC[8][7].powered = 0;
  g_now += 50;
  Update(first_);
  EXPECT_EQ(g_events.size(), 2u) << "no power: no events, the switch state stays";
  EXPECT_EQ(CntAftTrim().AileronTrimSwitchState, 2);
}

TEST_F(CntAftPanelTest, RudderTrimRunsOnAfterTheRelease) {
  electrics_->CBs.LeftDC[7][6].powered = 1;
  CntAftTrimState& t = CntAftTrim();
  t.RudderTrimSwitchState = 1;
  t.RudderTrimSwitchReleased = 0;
  Update(first_);
  EXPECT_EQ(g_events, std::vector<uint32_t>{66278});
  t.RudderTrimSwitchReleased = 1;
  g_now += 18;
  Update(first_);
  EXPECT_EQ(t.RudderTrimSwitchState, 1) << "18 ticks after the release";
  g_now += 1;
  Update(first_);
  EXPECT_EQ(t.RudderTrimSwitchState, 0) << "19 ticks: stopped";
  EXPECT_EQ(g_events.size(), 1u) << "the slow interval is 31 ticks";
  EXPECT_EQ(RudderTrimInterval(3), 31);
  EXPECT_EQ(RudderTrimInterval(4), 17);
  // A press and release between two updates after the run-on ended.
  t.RudderTrimSwitchState = 4;
  g_now += 100;
  Update(first_);
  EXPECT_EQ(t.RudderTrimSwitchState, 0);
  EXPECT_EQ(g_events.size(), 1u);
}

TEST_F(CntAftPanelTest, PreKillOfOneInstanceStopsBothScreens) {
  Call(second_, gauge::PANEL_SERVICE_POST_INSTALL);
  EXPECT_NE(DisplayRenderThread::RenderSlot(kRenderSlotCntAftPanel1), nullptr);
  EXPECT_NE(DisplayRenderThread::RenderSlot(kRenderSlotCntAftPanel2), nullptr);
  Call(second_, gauge::PANEL_SERVICE_PRE_KILL);
  EXPECT_EQ(DisplayRenderThread::RenderSlot(kRenderSlotCntAftPanel1), nullptr);
  EXPECT_EQ(DisplayRenderThread::RenderSlot(kRenderSlotCntAftPanel2), nullptr);
  EXPECT_EQ(SurfaceByte(CntAftScreenSurface(0, 0)->valid), 1) << "instance 0 keeps its surfaces";
  Call(second_, gauge::PANEL_SERVICE_POST_INSTALL);
  EXPECT_NE(DisplayRenderThread::RenderSlot(kRenderSlotCntAftPanel1), nullptr);
}

TEST_F(CntAftPanelTest, ScreenPixelsUnderTheKeyColourBecomeOpaque) {
  gauge::ElementHeader* e = PanelGaugeElement(*first_.elements_list, 126);
  DisplaySurface& s = *CntAftScreenSurface(0, 0);
  ASSERT_EQ(SurfaceByte(s.valid), 1);
  for (int32_t p = 0; p < s.image_bytes / 2; ++p) s.pixels[p] = 0x1234;
  SetSurfaceByte(s.ready, 1);
  SetSurfaceByte(s.shown, 0);
  Call(first_, gauge::PANEL_SERVICE_PRE_DRAW);
  const int stride = e->image.stride_bytes / 2;
  EXPECT_EQ(e->image.pixels[2 * stride + 2], 0x1234) << "outside the window: as drawn";
  EXPECT_EQ(e->image.pixels[100 * stride + 100], 0x9234);
}

}  // namespace
