/*
 * Drives CntAftPanel_gauge as its host would, through gauge_callback and the mouse rectangles, and
 * checks element flags and pictures, trim events, render slots and fields of the data blocks. The
 * fixture puts fresh blocks, a key event recorder and a hand-moved clock behind process-wide hooks
 * and takes them out again afterwards. A test writes block fields or clicks an area, runs an
 * update or a draw where one is needed, then reads the result. Clicks act at once, while pictures
 * and repeated trim events wait for an update.
 */
#include "panels/2d/CntAftPanel.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "blocks/AudioSystemData.h"
#include "blocks/EFISSystemData.h"
#include "blocks/ElectricalSystemData.h"
#include "blocks/FlightControlsSystemData.h"
#include "blocks/NavSystemData.h"
#include "blocks/SoundSystemData.h"
#include "blocks/WXRSystemData.h"
#include "display/ChangeDetector.h"
#include "framework/AtomicBytes.h"
#include "framework/ModuleContext.h"
#include "host/gauges/DisplayRenderThread.h"
#include "host/gauges/PanelServiceCalls.h"
#include "host/gauges/SurfaceHandOver.h"
#include "host/gauges/layer/PanelElementLayer.h"
#include "platform/gauge/Gauge.h"
#include "platform/gauge/PanelServices.h"

namespace {

uint32_t g_now = 0;
uint32_t TestClock() { return g_now; }
std::vector<uint32_t> g_events;
// Takes the place of the key event service. The service slot holds a bare pointer, so this must be
// a plain function and keep its ids in a global, in the order sent. A parameter other than 1 fails
// the test but is still recorded.
bool RecordEvent(uint32_t id, int32_t parameter) {
  EXPECT_EQ(parameter, 1);
  g_events.push_back(id);
  return true;
}

// SetUp installs first_ only; a test that needs second_ installs it itself. The trim state is
// reached through a free function and outlives the fixture, so the panel is reset before the
// install and after the kills.
class CntAftPanelTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = ModuleBlocks();
    ModuleBlocks() = {};
    ModuleBlocks().electricsData_ = electrics_.get();
    ModuleBlocks().EFISdata_ = efis_.get();
    ModuleBlocks().Audio_ = audio_.get();
    ModuleBlocks().FlightControls_ = fc_.get();
    ModuleBlocks().WXR_ = wxr_.get();
    ModuleBlocks().Nav_ = nav_.get();
    ModuleBlocks().Sound_ = sound_.get();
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
    // Both kills run while this test's blocks, clock and service table are still in place. second_
    // gets one even where it was never installed, so the callback has to accept a kill without an
    // install.
    Call(first_, gauge::PANEL_SERVICE_PRE_KILL);
    Call(second_, gauge::PANEL_SERVICE_PRE_KILL);
    ResetCntAftPanel();
    ForgetCurrentElementTable();
    SetPanelServiceTableOverride(nullptr);
    SetPanelClock(nullptr);
    // Must happen before the unique_ptr members are destroyed, or the global pointers would go on
    // naming freed blocks.
    ModuleBlocks() = saved_;
  }
  static void Call(gauge::GaugeHeader& g, int32_t service) { g.gauge_callback(&g, service, 0); }
  void Update(gauge::GaugeHeader& g) { Call(g, gauge::PANEL_SERVICE_PRE_UPDATE); }
  static bool Shown(gauge::GaugeHeader& g, int n) {
    return !(PanelGaugeElement(*g.elements_list, n)->image_flags & gauge::IMAGE_HIDDEN);
  }
  // Runs an update, then looks the element up in the current table, not in a given instance. With
  // no such element it returns -2, which matches none of the expected picture numbers.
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
  std::unique_ptr<WXRSystemData> wxr_ = std::make_unique<WXRSystemData>();
  std::unique_ptr<NavSystemData> nav_ = std::make_unique<NavSystemData>();
  std::unique_ptr<SoundSystemData> sound_ = std::make_unique<SoundSystemData>();
  // Calls the row's handler directly with a zero point, so only the flags tell it what happened.
  // The assert ends Click alone: on a null callback the test is marked failed but carries on.
  static void Click(int row, uint32_t flags) {
    gauge::PixelPoint p{};
    const gauge::MouseRect& r = CntAftPanel_gauge.mouse_rect[row];
    ASSERT_NE(r.callback, nullptr) << row;
    r.callback(&p, flags);
  }
  // Reading clears the request, so the next call reports only what was asked for since this one.
  uint16_t SoundId() {
    const uint16_t id = sound_->request_switch_sound;
    sound_->request_switch_sound = 0;
    return id;
  }
};

TEST_F(CntAftPanelTest, ModeAndMicrophoneTakeTheirDayPictures) {
  struct Mode {
    uint8_t value;
    bool shown;
    int32_t day;
  };
  // Values 1 and 2 share picture 17 and differ only in the hidden flag, so both results are
  // checked. DayPicture comes first because it runs the update whose result Shown reads.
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
  // 65534 + 1 is again 65535, the sum of the last update, so this knob stays at exactly 0. The
  // exact compare matters: a turn in proportion to 1 of 65535 would be only about -0.00006
  // radians.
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
  // The updates ran at 1000, 1011 and 1012. The first sends at once, 1011 is one tick short of the
  // interval and 1012 completes it, which makes two events.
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
  // The clock has stood at 1000 since the first update, so the release counts from there: the
  // state holds at 1018 and is cleared at 1019.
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
  // The released flag is still 1 from above, and 1119 is well past the run-on. The update
  // therefore clears state 4 without an event, although the fast interval of 17 has passed too.
  g_now += 100;
  Update(first_);
  EXPECT_EQ(t.RudderTrimSwitchState, 0);
  EXPECT_EQ(g_events.size(), 1u);
}

TEST_F(CntAftPanelTest, RudderTrimRepeatsAtTheSlowOrFastIntervalOfItsState) {
  electrics_->CBs.LeftDC[7][6].powered = 1;
  CntAftTrimState& t = CntAftTrim();
  struct Case {
    uint8_t state;
    uint32_t event, interval;
  };
  for (const Case& c : {Case{1, 66278, 31}, Case{2, 66278, 17}, Case{3, 66279, 31}, Case{4, 66279, 17}}) {
    g_events.clear();
    t.RudderTrimSwitchState = c.state;
    t.RudderTrimSwitchReleased = 0;
    // 100 ticks exceed both intervals, so the first update of each case sends at once, whatever
    // the case before left behind.
    g_now += 100;
    Update(first_);
    g_now += c.interval;
    Update(first_);
    EXPECT_EQ(g_events, std::vector<uint32_t>{c.event}) << "state " << int(c.state) << ": not yet";
    // The elapsed time has to exceed the interval: a slow state still has one event at 31 ticks
    // and gets its second at 32, a fast one at 18. The aileron switch differs, as it repeats at
    // exactly 12.
    g_now += 1;
    Update(first_);
    EXPECT_EQ(g_events, (std::vector<uint32_t>{c.event, c.event})) << "state " << int(c.state);
  }
}

// The two render slots serve both instances, whereas surfaces are kept per instance. Killing
// second_ therefore empties both slots but must leave the surfaces of instance 0 valid, since
// first_ is still installed.
TEST_F(CntAftPanelTest, PreKillOfOneInstanceStopsBothScreens) {
  Call(second_, gauge::PANEL_SERVICE_POST_INSTALL);
  EXPECT_NE(DisplayRenderThread::RenderSlot(kRenderSlotCntAftPanel1), nullptr);
  EXPECT_NE(DisplayRenderThread::RenderSlot(kRenderSlotCntAftPanel2), nullptr);
  Call(second_, gauge::PANEL_SERVICE_PRE_KILL);
  EXPECT_EQ(DisplayRenderThread::RenderSlot(kRenderSlotCntAftPanel1), nullptr);
  EXPECT_EQ(DisplayRenderThread::RenderSlot(kRenderSlotCntAftPanel2), nullptr);
  EXPECT_EQ(AtomicLoad(CntAftScreenSurface(0, 0)->valid), 1) << "instance 0 keeps its surfaces";
  Call(second_, gauge::PANEL_SERVICE_POST_INSTALL);
  EXPECT_NE(DisplayRenderThread::RenderSlot(kRenderSlotCntAftPanel1), nullptr);
}

TEST_F(CntAftPanelTest, ScreenPixelsUnderTheKeyColourBecomeOpaque) {
  gauge::ElementHeader* e = PanelGaugeElement(*first_.elements_list, 126);
  DisplaySurface& s = *CntAftScreenSurface(0, 0);
  ASSERT_EQ(AtomicLoad(s.valid), 1);
  for (int32_t p = 0; p < s.image_bytes / 2; ++p) s.pixels[p] = 0x1234;
  AtomicStore(s.ready, 1);
  AtomicStore(s.shown, 0);
  EXPECT_TRUE(e->image_flags & gauge::IMAGE_HIDDEN_UNTIL_PICTURE) << "no picture yet";
  // The hand-over happens in the draw call, not in an update. It takes the page marked ready, sets
  // bit 0x8000 on its pixels, so 0x1234 becomes 0x9234, and lifts the flag that kept the element
  // hidden.
  Call(first_, gauge::PANEL_SERVICE_PRE_DRAW);
  EXPECT_FALSE(e->image_flags & gauge::IMAGE_HIDDEN_UNTIL_PICTURE) << "the first picture shows the screen";
  const int stride = e->image.stride_bytes / 2;
  // The window is the whole screen: its corners and edges are opaque.
  for (const auto& [x, y] : {std::pair{0, 0}, {e->image.width - 1, 0}, {0, e->image.height - 1},
                             {e->image.width - 1, e->image.height - 1}, {100, 100}})
    EXPECT_EQ(e->image.pixels[y * stride + x], 0x9234) << x << "," << y;
}

constexpr uint32_t kL = gauge::MOUSE_LEFTSINGLE, kR = gauge::MOUSE_RIGHTSINGLE, kLR = gauge::MOUSE_LEFTRELEASE,
                   kRR = gauge::MOUSE_RIGHTRELEASE, kUp = gauge::MOUSE_WHEEL_UP, kDown = gauge::MOUSE_WHEEL_DOWN;

TEST_F(CntAftPanelTest, AreasStandInTheirRows) {
  const gauge::MouseRect* t = CntAftPanel_gauge.mouse_rect;
  EXPECT_EQ(t[134].type, gauge::MouseRectType::EndParent);
  struct Area {
    int row;
    int32_t x, y, w, h;
  };
  // Row 57 repeats row 1 for the second unit, 56 rows later and in the same size. Row 9 lies
  // wholly inside row 8: x 71 to 84 within 61 to 93, y 342 to 353 within 332 to 364.
  for (const Area& a : {Area{1, 9, 255, 53, 58}, Area{8, 61, 332, 32, 32}, Area{9, 71, 342, 13, 11},
                        Area{34, 12, 68, 56, 30}, Area{41, 221, 182, 56, 30}, Area{56, 178, 303, 30, 20},
                        Area{57, 588, 255, 53, 58}, Area{113, 309, 215, 63, 59}, Area{131, 452, 133, 100, 70},
                        Area{133, 653, 71, 141, 146}}) {
    EXPECT_EQ(t[a.row].x, a.x) << a.row;
    EXPECT_EQ(t[a.row].y, a.y) << a.row;
    EXPECT_EQ(t[a.row].width, a.w) << a.row;
    EXPECT_EQ(t[a.row].height, a.h) << a.row;
  }
}

TEST_F(CntAftPanelTest, VolumeKnobsStepTheirRegisterAndThePushTogglesIt) {
  ARCDU_type& a = efis_->ARCDUs[1];
  struct Case {
    uint16_t from;
    uint32_t flags;
    uint16_t to;
  };
  // Row 64 / 65: ARCDU 2's second knob, register 3.
  for (const Case& c : {Case{4096, kL, 0}, Case{4097, kDown, 1}, Case{61438, kR, 65534}, Case{61439, kUp, 65535},
                        Case{65535, kR, 65535}}) {
    // A step is 4096 and stops at the ends of 16 bits: 4096 goes to 0, 61439 reaches exactly
    // 65535, and a further step stays there instead of wrapping to 4095.
    a.cntrl_sound_volume[3] = c.from;
    Click(64, c.flags);
    EXPECT_EQ(uint16_t{a.cntrl_sound_volume[3]}, c.to) << c.from;
  }
  a.cntrl_sound_volume[3] = 8192;
  // On row 65 the flags choose the effect: the wheel steps the register from 8192 to 12288, and a
  // button press flips only the active byte.
  Click(65, kUp);
  EXPECT_EQ(uint16_t{a.cntrl_sound_volume[3]}, 12288);
  EXPECT_EQ(a.cntrl_sound_volume_act[3], 0) << "a wheel turn leaves the active byte";
  Click(65, kR);
  EXPECT_EQ(uint16_t{a.cntrl_sound_volume[3]}, 12288);
  EXPECT_EQ(a.cntrl_sound_volume_act[3], 1);
  EXPECT_EQ(SoundId(), 0);
}

TEST_F(CntAftPanelTest, SelectorsFollowTheirTurningOrders) {
  struct Case {
    int row;
    uint8_t* byte;
    uint8_t from;
    uint32_t flags;
    uint8_t to;
  };
  ESCPControlsType& c = efis_->ESCP_controls;
  // Not every selector turns in numeric order. Left clicks take the MFD2 selector through 3, 1, 2,
  // 0 and stop at 0; right clicks go back, 0 to 2, and stop at 3. The two source selectors run 2,
  // 0, 1.
  const Case cases[] = {
      {114, &c.MFD2_page_selector, 3, kL, 1},         {114, &c.MFD2_page_selector, 1, kL, 2},
      {114, &c.MFD2_page_selector, 2, kL, 0},         {114, &c.MFD2_page_selector, 0, kL, 0},
      {114, &c.MFD2_page_selector, 0, kR, 2},         {114, &c.MFD2_page_selector, 3, kR, 3},
      {115, &c.EFIS_atthdg_source_selector, 2, kL, 0}, {115, &c.EFIS_atthdg_source_selector, 0, kL, 1},
      {116, &c.EFIS_adc_source_selector, 1, kL, 1},    {116, &c.EFIS_adc_source_selector, 0, kR, 2},
      {113, &c.MFD1_page_selector, 2, kL, 3},         {113, &c.MFD1_page_selector, 3, kL, 3},
      {1, &efis_->ARCDUs[0].cntrl_mode, 1, kL, 1},     {57, &efis_->ARCDUs[1].cntrl_mode, 3, kR, 0},
      {123, &wxr_->controls.mode_cntrl, 3, kUp, 3},    {123, &wxr_->controls.mode_cntrl, 1, kDown, 0},
  };
  for (const Case& k : cases) {
    *k.byte = k.from;
    Click(k.row, k.flags);
    EXPECT_EQ(*k.byte, k.to) << "row " << k.row << " from " << int(k.from);
  }
  efis_->ARCDUs[0].cntrl_mode = 1;
  SoundId();
  Click(1, kL);
  EXPECT_EQ(SoundId(), 0) << "ARCDU 1's mode knob is silent";
  efis_->ARCDUs[1].cntrl_mode = 3;
  Click(57, kR);
  EXPECT_EQ(SoundId(), 6);
}

TEST_F(CntAftPanelTest, StabilisationTogglesOnAPressAndStepsTiltOnTheWheel) {
  wxr_->controls.tilt_cntrl = 0x8000;
  // One area serves two controls: the wheel adds 0x1000 to the tilt, and a press flips the
  // stabilisation byte.
  Click(126, kUp);
  EXPECT_EQ(uint16_t{wxr_->controls.tilt_cntrl}, 0x9000);
  EXPECT_EQ(wxr_->controls.stab_off_cntr, 0);
  Click(126, kL);
  EXPECT_EQ(wxr_->controls.stab_off_cntr, 1);
  EXPECT_EQ(uint16_t{wxr_->controls.tilt_cntrl}, 0x9000);
}

TEST_F(CntAftPanelTest, KeysIdentAndTrimSwitches) {
  ARCDU_type& a = efis_->ARCDUs[0];
  Click(41, kL);
  EXPECT_EQ(a.cntrl_sidekey_input, 8);
  Click(41, kLR);
  EXPECT_EQ(a.cntrl_sidekey_input, 0) << "side key 8 clears on the release";
  Click(40, kL);
  Click(40, kLR);
  EXPECT_EQ(a.cntrl_sidekey_input, 7) << "the others write only on the press";
  EXPECT_EQ(SoundId(), 4);
  Click(56, kL);
  EXPECT_EQ(a.cntrl_key_pressed, 12);
  // The ident switch acts on the transponder selected at the moment of the click. Here 1 is the
  // index into atcTransponders, set on the press and cleared on the release.
  a.selectedTransponder = 1;
  Click(42, kL);
  EXPECT_EQ(nav_->atcTransponders[1].ident, 1);
  Click(42, kLR);
  EXPECT_EQ(nav_->atcTransponders[1].ident, 0);
  a.selectedTransponder = 2;
  Click(42, kL);  // no such transponder: nothing written
  EXPECT_EQ(nav_->atcTransponders[0].ident, 0);

  CntAftTrimState& t = CntAftTrim();
  // The press itself sends the first event and leaves the repeats to the update. The release stops
  // it at once, without the run-on of the rudder.
  Click(130, kR);
  EXPECT_EQ(g_events, std::vector<uint32_t>{66277});
  EXPECT_EQ(t.AileronTrimSwitchState, 2);
  Click(130, kRR);
  EXPECT_EQ(t.AileronTrimSwitchState, 0);
  struct Rudder {
    uint8_t from;
    uint32_t flags;
    uint8_t to;
  };
  // Left clicks go 0, 1, 2 and hold at 2; right clicks go 0, 3, 4. A right click at 1 changes
  // nothing, so from there the switch cannot jump straight to the other direction.
  for (const Rudder& r : {Rudder{0, kL, 1}, Rudder{1, kL, 2}, Rudder{2, kL, 2}, Rudder{1, kR, 1}, Rudder{0, kR, 3},
                          Rudder{3, kR, 4}}) {
    t.RudderTrimSwitchState = r.from;
    Click(131, r.flags);
    EXPECT_EQ(t.RudderTrimSwitchState, r.to) << int(r.from);
    // Each press takes back the released flag; otherwise the next update could treat the new press
    // as already let go.
    EXPECT_EQ(t.RudderTrimSwitchReleased, 0);
  }
  // The release raises the flag, and a later update clears the state once the run-on is over.
  Click(131, kLR);
  EXPECT_EQ(t.RudderTrimSwitchReleased, 1);
  EXPECT_EQ(g_events.size(), 1u) << "the rudder switch itself triggers nothing";
}

}  // namespace
